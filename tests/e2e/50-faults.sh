# 50-faults.sh - the simulator goes away or stops answering while the viewer runs.

e2e_test_begin "simulator closed mid-run: black captures, the viewer goes on, Escape saves and exits"
e2e_ini Glintra.ini 0,0,1,128,255,0,0,0
e2e_ini expected.ini 0,0,1,128,255,0,0,0
if e2e_need "$E2E_PROBE" && e2e_viewer_start --pattern --close-after 2 --title "Closing sim"; then
    e2e_check "the stand-in's window goes away" e2e_window_gone "Closing sim" 10
    read -r px py <<<"$(e2e_block_point 15 --ini Glintra.ini)"
    black=$(e2e_expected_block 0 --ini Glintra.ini)
    took=$(e2e_wait_pixel "$px" "$py" "$black" 3)
    e2e_check "the white block turns into the core's black (a black capture), in $took ms" \
        test "$took" != timeout
    sleep 1  # what is checked: a second has passed
    e2e_check "the viewer still runs a second later" e2e_alive "$E2E_PID"
    # Space with the simulator gone: nothing moves, the message shows all the same.
    before=$(e2e_probe_field "$E2E_VIEWER_TITLE" client)
    read -r sx sy <<<"$(e2e_status_point)"
    e2e_key "$E2E_VIEWER" space
    took=$(e2e_wait_pixel "$sx" "$sy" "$(e2e_under_strip "$black")" 3)
    e2e_check "Space shows its status line ($took ms)" test "$took" != timeout
    e2e_check_eq "and leaves the window where it was" "$before" \
        "$(e2e_probe_field "$E2E_VIEWER_TITLE" client)"
    e2e_leave_with_escape
    e2e_check "Glintra.ini written" cmp Glintra.ini expected.ini
fi
e2e_test_end

e2e_test_begin "simulator hung mid-run: the viewer answers keys, keeps the last picture, Escape saves"
e2e_ini Glintra.ini 0,0,1,128,255,0,0,0
e2e_ini amoled.ini 0,0,1,128,255,0,1,0
if e2e_viewer_start --pattern --hang-after 1 --title "Hanging sim"; then
    read -r px py <<<"$(e2e_block_point 15 --ini Glintra.ini)"
    white=$(e2e_expected_block 15 --ini Glintra.ini)
    read -r qx qy <<<"$(e2e_block_point 1 --ini Glintra.ini)"
    mip=$(e2e_expected_block 1 --ini Glintra.ini)
    amoled=$(e2e_expected_block 1 --ini amoled.ini)
    # L toggles the display mode: the viewer must go on rendering by itself,
    # both before and after the 5 s from which a silent window counts as hung.
    # The times run from the moment the stand-in logged that it stopped.
    if e2e_check "the stand-in stops answering" e2e_until 10 e2e_log_has 'standin: hanging'; then
        hung=$(e2e_log_time 'standin: hanging')
    else
        hung=$(e2e_now_ms)
    fi
    e2e_sleep_until $((hung + 2000))
    e2e_key "$E2E_VIEWER" l
    took=$(e2e_wait_pixel "$qx" "$qy" "$amoled" 5)
    e2e_check "2 s into the hang, L shows AMOLED within 1 s ($took ms)" \
        test "${took/timeout/99999}" -le 1000
    e2e_sleep_until $((hung + 8000))
    e2e_check "8 s into the hang the viewer is alive" e2e_alive "$E2E_PID"
    e2e_key "$E2E_VIEWER" l
    took=$(e2e_wait_pixel "$qx" "$qy" "$mip" 5)
    e2e_check "8 s into the hang, L shows MIP again within 1 s ($took ms)" \
        test "${took/timeout/99999}" -le 1000
    e2e_check_eq "the last picture is kept (the white block)" "$white" "$(e2e_screen_pixel "$px" "$py")"
    # Shift+R searches again and reads the hung window's title: that must not
    # block either. Its status line shows over the picture, kept or black.
    read -r sx sy <<<"$(e2e_status_point)"
    black=$(e2e_expected_block 0 --ini Glintra.ini)
    e2e_check_until "the status line of L has gone" 5 e2e_pixel_is "$sx" "$sy" "$white"
    e2e_key "$E2E_VIEWER" shift+r
    took=$(e2e_wait_pixel "$sx" "$sy" "$(e2e_under_strip "$white")|$(e2e_under_strip "$black")" 5)
    e2e_check "Shift+R during the hang shows its status line within 1.5 s ($took ms)" \
        test "${took/timeout/99999}" -le 1500
    e2e_key "$E2E_VIEWER" l  # handled before the Escape that follows
    e2e_leave_with_escape
    e2e_check "Glintra.ini written, with the AMOLED mode" cmp Glintra.ini amoled.ini
fi
e2e_test_end

e2e_test_begin "a simulator hung before start-up does not freeze the viewer's search"
if e2e_need "$E2E_GLINTRA" "$E2E_STANDIN" "$E2E_PROBE"; then
    e2e_start "$E2E_STANDIN" --hang-after 0 --title "Hung from the start"
    e2e_check "the stand-in is shown and stops answering" e2e_until 10 e2e_log_has 'standin: hanging'
    e2e_start "$E2E_GLINTRA"
    pid=$E2E_PID
    # Its title cannot be read in time, so it is passed over (the box comes),
    # or the window is taken; either way start-up goes on.
    deadline=$((SECONDS + 20))
    seen=""
    while ((SECONDS < deadline)) && [[ -z "$seen" ]]; do
        xdotool search --onlyvisible --name "^$E2E_BOX_TITLE\$" >/dev/null 2>&1 && seen=box
        xdotool search --onlyvisible --name "^$E2E_VIEWER_TITLE\$" >/dev/null 2>&1 && seen=viewer
        sleep 0.2
    done
    e2e_check "start-up ends with the message box or the viewer (${seen:-neither}) within 20 s" \
        test -n "$seen"
    if [[ "$seen" == box ]]; then
        e2e_key "$(e2e_wait_window "$E2E_BOX_TITLE" 2)" Return
    elif [[ "$seen" == viewer ]]; then
        e2e_key "$(e2e_wait_window "$E2E_VIEWER_TITLE" 2)" Escape
    fi
    e2e_wait_exit "$pid" 15
    e2e_check_eq "and ends with exit code 0" 0 "$E2E_RC"
fi
e2e_test_end
