#!/usr/bin/env bash
# try-linux.sh - scripts/try.sh --linux: build the Linux viewer and show it
# over the wxWidgets stand-in simulator, as two programs of their own.
#
# With DISPLAY set both open on your X display; leave the viewer with Escape
# and the stand-in closes after it. Without DISPLAY they run on a private
# virtual display (Xvfb), a screenshot is saved, its path printed, and
# everything is closed again. The viewer's folder is build/try-linux: its
# Glintra.ini names the stand-in ([Simulator] Class = standin) and keeps your
# settings from one try to the next.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

step() { printf '\n=== %s\n' "$*"; }

step "installing missing packages"
groups=(core x11 x11-test)
scripts/install-deps.sh "${groups[@]}"

step "building the Linux viewer and the stand-in"
jobs=$(nproc 2>/dev/null || echo 2)
preset=linux
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$jobs"
build=$root/build/$preset
viewer=$build/app/glintra
standin=$build/tools/standin-wx/standin-wx
for program in "$viewer" "$standin"; do
    [[ -x "$program" ]] || { echo "try: $program was not built" >&2; exit 1; }
done

work=$root/build/try-linux
mkdir -p "$work"
if [[ ! -e "$work/Glintra.ini" ]]; then
    {
        printf '\xEF\xBB\xBF\r\n[Light]\r\nDefault = 0,0,1,128,255,0,0,0\r\n'
        for n in 1 2 3 4 5 6 7 8 9; do printf 'Preset%d = 0,0,0,0,0,0,0,0\r\n' "$n"; done
        printf '\r\n[Simulator]\r\nClass = standin\r\nTitle = Stand-in simulator\r\n'
    } >"$work/Glintra.ini"
fi

started=()
xvfb=""
cleanup() {
    local pid
    for pid in "${started[@]}"; do kill "$pid" 2>/dev/null || true; done
    [[ -n "$xvfb" ]] && kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT

if [[ -z "${DISPLAY:-}" ]]; then
    for n in $(seq 85 99); do
        [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]] || break
    done
    Xvfb ":$n" -screen 0 1024x768x24 +extension Composite -nolisten tcp >/dev/null 2>&1 &
    xvfb=$!
    export DISPLAY=":$n"
    for _ in $(seq 1 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
    echo "try: private virtual display $DISPLAY"
fi

step "showing the Linux viewer over the stand-in simulator"
cd "$work"
"$standin" --class standin --pos 60,40 >"$work/standin.log" 2>&1 &
started+=("$!")
for _ in $(seq 1 100); do
    grep -q "window shown" "$work/standin.log" 2>/dev/null && break
    sleep 0.1
done
"$viewer" &
viewer_pid=$!
started+=("$viewer_pid")

if [[ -z "$xvfb" ]]; then
    echo "try: the viewer lies over the stand-in; F1 lists the shortcuts, Escape leaves."
    wait "$viewer_pid" || true
    exit 0
fi

title="Glintra Light by Quillborne"
for _ in $(seq 1 300); do
    id=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -n1) && [[ -n "$id" ]] && break
    sleep 0.1
done
[[ -n "${id:-}" ]] || { echo "try: the viewer did not show" >&2; exit 1; }
sleep 1.5  # a few automatic updates of the moving watch face
eval "$(xwininfo -id "$id" | awk '/Absolute upper-left X:/ {print "X=" $NF} /Absolute upper-left Y:/ {print "Y=" $NF} /^  Width:/ {print "WIDTH=" $NF} /^  Height:/ {print "HEIGHT=" $NF}')"
shot=$work/glintra-try.png
import -window root -crop "$((WIDTH + 40))x$((HEIGHT + 40))+$((X - 20))+$((Y - 20))" +repage "$shot"
xdotool windowfocus --sync "$id" 2>/dev/null || true
xdotool key Escape
wait "$viewer_pid" || true
echo "try: screenshot saved to $shot"
