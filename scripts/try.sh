#!/usr/bin/env bash
# try.sh - try Glintra Light in one command on Linux: build it, then show the
# viewer over the stand-in simulator under Wine, or with --linux the Linux
# viewer itself over a stand-in built with wxWidgets.
#
#   scripts/try.sh                  (GLINTRA_WIN_BUILD=DIR builds in DIR instead of build/windows)
#   scripts/try.sh --linux          (the native Linux viewer; its folder is build/try-linux)
#
# With DISPLAY set the viewer opens on your X display; leave it with Escape
# (or the close cross). Without DISPLAY it runs on a private virtual display,
# saves a screenshot, prints its path and closes everything again.
#
# Under Wine a picture can only be captured from a window of the same
# process, so the viewer runs in glintra-testhost.exe, which opens the
# stand-in simulator on a second thread and then runs the real viewer. On
# Windows, scripts/try.ps1 runs standin-sim.exe and glintra.exe themselves.
#
# The viewer's working folder is build/try: its Glintra.ini keeps your
# settings from one try to the next. The first try starts it at full size
# with automatic update on, so the watch face moves.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

step() { printf '\n=== %s\n' "$*"; }

if [[ "${1:-}" == --linux ]]; then
    exec scripts/try-linux.sh
fi
[[ $# -eq 0 ]] || { echo "usage: scripts/try.sh [--linux]" >&2; exit 2; }

step "installing missing packages"
scripts/install-deps.sh core windows wine

step "building the Windows programs (MinGW-w64)"
jobs=$(nproc 2>/dev/null || echo 2)
if [[ -n "${GLINTRA_WIN_BUILD:-}" ]]; then
    # A build folder of your own instead of the preset's.
    build=$(realpath -m "$GLINTRA_WIN_BUILD")
    cmake -S . -B "$build" -G Ninja --toolchain cmake/mingw-w64-x86_64.cmake \
        -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$build" -j "$jobs"
else
    build=$root/build/windows
    cmake --preset windows >/dev/null
    cmake --build --preset windows -j "$jobs"
fi
host=$build/tools/test-host/glintra-testhost.exe
[[ -f "$host" ]] || { echo "try: $host was not built" >&2; exit 1; }

wine64=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64
export WINEPREFIX=${WINEPREFIX:-$root/build/try/wineprefix}
export WINEDEBUG=-all WINEDLLOVERRIDES=winemenubuilder.exe=d LC_ALL=C.UTF-8 WINEARCH=win64

work=$root/build/try
mkdir -p "$work"
if [[ ! -e "$work/Glintra.ini" ]]; then
    {
        printf '\xEF\xBB\xBF\r\n[Light]\r\nDefault = 0,0,1,128,255,0,0,0\r\n'
        for n in 1 2 3 4 5 6 7 8 9; do printf 'Preset%d = 0,0,0,0,0,0,0,0\r\n' "$n"; done
    } >"$work/Glintra.ini"
fi

started=()
xvfb=""
cleanup() {
    local pid
    for pid in "${started[@]}"; do kill "$pid" 2>/dev/null || true; done
    if [[ -n "$xvfb" ]]; then
        "$wineserver" -k 2>/dev/null || true
        kill "$xvfb" 2>/dev/null || true
    fi
}
trap cleanup EXIT

if [[ -z "${DISPLAY:-}" ]]; then
    for n in $(seq 70 99); do
        [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]] || break
    done
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb=$!
    export DISPLAY=":$n"
    for _ in $(seq 1 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
    echo "try: private virtual display $DISPLAY"
fi

if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
    step "preparing the Wine prefix $WINEPREFIX (once)"
    mkdir -p "$WINEPREFIX"
    "$wine64" wineboot -i >/dev/null 2>&1 || true
    "$wineserver" -w
fi

step "showing the viewer over the stand-in simulator"
cd "$work"
"$wine64" "$host" --pos 60,40 &
viewer=$!
started+=("$viewer")

if [[ -z "$xvfb" ]]; then
    echo "try: the viewer lies over the stand-in; F1 lists the shortcuts, Escape leaves."
    wait "$viewer" || true
    exit 0
fi

title="Glintra Light by Quillborne"
for _ in $(seq 1 300); do
    id=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -n1) && [[ -n "$id" ]] && break
    sleep 0.1
done
[[ -n "${id:-}" ]] || { echo "try: the viewer did not show" >&2; exit 1; }
sleep 1.5  # a few automatic updates of the moving watch face
eval "$(xdotool getwindowgeometry --shell "$id" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
shot=$work/glintra-try.png
import -window root -crop "$((WIDTH + 40))x$((HEIGHT + 40))+$((X - 20))+$((Y - 20))" +repage "$shot"
xdotool windowfocus --sync "$id" 2>/dev/null || true
xdotool key Escape
wait "$viewer" || true
started=()
echo "try: screenshot saved to $shot"
