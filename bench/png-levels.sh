#!/usr/bin/env bash
# png-levels.sh [ROUNDS] - the compressors a PNG writer could use, on the
# pictures glintra-render writes: the README's pictures (docs/*.png), noise
# (the worst case) and the default and a blurred AMOLED render of the face at
# 454 x 454, 1920 x 1080 and 4096 x 4096. Prints the Markdown table of
# bench/png_levels.cpp, a table for palette rows and one for RGB rows, whose
# "worst of the first" is the worst of the README's pictures. Needs the native
# build (GLINTRA_BUILD names another) and ImageMagick; pin it, e.g.
#   taskset -c 3 bench/png-levels.sh 5
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${GLINTRA_BUILD:-$root/build/native}"
render="$build/tools/glintra-render/glintra-render"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
files=("$root"/docs/*.png) more=()
for size in 454x454 1920x1080 4096x4096; do
    convert -size "$size" xc: +noise Random -depth 8 "$work/noise-$size.png"
    convert "$root/docs/face.png" -filter point -resize "$size!" "$work/face-$size.png"
    "$render" "$work/face-$size.png" "$work/face-mip-$size.png"
    "$render" --display amoled --blur 85 "$work/face-$size.png" "$work/face-amoled-$size.png"
    more+=("$work/noise-$size.png" "$work/face-mip-$size.png" "$work/face-amoled-$size.png")
done
"$build/bench/glintra_png_levels" --rounds "${1:-5}" "${files[@]}" --more "${more[@]}"
