#!/usr/bin/env bash
# Throughput of glintra-render's batch form against ImageMagick on the same
# files, and the size of what each writes.
#
#   bench/batch-throughput.sh [COUNT] [JOBS]
#
# Makes COUNT (default 200) watch-face pictures of 454 x 454 with
# ImageMagick, then times, on the wall clock:
#   - ImageMagick's plain `convert IN OUT`, one process per file, one after
#     another (one core);
#   - `glintra-render --jobs 1 --out-dir DIR` on all of them (one core);
#   - `glintra-render --jobs JOBS --out-dir DIR` (default: one per core).
# It then has ImageMagick write the very pixels glintra-render wrote
# (`convert OURS.png OUT.png`) and compares the two sizes. Each timing is the
# best of 3 runs. Builds build/native first if glintra-render is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

count=${1:-200}
jobs=${2:-$(nproc)}
render=${GLINTRA_RENDER:-build/native/tools/glintra-render/glintra-render}

scripts/install-deps.sh core bench >/dev/null
if [[ ! -x "$render" ]]; then
  cmake --preset native >/dev/null
  cmake --build --preset native --target glintra-render -j "$(nproc)" >/dev/null
fi

work=$(mktemp -d /tmp/glintra-throughput-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/in" "$work/im" "$work/same"

# A dark face with a coloured ring, a lit sector, ticks and two hands, each
# picture in its own colours and at its own time.
for ((i = 0; i < count; i++)); do
  hue=$(((i * 37) % 360))
  angle=$(((i * 23) % 360))
  convert -size 454x454 xc:'#080810' \
    -fill "hsl($hue,80%,45%)" -draw "circle 227,227 227,12" \
    -fill '#080810' -draw "circle 227,227 227,40" \
    -fill "hsl($(((hue + 120) % 360)),70%,30%)" -draw "path 'M 227,227 L 227,60 A 167,167 0 0,1 $((227 + (angle % 160))),$((80 + angle / 4)) Z'" \
    -stroke white -strokewidth 6 -draw "line 227,227 $((120 + angle / 2)),120" \
    -stroke '#ff4040' -strokewidth 3 -draw "line 227,227 330,$((150 + angle / 3))" \
    -stroke '#c0c0c0' -strokewidth 2 \
    -draw "line 227,44 227,70" -draw "line 227,384 227,410" -draw "line 44,227 70,227" -draw "line 384,227 410,227" \
    -stroke none -fill white -draw "circle 227,227 227,236" \
    "$work/in/face-$i.png"
done

now() { date +%s.%N; }
best_of_3() {  # prints the best wall time of three runs of "$@"
  local best=
  for _ in 1 2 3; do
    local start end t
    start=$(now)
    "$@" >/dev/null 2>&1
    end=$(now)
    t=$(echo "$end - $start" | bc -l)
    if [[ -z "$best" ]] || (($(echo "$t < $best" | bc -l))); then best=$t; fi
  done
  echo "$best"
}
convert_each() {
  for f in "$work"/in/*.png; do convert "$f" "$work/im/$(basename "$f")"; done
}
render_batch() {
  rm -rf "$work/out"
  "$render" --jobs "$1" --out-dir "$work/out" "$work"/in/*.png
}

t_im=$(best_of_3 convert_each)
t_one=$(best_of_3 render_batch 1)
t_all=$(best_of_3 render_batch "$jobs")

for f in "$work"/out/*.png; do convert "$f" "$work/same/$(basename "$f")"; done
ours=$(cat "$work"/out/*.png | wc -c)
theirs=$(cat "$work"/same/*.png | wc -c)

rate() { echo "scale=1; $count / $1" | bc -l; }
r_im=$(rate "$t_im")
r_one=$(rate "$t_one")
r_all=$(rate "$t_all")
verdict() { if (($(echo "$1" | bc -l))); then echo met; else echo MISSED; fi; }

printf '%d pictures of 454 x 454, %d cores asked for (machine: %d cores)\n' "$count" "$jobs" "$(nproc)"
printf '%-40s %8s files/s\n' "ImageMagick convert IN OUT, one by one" "$r_im"
printf '%-40s %8s files/s  (%.2fx ImageMagick; target 1.5x: %s)\n' "glintra-render --jobs 1" "$r_one" \
  "$(echo "$r_one / $r_im" | bc -l)" "$(verdict "$r_one >= 1.5 * $r_im")"
printf '%-40s %8s files/s  (%.2fx one core = %.2f x N; target 0.7 x N: %s)\n' "glintra-render --jobs $jobs" "$r_all" \
  "$(echo "$r_all / $r_one" | bc -l)" "$(echo "$r_all / $r_one / $jobs" | bc -l)" \
  "$(verdict "$r_all >= 0.7 * $jobs * $r_one")"
printf '%-40s %8d bytes  (%.2fx ImageMagick'"'"'s %d for the same pixels; target 1.1x: %s)\n' "output size" "$ours" \
  "$(echo "$ours / $theirs" | bc -l)" "$theirs" "$(verdict "$ours <= 1.1 * $theirs")"
