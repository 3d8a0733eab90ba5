#!/usr/bin/env bash
# no-spng.sh - the Windows cross build in a clone without libspng's source
# (build/deps/libspng) stops when it is configured, with one line that names
# the command to run, instead of failing to link glintra.exe later.
#   tests/windows/no-spng.sh
# Prints ok/FAIL lines; exit 0 only when none failed.
set -u
cd "$(dirname "$0")/../.." || exit 2
work=$(mktemp -d /tmp/glintra-no-spng.XXXXXX)
trap 'rm -rf "$work"' EXIT
failed=0
check() { # check WHAT COMMAND...
    local what=$1
    shift
    if "$@"; then echo "ok   $what"; else echo "FAIL $what"; failed=1; fi
}

cmake -S . -B "$work/build" -G Ninja --toolchain cmake/mingw-w64-x86_64.cmake \
    -DGLINTRA_SPNG_SOURCE_DIR="$work/no-libspng" >"$work/out.txt" 2>&1
rc=$?
check "configuring fails (exit code $rc)" test "$rc" -ne 0
lines=$(grep -c 'scripts/fetch-spng-source.sh' "$work/out.txt")
check "one line names scripts/fetch-spng-source.sh" test "$lines" = 1
check "that line names the missing folder" grep -q "libspng's source is not in $work/no-libspng: run" "$work/out.txt"
check "nothing is left to build" test ! -e "$work/build/build.ninja"
((failed)) && sed 's/^/     /' "$work/out.txt" | tail -n 12
exit $failed
