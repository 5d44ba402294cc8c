#!/usr/bin/env bash
# Makes tk6200-util.ico (48, 32 and 16 pixels) from the desktop program's SVG icon with
# ImageMagick's convert; the .ico is kept in the repository so that a build needs no
# ImageMagick.
set -euo pipefail
cd "$(dirname "$0")"
convert -background none ../../gui/res/tk6200-util.svg -define icon:auto-resize=48,32,16 \
  tk6200-util.ico
