# 30-leaving.sh - leaving by Escape and by the close request writes Glintra.ini.

e2e_test_begin "first run, Escape: exit 0 and the exact 12-line Glintra.ini"
e2e_first_run_ini expected.ini
if e2e_viewer_start --pattern; then
    e2e_leave_with_escape
    e2e_check "Glintra.ini is byte for byte the first-run file" cmp Glintra.ini expected.ini
    e2e_check_eq "it has 12 lines" 12 "$(wc -l <Glintra.ini 2>/dev/null)"
fi
e2e_test_end

e2e_test_begin "first run, the window's close request: exit 0 and the exact 12-line Glintra.ini"
e2e_first_run_ini expected.ini
if e2e_need "$E2E_PROBE" && e2e_viewer_start --pattern; then
    e2e_run "$E2E_PROBE" close "$E2E_VIEWER_TITLE" >/dev/null
    e2e_wait_exit "$E2E_PID" 15
    e2e_check_eq "WM_CLOSE ends the viewer with exit code 0" 0 "$E2E_RC"
    e2e_check "Glintra.ini is byte for byte the first-run file" cmp Glintra.ini expected.ini
fi
e2e_test_end

e2e_test_begin "the product glintra.exe over a separate stand-in: Escape writes the first-run file"
e2e_first_run_ini expected.ini
if e2e_need "$E2E_GLINTRA" "$E2E_STANDIN"; then
    e2e_start "$E2E_STANDIN" --title "Separate sim"
    sim_pid=$E2E_PID
    if e2e_wait_window "Separate sim" 30 >/dev/null; then
        e2e_start "$E2E_GLINTRA"
        if e2e_viewer_wait; then
            e2e_leave_with_escape
            e2e_check "Glintra.ini is byte for byte the first-run file" cmp Glintra.ini expected.ini
            e2e_check "the stand-in keeps running" e2e_alive "$sim_pid"
        fi
    else
        e2e_fail "stand-in did not show"
    fi
fi
e2e_test_end

e2e_test_begin "a second run starts with the values the first one wrote"
# A hand-written file: lower-case group and key, no spaces, no mark. The first
# run reads it and writes it back normalised; the second run reads that.
printf '[light]\r\nDEFAULT=0,0,0,200,255,0,1,2\r\n' >Glintra.ini
{
    printf '\xEF\xBB\xBF\r\n[light]\r\nDefault = 0,0,0,200,255,0,1,2\r\n'
    for n in 1 2 3 4 5 6 7 8 9; do printf 'Preset%d = 0,0,0,0,255,0,0,0\r\n' "$n"; done
} >expected.ini
if e2e_viewer_start --pattern; then
    e2e_leave_with_escape
    e2e_check "first run wrote the file normalised, keys kept in place" cmp Glintra.ini expected.ini
    cp Glintra.ini written.ini
    if e2e_viewer_start --pattern; then
        e2e_check_until "second run shows AMOLED at full size as written" 5 \
            e2e_shows_pattern 0 --ini written.ini
        e2e_leave_with_escape
        e2e_check "second run writes the same file again" cmp Glintra.ini written.ini
    fi
fi
e2e_test_end
