# 30-finding.sh - which window the viewer takes: the [Simulator] keys, the
# lowest of several, near misses, no simulator at all (the box), and the pick.

e2e_test_begin "no window of the named class: the box, OK, exit 0, nothing written"
if e2e_need "$E2EX_GLINTRA" && e2ex_standin_start "$E2EX_STANDIN" --pattern --class "simulator-not"; then
    # Near misses: another class, and the right class with an empty title.
    e2e_start "$E2EX_STANDIN" --pattern --title "" --pos 600,100
    e2ex_ini Glintra.ini 0,0,0,128,255,0,0,0
    before=$(e2e_folder_state)
    e2e_start "$E2EX_GLINTRA"
    pid=$E2E_PID
    if box=$(e2e_wait_window "$E2E_BOX_TITLE" 30); then
        e2e_check "no viewer window beside it" e2ex_not xdotool search --onlyvisible --name "^$E2E_VIEWER_TITLE\$"
        e2e_key "$box" Return
        e2e_wait_exit "$pid" 15
        e2e_check_eq "after OK, exit code 0" 0 "$E2E_RC"
        e2e_check "the box is gone" e2e_window_gone "$E2E_BOX_TITLE" 5
        e2e_check "nothing in the work folder changed" test "$before" = "$(e2e_folder_state)"
    else
        e2e_fail "no message box titled \"$E2E_BOX_TITLE\""
    fi
fi
e2e_test_end

e2e_test_begin "no [Simulator] keys: the box says how to pick"
if e2e_need "$E2EX_GLINTRA" && e2ex_standin_start "$E2EX_STANDIN" --pattern; then
    e2e_ini Glintra.ini 0,0,0,128,255,0,0,0
    e2e_start "$E2EX_GLINTRA"
    pid=$E2E_PID
    if box=$(e2e_wait_window "$E2E_BOX_TITLE" 30); then
        e2e_key "$box" Return
        e2e_wait_exit "$pid" 15
        e2e_check_eq "after OK, exit code 0" 0 "$E2E_RC"
        e2e_check "its log says the first line and how to pick" \
            bash -c 'grep -qF "$1" "$2" && grep -q -- "--pick" "$2"' _ "$E2E_BOX_TEXT" "$E2E_LOG"
    else
        e2e_fail "no message box titled \"$E2E_BOX_TITLE\""
    fi
fi
e2e_test_end

e2e_test_begin "two stand-ins of the class: the viewer takes the lowest in stacking order"
if e2e_need "$E2EX_GLINTRA" && e2ex_standin_start "$E2EX_STANDIN" --pattern --pos 60,60; then
    read -r E2EX_SX E2EX_SY E2EX_SW E2EX_SH <<<"$(e2e_until 10 e2ex_find_pattern 416 416)"
    e2e_start "$E2EX_STANDIN" --class "$E2EX_CLASS" --title "$E2EX_TITLE 2" --pos 640,300
    e2e_wait_window "$E2EX_TITLE 2" 10 >/dev/null
    e2ex_ini Glintra.ini 0,0,0,128,255,0,0,0 "$E2EX_CLASS" "$E2EX_TITLE"
    if e2ex_viewer_start; then
        e2e_check_until "the viewer lies on the first (lowest) stand-in" 5 e2ex_over_picture
        e2e_leave_with_escape
    fi
fi
e2e_test_end

e2e_test_begin "glintra --pick: a click on the stand-in writes the keys; Escape cancels"
if e2e_need "$E2EX_GLINTRA" && e2ex_standin_start "$E2EX_STANDIN_WX" --pattern --pos 100,100 --title "Picked sim"; then
    e2e_ini Glintra.ini 0,0,0,128,255,0,0,0
    cp Glintra.ini before.ini
    e2e_start "$E2EX_GLINTRA" --pick
    pid=$E2E_PID
    # The pick says what to do once its grab is in place (a click before it
    # would go to the stand-in).
    e2e_check_until "the pick tells the user to click" 10 test -s "$E2E_LOG"
    e2e_click 300 300
    e2e_wait_exit "$pid" 15
    e2e_check_eq "the pick ends with exit code 0" 0 "$E2E_RC"
    { cat before.ini; e2ex_simulator_group "$E2EX_CLASS" "Picked sim"; } >expected.ini
    e2e_check "Glintra.ini gains the two keys, the rest byte for byte as it was" cmp Glintra.ini expected.ini
    cp before.ini Glintra.ini
    e2e_start "$E2EX_GLINTRA" --pick
    pid=$E2E_PID
    e2e_until 10 test -s "$E2E_LOG" >/dev/null
    xdotool key Escape
    e2e_wait_exit "$pid" 15
    e2e_check "Escape cancels the pick with a non-zero exit code" test "$E2E_RC" != 0 -a "$E2E_RC" != running
    e2e_check "and one line saying so" test "$(grep -c . "$E2E_LOG")" -ge 1
    e2e_check "Glintra.ini is untouched" cmp Glintra.ini before.ini
fi
e2e_test_end
