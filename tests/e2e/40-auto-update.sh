# 40-auto-update.sh - with autoUpdate on the shown picture follows the simulator.

# Block 0 is black and block 15 white; a flip swaps them, so block 0's sample
# turns from the core's black to the core's white.

e2e_test_begin "autoUpdate on: the picture follows the simulator within two timer ticks"
e2e_ini Glintra.ini 0,0,1,128,255,0,0,0
if e2e_viewer_start --pattern --flip-file flip; then
    read -r px py <<<"$(e2e_block_point 0 --ini Glintra.ini)"
    plain=$(e2e_expected_block 0 --ini Glintra.ini)
    flipped=$(e2e_expected_block 0 --ini Glintra.ini --flipped)
    e2e_check_eq "block 0 before the flip" "$plain" "$(e2e_screen_pixel "$px" "$py")"
    # Two ticks are 500 ms; the stand-in looks for the flip file every 50 ms
    # and reading the screen takes up to 150 ms.
    for round in 1 2 3; do
        if ((round % 2)); then touch flip; want=$flipped; else rm -f flip; want=$plain; fi
        took=$(e2e_wait_pixel "$px" "$py" "$want" 3)
        e2e_check "change $round reached the screen in $took ms (limit 700)" \
            test "${took/timeout/99999}" -le 700
    done
    e2e_leave_with_escape
fi
e2e_test_end

e2e_test_begin "autoUpdate off: timer ticks capture and render nothing; R captures"
e2e_ini Glintra.ini 0,0,0,128,255,0,0,0
if e2e_viewer_start --pattern --flip-file flip; then
    read -r px py <<<"$(e2e_block_point 0 --ini Glintra.ini)"
    plain=$(e2e_expected_block 0 --ini Glintra.ini)
    before=$(e2e_snap)
    touch flip
    sleep 1.5
    after=$(e2e_snap)
    e2e_check_eq "block 0 still shows the start-up capture after six ticks" "$plain" \
        "$(e2e_pixel "$after" "$px" "$py")"
    e2e_check "the whole viewer is unchanged" test \
        "$(e2e_region_hash "$before" "$E2E_VX" "$E2E_VY" "$E2E_VW" "$E2E_VH")" = \
        "$(e2e_region_hash "$after" "$E2E_VX" "$E2E_VY" "$E2E_VW" "$E2E_VH")"
    e2e_key "$E2E_VIEWER" r
    took=$(e2e_wait_pixel "$px" "$py" "$(e2e_expected_block 0 --ini Glintra.ini --flipped)" 3)
    e2e_check "R captures once: the flipped picture shows ($took ms)" test "$took" != timeout
    e2e_leave_with_escape
fi
e2e_test_end
