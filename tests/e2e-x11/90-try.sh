# 90-try.sh - the README's "scripts/try.sh --linux", as written, without a
# display: it must build, show the viewer on its own Xvfb, save a screenshot
# of it and leave nothing running. (Once per run: it brings its own display.)

if [[ "$E2EX_WM" == none ]]; then
    e2e_test_begin "scripts/try.sh --linux without DISPLAY saves a screenshot of the viewer and ends with 0"
    out=$(env -u DISPLAY timeout 900 "$E2E_ROOT_DIR/scripts/try.sh" --linux 2>&1)
    rc=$?
    e2e_check_eq "exit code" 0 "$rc"
    shot=$(sed -n 's/^try: screenshot saved to //p' <<<"$out")
    e2e_check "it names the screenshot ($shot)" test -n "$shot" -a -f "$shot"
    if [[ -f "$shot" ]]; then
        e2e_check "the screenshot holds a picture (more than one colour)" \
            test "$(convert "$shot" -format %k info: 2>/dev/null)" -gt 1
    fi
    ((rc == 0)) || tail -n 5 <<<"$out" | sed 's/^/       | /'
    e2e_test_end
fi
