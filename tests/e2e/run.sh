#!/usr/bin/env bash
# run.sh - runs every end-to-end test of the viewer under Wine on a private Xvfb.
#
#   tests/e2e/run.sh [PATTERN]        e.g. tests/e2e/run.sh leaving
# Needs the MinGW build (GLINTRA_WIN_BUILD, default build/windows-ci) and the
# native build (GLINTRA_NATIVE_BUILD, default build/native-ci) for
# expect-colours. Each test prints PASS/FAIL lines; screenshots of failures
# are kept in a folder printed at the end. The last line reads
# "N passed, M failed"; the exit code is 0 only when none failed.
set -u
cd "$(dirname "$0")/../.." || exit 2
E2E_DIR=$PWD/tests/e2e
source "$E2E_DIR/lib.sh"

only=${1:-}
finish() {
    e2e_session_end
    # A clean run leaves nothing behind; a failing one keeps its screenshots,
    # logs and work folders, but not the Wine prefix.
    [[ -n "${E2E_SESSION_DIR:-}" ]] || return
    if ((E2E_FAILED == 0)); then
        rm -rf "$E2E_SESSION_DIR"
    else
        rm -rf "$E2E_SESSION_DIR/prefix" "$E2E_SESSION_DIR/tmp"
    fi
}
trap finish EXIT
trap 'exit 130' INT TERM

e2e_session_start || { echo "0 passed, 1 failed"; exit 1; }
for file in "$E2E_DIR"/[0-9][0-9]-*.sh; do
    [[ -z "$only" || "$(basename "$file")" == *"$only"* ]] || continue
    source "$file"
done

((E2E_FAILED)) && echo "screenshots of the failures: $E2E_FAIL_DIR (logs and work folders beside it)"
echo "$E2E_PASSED passed, $E2E_FAILED failed"
((E2E_FAILED == 0))
