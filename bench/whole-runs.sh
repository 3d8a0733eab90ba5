#!/usr/bin/env bash
# whole-runs.sh [ROUNDS] - whole-process runs of glintra-render beside what a
# user would run instead, on the wall clock, fastest of ROUNDS (default 7):
#   - the always-on check of 1000 frames of 454 x 454 (20 distinct frames of
#     an always-on face, written by glintra-render as the viewer records them)
#     against the same counters in a C++ program with OpenCV's imread
#     (bench/aod_peer_opencv.cpp);
#   - the default render of a face at 454 x 454, 1920 x 1080 and 4096 x 4096
#     against ImageMagick's `convert IN +dither -remap PALETTE OUT` (the 64
#     colours of a MIP screen), one process each;
#   - `--filters-off --vision deutan` at 1920 x 1080 against the same in a C++
#     program with OpenCV (imread, the OpenCV chain of the vision benchmark,
#     imwrite at its default level: bench/vision_peer_opencv.cpp);
#   - the single run at 454 x 454 against its floor: the decode of the input
#     alone and the encode of the output alone (bench/png_floor.cpp) and the
#     start of a trivial process (/bin/true); and the floor with the two syncs
#     a run makes of its output (timed with strace, when it is installed).
# Every command runs once in each round, in turn, so a busy machine slows all
# alike; pin it to one core (`taskset -c 3 bench/whole-runs.sh`). With
# GLINTRA_BEFORE=path/to/an/older/glintra-render the older program runs in
# turn with this one. Prints a Markdown table.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${GLINTRA_BUILD:-$root/build/native}"
render="$build/tools/glintra-render/glintra-render"
before="${GLINTRA_BEFORE:-}"
peer="$build/bench/glintra_aod_peer_opencv"
vision_peer="$build/bench/glintra_vision_peer_opencv"
floor="$build/bench/glintra_png_floor"
rounds="${1:-7}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

for size in 454x454 1920x1080 4096x4096; do
    convert "$root/docs/face.png" -filter point -resize "$size!" "$work/face-$size.png"
done
{
    printf 'P3\n64 1\n255\n'
    for r in 0 85 170 255; do for g in 0 85 170 255; do for b in 0 85 170 255; do
        echo "$r $g $b"
    done; done; done
} >"$work/mip.ppm"
mkdir -p "$work/aod" "$work/frames"
for ((i = 0; i < 20; i++)); do
    x=$((227 + (i * 9) % 180 - 90)) y=$((60 + (i * 13) % 120))
    convert -size 454x454 xc:black -fill '#101820' -draw "circle 227,227 227,30" \
        -stroke '#c0c0c0' -strokewidth 5 -draw "line 227,227 $x,$y" \
        -stroke '#00a0a0' -strokewidth 3 -draw "line 227,227 227,120" "$work/aod/in.png"
    "$render" --filters-off "$work/aod/in.png" "$work/aod/$i.png"
done
for ((k = 0; k < 1000; k++)); do
    ln "$work/aod/$((k % 20)).png" "$work/frames/$(printf %06d $k).png"
done

names=() commands=()
add() { names+=("$1"); commands+=("$2"); }
frames="$work/frames/*.png"
add "aod-check, 1000 frames: glintra-render" "$render --aod-check --interval 60 $frames"
[[ -n "$before" ]] && add "aod-check, 1000 frames: before" "$before --aod-check --interval 60 $frames"
[[ -x "$peer" ]] && add "aod-check, 1000 frames: C++ with OpenCV imread" "$peer 60 180 $frames"
for size in 454x454 1920x1080 4096x4096; do
    in="$work/face-$size.png"
    add "default render $size: glintra-render" "$render $in $work/out.png"
    add "default render $size: glintra-render --png-level fast" \
        "$render --png-level fast $in $work/out.png"
    [[ -n "$before" ]] && add "default render $size: before" "$before $in $work/out.png"
    add "default render $size: convert +dither -remap" \
        "convert $in +dither -remap $work/mip.ppm $work/out-im.png"
done
deutan="--filters-off --vision deutan $work/face-1920x1080.png $work/out.png"
add "--filters-off --vision deutan 1920x1080: glintra-render" "$render $deutan"
add "--filters-off --vision deutan 1920x1080: glintra-render --png-level fast" \
    "$render --png-level fast $deutan"
[[ -n "$before" ]] && add "--filters-off --vision deutan 1920x1080: before" "$before $deutan"
[[ -x "$vision_peer" ]] && add "--filters-off --vision deutan 1920x1080: C++ with OpenCV" \
    "$vision_peer deutan 100 $work/face-1920x1080.png $work/out-cv.png"
add "start of a trivial process (/bin/true)" "/bin/true"

declare -a best
for ((r = 0; r < rounds; r++)); do
    for i in "${!commands[@]}"; do
        start=$(date +%s%N)
        # shellcheck disable=SC2086
        ${commands[$i]} >/dev/null 2>&1 || true
        end=$(date +%s%N)
        t=$(((end - start) / 1000))
        if [[ -z "${best[$i]:-}" || $t -lt ${best[$i]} ]]; then best[$i]=$t; fi
    done
done

"$render" "$work/face-454x454.png" "$work/out-454.png"
read -r decode encode < <("$floor" --rounds 50 "$work/face-454x454.png" "$work/out-454.png")
# The two syncs of the safe replacement (the output file, then its folder),
# which a single run waits for before it reports success: their time in
# each of ROUNDS runs under strace -T, the fastest sum.
syncs=""
if command -v strace >/dev/null; then
    for ((r = 0; r < rounds; r++)); do
        t=$(strace -T -e trace=fsync "$render" "$work/face-454x454.png" "$work/out.png" 2>&1 |
            sed -n 's/^fsync.*<\([0-9.]*\)>$/\1/p' | awk '{s += $1} END {printf "%.3f", s * 1000}')
        if [[ -z "$syncs" ]] || (($(echo "$t < $syncs" | bc -l))); then syncs=$t; fi
    done
fi
echo "| run | fastest of $rounds (ms) |"
echo "|---|---|"
for i in "${!commands[@]}"; do
    printf '| %s | %.2f |\n' "${names[$i]}" "$(echo "${best[$i]} / 1000" | bc -l)"
done
printf '| floor at 454x454: decode alone %.2f + encode alone %.2f + /bin/true | %.2f |\n' \
    "$decode" "$encode" "$(echo "$decode + $encode + ${best[-1]} / 1000" | bc -l)"
if [[ -n "$syncs" ]]; then
    printf '| the two syncs of a 454x454 run (output file and folder, strace -T) | %.2f |\n' "$syncs"
    printf '| floor at 454x454 with the two syncs | %.2f |\n' \
        "$(echo "$decode + $encode + ${best[-1]} / 1000 + $syncs" | bc -l)"
fi
