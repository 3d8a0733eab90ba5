#!/usr/bin/env bash
# run-loaded.sh - the end-to-end suite as a busy two-core CI machine runs it:
# pinned to two cores (GLINTRA_LOADED_CORES, default 0,1) beside 14 busy
# loops on the same cores, RUNS times in a row (default 5). Stops at the
# first failing run; the busy loops end with it, also on Ctrl+C.
#
#   tests/e2e/run-loaded.sh [RUNS] [PATTERN]
# Uses the same builds as run.sh (GLINTRA_WIN_BUILD, GLINTRA_NATIVE_BUILD).
set -u
cd "$(dirname "$0")/../.." || exit 2
runs=${1:-5}
pattern=${2:-}
cores=${GLINTRA_LOADED_CORES:-0,1}
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || { echo "run-loaded: RUNS must be a number above 0, not '$runs'" >&2; exit 2; }

loops=()
stop_loops() {
    local pid
    for pid in "${loops[@]}"; do kill "$pid" 2>/dev/null; done
    for pid in "${loops[@]}"; do wait "$pid" 2>/dev/null; done
    loops=()
}
trap stop_loops EXIT
trap 'exit 130' INT TERM
for _ in $(seq 1 14); do
    taskset -c "$cores" sh -c 'while :; do :; done' &
    loops+=("$!")
done

for run in $(seq 1 "$runs"); do
    start=$SECONDS
    taskset -c "$cores" tests/e2e/run.sh ${pattern:+"$pattern"} >"${TMPDIR:-/tmp}/e2e-loaded-run-$$-$run.log" 2>&1
    rc=$?
    echo "run $run of $runs: $(tail -n 1 "${TMPDIR:-/tmp}/e2e-loaded-run-$$-$run.log") in $((SECONDS - start)) s" \
        "(log ${TMPDIR:-/tmp}/e2e-loaded-run-$$-$run.log)"
    ((rc == 0)) || exit "$rc"
done
