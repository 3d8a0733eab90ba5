#!/bin/sh
# aod-example.sh - makes docs/aod-heatmap.png and docs/aod-worst-frame.png,
# the heat map and the worst frame's luminance map shown in the README: six minutes of a made-up always-on face, one frame a minute, named
# as the viewer's recording names its frames (milliseconds since the start),
# checked with --interval names. The minute hand moves and the ticks
# alternate between two places, but the hour hand barely moves and the centre
# dot never does: those pixels stay lit for six minutes and come out red.
#   docs/aod-example.sh            (glintra-render from PATH, else the native build's;
#                                   GLINTRA_RENDER=path/to/it to choose another)
set -eu
root="$(cd "$(dirname "$0")/.." && pwd)"
render="${GLINTRA_RENDER:-$(command -v glintra-render || echo "$root/build/native/tools/glintra-render/glintra-render")}"
work="$(mktemp -d /tmp/glintra-aod-example-XXXXXX)"
trap 'rm -rf "$work"' EXIT

for i in 0 1 2 3 4 5; do
    awk -v i="$i" 'BEGIN {
        pi = atan2(0, -1); c = 227
        printf "fill #b0b0b0 stroke none\n"
        for (k = 0; k < 12; k++) {               # ticks, shifted by 15 degrees every other minute
            a = (k * 30 + (i % 2) * 15) * pi / 180
            printf "circle %d,%d %d,%d\n", c + 200 * sin(a), c - 200 * cos(a), c + 200 * sin(a) + 6, c - 200 * cos(a)
        }
        printf "stroke #d0d0d0 stroke-width 5 stroke-linecap round\n"
        a = (72 + 6 * i) * pi / 180               # the minute hand
        printf "line %d,%d %d,%d\n", c, c, c + 165 * sin(a), c - 165 * cos(a)
        printf "stroke #909090 stroke-width 9\n"
        a = (300 + 0.5 * i) * pi / 180            # the hour hand
        printf "line %d,%d %d,%d\n", c, c, c + 105 * sin(a), c - 105 * cos(a)
        printf "stroke none fill #ffffff\ncircle %d,%d %d,%d\n", c, c, c + 9, c
    }' >"$work/face.mvg"
    convert -size 454x454 xc:black -draw "$(cat "$work/face.mvg")" "$work/$(printf '%07d' $((i * 60000))).png"
done
rm "$work/face.mvg"

set +e
"$render" --aod-check --interval names --heatmap "$root/docs/aod-heatmap.png" \
    --worst-frame "$root/docs/aod-worst-frame.png" "$work"/*.png
code=$?
set -e
echo "exit code $code"
[ "$code" = 3 ]
