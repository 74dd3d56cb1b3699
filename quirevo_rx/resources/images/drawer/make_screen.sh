#!/usr/bin/env bash
# Draws the drawer's header picture (paper sheets on a teal gradient); run from this folder.
set -euo pipefail
convert -size 768x432 gradient:'#17506b'-'#2f8f7f' -rotate 90 -resize 768x432\! \
    -fill 'rgba(255,255,255,0.16)' -draw "rotate -12 roundrectangle 420,120 620,390 10,10" \
    -fill 'rgba(255,255,255,0.24)' -draw "rotate -4 roundrectangle 500,60 690,330 10,10" \
    -fill 'rgba(255,255,255,0.85)' -draw "rotate 6 roundrectangle 560,40 740,290 8,8" \
    -fill 'rgba(23,80,107,0.55)' -draw "rotate 6 rectangle 585,75 715,85" \
    -draw "rotate 6 rectangle 585,100 700,106" -draw "rotate 6 rectangle 585,118 710,124" \
    -draw "rotate 6 rectangle 585,136 690,142" -draw "rotate 6 rectangle 585,154 705,160" \
    -fill 'rgba(47,143,127,0.7)' -draw "rotate 6 rectangle 585,180 715,250" \
    -fill 'rgba(255,255,255,0.08)' -draw "circle 90,380 260,380" -draw "circle 160,60 230,60" \
    -quality 85 screen.jpg
