#!/usr/bin/env bash
# Draws docs/vision-face.png (a red step arc on a green track, orange marks,
# a blue hand) with ImageMagick and renders docs/vision-sheet.png from it.
#   docs/vision-face.sh build/native/tools/glintra-render/glintra-render
set -euo pipefail
cd "$(dirname "$0")"
render=${1:?usage: vision-face.sh GLINTRA-RENDER}
arc=()
point() { awk -v a="$1" 'BEGIN { r = a * 3.14159265358979 / 180; printf "%.2f,%.2f", 130 + 108 * cos(r), 130 + 108 * sin(r) }'; }
for ((a = -90; a < 100; a += 2)); do arc+=(-draw "line $(point $a) $(point $((a + 2)))"); done
convert -size 260x260 xc:'#000000' \
  -fill none -stroke '#2E9E3C' -strokewidth 16 -draw 'circle 130,130 130,22' \
  -stroke '#D8342C' -strokewidth 16 "${arc[@]}" \
  -stroke '#F08A1C' -strokewidth 6 -draw 'line 130,48 130,66' -draw 'line 212,130 194,130' \
  -draw 'line 130,212 130,194' -draw 'line 48,130 66,130' \
  -stroke '#FFFFFF' -strokewidth 7 -draw 'line 130,130 100,78' \
  -stroke '#3C8CE6' -strokewidth 4 -draw 'line 130,130 188,104' \
  -stroke none -fill '#FFFFFF' -draw 'circle 130,130 130,138' \
  -fill '#2E9E3C' -pointsize 22 -font DejaVu-Sans-Bold -annotate +104+182 7421 \
  -define png:color-type=2 -define png:exclude-chunks=date,time PNG24:vision-face.png
"$render" --vision-sheet --compare vision-face.png vision-sheet.png
