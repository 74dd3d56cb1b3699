#!/bin/sh
# Scales icon_hires.png down to the window icon's sizes (8-bit RGBA): the window icon is decoded
# and sent to the window system before the window appears, and 512 px at 16 bits cost more than
# the rest of the start-up's image work together.
set -eu
cd "$(dirname "$0")"
for size in 16 32 48 64 128; do
    convert icon_hires.png -strip -filter Lanczos -resize "${size}x${size}" -depth 8 "PNG32:window_icon_${size}.png"
done
