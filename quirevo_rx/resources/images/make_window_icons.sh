#!/bin/sh
# Makes the icons built into the program from the one source of the application icon: the tray's
# icon_hires.png and the window icon at the sizes of favicon.ico, 8-bit RGBA. Qt decodes every
# size of the window icon before the window appears; a 512 px original cost as much as building
# the login screen.
set -eu
cd "$(dirname "$0")"
source=../../../packaging/icons/de.dadevavarad.OrbelQuirevo.svg
rsvg-convert --width 512 --height 512 "$source" -o icon_hires.png
for size in 16 32 48 64; do
    rsvg-convert --width "$size" --height "$size" "$source" -o "window_icon_${size}.png"
done
