#!/usr/bin/env bash
# failures.sh - the Linux viewer where the X server lacks something, and the
# ways a user ends it from outside: each ends in one clear message and a
# clean exit. Runs its own Xvfb servers (displays :80 to :84, the first free)
# without Composite, without MIT-SHM, with a 16-bit screen, and a plain one.
#
#   tests/platform/x11/failures.sh [BUILD_DIR]     (default build/linux-ci)
# Needs scripts/install-deps.sh x11 x11-test. Prints "N passed, M failed".
set -u
cd "$(dirname "$0")/../../.." || exit 2
build=${1:-build/linux-ci}
glintra=$PWD/$build/app/glintra
standin=$PWD/$build/tools/standin-sim/standin-sim
for program in "$glintra" "$standin"; do
    [[ -x "$program" ]] || { echo "failures.sh: $program is missing (cmake --build --preset linux-ci)" >&2; exit 2; }
done

work=$(mktemp -d)
passed=0 failed=0
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

check() {  # check NAME COMMAND...
    local name=$1
    shift
    if "$@"; then
        echo "  ok   $name"
        passed=$((passed + 1))
    else
        echo "  FAIL $name"
        failed=$((failed + 1))
    fi
}

# start_xvfb ARGS... : an Xvfb on the first free display of :80..:84; sets DISPLAY.
start_xvfb() {
    local n
    for n in 80 81 82 83 84; do
        [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] && continue
        Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp "$@" >"$work/xvfb$n.log" 2>&1 &
        pids+=($!)
        export DISPLAY=:$n
        for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && return 0; sleep 0.1; done
    done
    echo "failures.sh: no free display in :80..:84" >&2
    return 1
}

# until_true SECONDS COMMAND... : retries the command until it holds.
until_true() {
    local tries=$(($1 * 10))
    shift
    for ((i = 0; i < tries; ++i)); do "$@" && return 0; sleep 0.1; done
    return 1
}

viewer_shown() { xwininfo -root -tree 2>/dev/null | grep -q '"Glintra Light by Quillborne"'; }
box_shown() { xwininfo -root -tree 2>/dev/null | grep -q '"Fennimoros Simulator Coloring"'; }
ended() { ! kill -0 "$1" 2>/dev/null; }
ini() {
    printf '\xEF\xBB\xBF\r\n[Light]\r\nDefault = %s\r\n\r\n[Simulator]\r\nClass = simulator\r\nTitle = Stand-in\r\n' "$1" >"$work/run/Glintra.ini"
}

mkdir "$work/run"
cd "$work/run" || exit 2

echo "--- the command line, with no display"
out=$(env -u DISPLAY "$glintra" 2>&1)
check "no DISPLAY: exit code 1 ($?)" test "$?" = 1
check "and one line that says so ($out)" test "$out" = "glintra: no X display: DISPLAY is not set"
out=$("$glintra" --pick= 2>&1)
check "an unknown option: exit code 2 ($?)" test "$?" = 2
check "and one line naming it ($out)" test "$out" = 'glintra: unknown option "--pick=" (try --help)'
out=$(DISPLAY=:79.7 "$glintra" 2>&1)
check "a display that cannot be opened: exit code 1 ($?)" test "$?" = 1
check "and one line ($out)" test "$out" = 'glintra: cannot open the X display ":79.7"'

echo "--- an X server without Composite"
if start_xvfb -extension Composite; then
    "$glintra" >"$work/nocomposite.log" 2>&1 &
    pid=$!
    check "the box says what is missing" until_true 10 box_shown
    xdotool search --name "Fennimoros Simulator Coloring" windowfocus --sync key Return 2>/dev/null
    check "Return closes it and the viewer ends" until_true 5 ended "$pid"
    wait "$pid"
    check "exit code 1 ($?)" test "$?" = 1
    check "standard error says why" grep -q "^glintra: The X server has no Composite extension" "$work/nocomposite.log"
    check "no Glintra.ini written" test ! -e Glintra.ini
fi

echo "--- a screen of 16-bit colour, which the viewer cannot read or show"
# The later -screen replaces start_xvfb's 24-bit one.
if start_xvfb -screen 0 1024x768x16 +extension Composite; then
    out=$(timeout 10 "$glintra" 2>&1)
    code=$?
    check "exit code 1 ($code)" test "$code" = 1
    check "and one line that says why ($out)" test "$out" = "glintra: the X screen has 16-bit colour; the viewer needs a 24-bit screen"
    check "no Glintra.ini written" test ! -e Glintra.ini
fi

echo "--- an X server without MIT-SHM: the pixels go through the socket"
if start_xvfb +extension Composite -extension MIT-SHM; then
    "$standin" --pattern --class simulator --title "Stand-in simulator" >"$work/sim.log" 2>&1 &
    pids+=($!)
    until_true 10 bash -c 'xwininfo -root -tree | grep -q "Stand-in simulator"'
    ini 0,1,0,128,255,0,0,0  # filters off: the screen shows the stand-in's own colours
    "$glintra" >"$work/noshm.log" 2>&1 &
    pid=$!
    check "the viewer opens" until_true 10 viewer_shown
    sleep 0.5
    geometry=$(xwininfo -name "Stand-in simulator" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} END {print x, y}')
    read -r sx sy <<<"$geometry"
    # The pattern's second block is red (tools/standin-sim/test_pattern.h).
    pixel=$(import -window root -crop "1x1+$((sx + 150))+$((sy + 50))" -depth 8 txt:- 2>/dev/null | grep -o '#[0-9A-F]\{6\}' | head -1)
    check "it shows the stand-in's picture, read without shared memory ($pixel in its red block)" test "$pixel" = "#FF0000"
    kill -INT "$pid"
    check "Ctrl+C (SIGINT) ends it" until_true 5 ended "$pid"
    wait "$pid"
    check "with exit code 0 ($?)" test "$?" = 0
    check "and writes Glintra.ini as a normal exit does" grep -q "Preset9 = " Glintra.ini
    check "the [Simulator] group kept" grep -q "Class = simulator" Glintra.ini

    ini 0,1,0,128,255,0,0,0
    "$glintra" >"$work/term.log" 2>&1 &
    pid=$!
    until_true 10 viewer_shown
    kill -TERM "$pid"
    check "SIGTERM ends it the same way" until_true 5 ended "$pid"
    wait "$pid"
    check "exit code 0 ($?)" test "$?" = 0
    check "Glintra.ini written" grep -q "Preset9 = " Glintra.ini
fi

echo "$passed passed, $failed failed"
((failed == 0))
