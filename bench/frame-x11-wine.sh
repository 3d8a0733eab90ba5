#!/usr/bin/env bash
# frame-x11-wine.sh - one frame's capture and present at 454 x 454 on both
# platforms in one run, on one private Xvfb: the Linux viewer's (Composite
# pixmap read with MIT-SHM, then put on its canvas; Google Benchmark) and the
# Windows viewer's under Wine (PrintWindow, then the blit; tools/win-frame-bench).
#
#   bench/frame-x11-wine.sh [NATIVE_BUILD] [WINDOWS_BUILD] [DISPLAY_NUMBER]
#   (defaults: build/native-ci, build/windows-ci, 82)
# Needs scripts/install-deps.sh x11 wine.
set -euo pipefail
cd "$(dirname "$0")/.."
native=${1:-build/native-ci}
windows=${2:-build/windows-ci}
display=:${3:-82}
x11_bench=$native/bench/glintra_x11_bench
wine_bench=$windows/tools/win-frame-bench/win-frame-bench.exe
for program in "$x11_bench" "$wine_bench"; do
    [[ -e "$program" ]] || { echo "frame-x11-wine: $program is missing (build the native and windows presets)" >&2; exit 2; }
done
prefix=$(mktemp -d)
Xvfb "$display" -screen 0 1280x1024x24 +extension Composite -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; wait 2>/dev/null; rm -rf "$prefix"' EXIT
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
echo "X11 (glintra_x11_bench):"
"$x11_bench" --benchmark_filter='X11CaptureAndPresent/454' 2>/dev/null | grep X11
echo "Wine (win-frame-bench.exe):"
WINEPREFIX=$prefix WINEDEBUG=-all /usr/lib/wine/wine64 "$wine_bench" 454 500 2>/dev/null
