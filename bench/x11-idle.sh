#!/usr/bin/env bash
# x11-idle.sh - the Linux viewer left alone with automatic update on: its
# CPU share of one core and its resident memory over a run, on a private
# Xvfb over the X11 stand-in at 454 x 454, with the heaviest filter chain.
#
#   bench/x11-idle.sh [SECONDS] [BUILD_DIR] [DISPLAY_NUMBER]
#   (defaults: 20, build/linux-ci, 80; 600 seconds show whether RSS stays flat)
# Prints the CPU per cent of one core and VmRSS at the start, every minute
# and at the end. Needs scripts/install-deps.sh x11 x11-test.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
build=${2:-build/linux-ci}
display=:${3:-80}
viewer=$build/app/glintra
standin=$build/tools/standin-sim/standin-sim
for program in "$viewer" "$standin"; do
    [[ -x "$program" ]] || { echo "x11-idle: $program is missing: cmake --preset linux-ci && cmake --build --preset linux-ci" >&2; exit 2; }
done

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb "$display" -screen 0 1280x1024x24 +extension Composite -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
"$standin" --pattern --size 454x454 --pos 100,100 --class simulator --title "Stand-in simulator" >"$work/sim.log" 2>&1 &
pids+=($!)
sleep 1
# Automatic update on; dawn, AMOLED, 75 %, full blur, blue filter level 2.
printf '\xEF\xBB\xBF\r\n[Light]\r\nDefault = 1,0,1,128,180,255,1,2\r\n\r\n[Simulator]\r\nClass = simulator\r\nTitle = Stand-in\r\n' >"$work/Glintra.ini"
(cd "$work" && exec "$OLDPWD/$viewer") >"$work/viewer.log" 2>&1 &
viewer_pid=$!
pids+=($viewer_pid)
sleep 2
kill -0 "$viewer_pid" 2>/dev/null || { echo "x11-idle: the viewer did not start:" >&2; cat "$work/viewer.log" >&2; exit 1; }

ticks() { awk '{print $14 + $15}' "/proc/$viewer_pid/stat"; }
rss() { awk '/^VmRSS/ {print $2 " kB"}' "/proc/$viewer_pid/status"; }
hz=$(getconf CLK_TCK)
start=$(ticks)
echo "RSS at the start: $(rss)"
for ((t = 1; t <= seconds; ++t)); do
    sleep 1
    ((t % 60 == 0)) && echo "RSS after $t s: $(rss)"
done
used=$(($(ticks) - start))
echo "CPU over $seconds s: $(awk -v u="$used" -v hz="$hz" -v s="$seconds" 'BEGIN {printf "%.2f", 100 * u / hz / s}') % of one core"
echo "RSS at the end: $(rss)"
