# 50-faults.sh - the simulator goes away or stops answering while the viewer runs.

e2e_test_begin "simulator closed mid-run: black captures, the viewer goes on, Escape saves and exits"
e2e_ini Glintra.ini 0,0,1,128,255,0,0,0
e2e_ini expected.ini 0,0,1,128,255,0,0,0
if e2e_viewer_start --pattern --close-after 2 --title "Closing sim"; then
    e2e_check "the stand-in's window goes away" e2e_window_gone "Closing sim" 10
    read -r px py <<<"$(e2e_block_point 15 --ini Glintra.ini)"
    black=$(e2e_expected_block 0 --ini Glintra.ini)
    took=$(e2e_wait_pixel "$px" "$py" "$black" 3)
    e2e_check "the white block turns into the core's black (a black capture), in $took ms" \
        test "$took" != timeout
    e2e_check "the viewer still runs a second later" bash -c "sleep 1; kill -0 $E2E_PID"
    e2e_leave_with_escape
    e2e_check "Glintra.ini written" cmp Glintra.ini expected.ini
fi
e2e_test_end

e2e_test_begin "simulator hung mid-run: the viewer answers keys, keeps the last picture, Escape saves"
e2e_ini Glintra.ini 0,0,1,128,255,0,0,0
e2e_ini expected.ini 0,0,1,128,255,0,1,0
if e2e_viewer_start --pattern --hang-after 1 --title "Hanging sim"; then
    read -r px py <<<"$(e2e_block_point 15 --ini Glintra.ini)"
    white=$(e2e_expected_block 15 --ini Glintra.ini)
    # Before and past the 5 s after which a silent window counts as hung.
    for pause in 2 2 3; do
        sleep "$pause"
        e2e_check "the viewer is alive" e2e_alive "$E2E_PID"
    done
    e2e_check_eq "the last picture is kept (white block)" "$white" "$(e2e_screen_pixel "$px" "$py")"
    # L switches to AMOLED: the viewer must still render on its own.
    e2e_ini amoled.ini 0,0,1,128,255,0,1,0
    read -r qx qy <<<"$(e2e_block_point 1 --ini amoled.ini)"
    amoled=$(e2e_expected_block 1 --ini amoled.ini)
    e2e_key "$E2E_VIEWER" l
    took=$(e2e_wait_pixel "$qx" "$qy" "$amoled" 5)
    e2e_check "L still switches to AMOLED on screen ($took ms)" test "$took" != timeout
    e2e_leave_with_escape
    e2e_check "Glintra.ini written with the AMOLED mode" cmp Glintra.ini expected.ini
fi
e2e_test_end
