#!/bin/sh
# Makes the window icon: icon_hires.png scaled to the sizes of favicon.ico, 8-bit RGBA. Qt decodes
# every size of the window icon before the window appears; the 512 px 16-bit original cost as much
# as building the login screen.
set -eu
cd "$(dirname "$0")"
for size in 16 32 48 64; do
    convert icon_hires.png -strip -filter Lanczos -resize "${size}x${size}" -depth 8 "PNG32:window_icon_${size}.png"
done
