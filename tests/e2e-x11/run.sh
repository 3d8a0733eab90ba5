#!/usr/bin/env bash
# run.sh - runs the Linux viewer's end-to-end tests on a private Xvfb, twice:
# once with no window manager and once under openbox.
#
#   tests/e2e-x11/run.sh [PATTERN]          e.g. tests/e2e-x11/run.sh standins
#   E2EX_WMS=openbox tests/e2e-x11/run.sh   only one of the two runs
# Needs a native build with the X11 stand-ins and viewer (GLINTRA_LINUX_BUILD,
# see lib.sh). Each test prints PASS/FAIL lines; a failing run keeps its
# screenshots, logs and work folders in the session folders it prints. The
# last line reads "N passed, M failed"; the exit code is 0 only when none failed.
set -u
cd "$(dirname "$0")/../.." || exit 2
E2EX_SUITE=$PWD/tests/e2e-x11
source "$E2EX_SUITE/lib.sh"

only=${1:-}
sessions=()
finish() {
    e2e_session_end
    local dir
    for dir in "${sessions[@]}"; do
        ((E2E_FAILED == 0)) && rm -rf "$dir" || rm -rf "$dir/tmp"
    done
}
trap finish EXIT
trap 'exit 130' INT TERM

for wm in ${E2EX_WMS:-none openbox}; do
    echo "=== window manager: $wm"
    E2EX_WM=$wm
    e2e_session_start || { E2E_FAILED=$((E2E_FAILED + 1)); continue; }
    sessions+=("$E2E_SESSION_DIR")
    for file in "$E2EX_SUITE"/[0-9][0-9]-*.sh; do
        [[ -z "$only" || "$(basename "$file")" == *"$only"* ]] || continue
        source "$file"
    done
    ((E2E_FAILED)) && echo "screenshots of the failures so far: $E2E_FAIL_DIR"
    e2e_session_end
done

echo "$E2E_PASSED passed, $E2E_FAILED failed"
((E2E_FAILED == 0))
