# 05-harness.sh - the harness explains its failures: a program that ends while
# a test waits for it, and a tool of the harness that fails.

# e2e_inner_test NAME COMMAND... : runs COMMAND as a test of its own in a
# subshell, so that its failure is not counted; prints what it printed and
# the seconds it took on the last line.
e2e_inner_test() {
    local name=$1 start
    shift
    start=$SECONDS
    (
        E2E_PASSED=0 E2E_FAILED=0 E2E_FAIL_DIR=$E2E_WORK/inner-failures
        E2E_TOOL_FAILS=$E2E_WORK/inner-tool-failures
        mkdir -p "$E2E_FAIL_DIR"
        : >"$E2E_TOOL_FAILS"
        e2e_test_begin "$name" >/dev/null
        "$@"
        e2e_test_end
    )
    echo "seconds $((SECONDS - start))"
}

# One row per program that cannot open its window: the program, how the
# inner test starts it and waits for its window.
e2e_open_fails_testhost() { e2e_viewer_start --pattern --parent-window 0x4321; }
e2e_open_fails_standin() {
    e2e_start "$E2E_STANDIN" --parent-window 0x4321
    e2e_wait_window "Stand-in simulator" 30 >/dev/null || e2e_fail "the stand-in did not show within 30 s"
}
for row in "glintra-testhost.exe|e2e_open_fails_testhost" "standin-sim.exe|e2e_open_fails_standin"; do
    IFS='|' read -r program starter <<<"$row"
    e2e_test_begin "$program cannot make its window: the failure line says why, with the exit code, at once"
    if e2e_need "$E2E_TESTHOST" "$E2E_STANDIN"; then
        out=$(e2e_inner_test "inner: $program with a parent that is no window" "$starter")
        e2e_note "the inner test printed:"
        sed 's/^/         /' <<<"$out"
        e2e_check "it names $program and its exit code 1" \
            grep -qF "FAIL $program ended with exit code 1 while the test expected it to run" <<<"$out"
        e2e_check "it quotes the log: the call, the system's text and code" \
            grep -qF "could not open the stand-in simulator: CreateWindowExW failed: Invalid window handle (error 1400)" <<<"$out"
        e2e_check "the inner test failed" grep -q "^FAIL: inner" <<<"$out"
        secs=$(sed -n 's/^seconds //p' <<<"$out")
        e2e_check "the wait ended when the program did, not after 30 s ($secs s)" test "$secs" -lt 15
    fi
    e2e_test_end
done

e2e_inner_tool_fails() {
    e2e_run "$E2E_PROBE" frobnicate >/dev/null
    e2e_check "the probe answered" false
}
e2e_test_begin "a tool of the harness that fails is named in the failure line"
if e2e_need "$E2E_PROBE"; then
    out=$(e2e_inner_test "inner: win-probe with an unknown command" e2e_inner_tool_fails)
    sed 's/^/         /' <<<"$out"
    e2e_check "the line names win-probe.exe, its exit code and its message" \
        grep -qF "FAIL harness tool win-probe.exe failed with exit code 2: usage: win-probe" <<<"$out"
fi
e2e_test_end
