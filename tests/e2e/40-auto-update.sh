# 40-auto-update.sh - with autoUpdate on the shown picture follows the simulator.

# Block 0 is black and block 15 white; a flip swaps them, so block 0's sample
# turns from the core's black to the core's white. The stand-in logs the
# moment it repainted flipped ("pattern flipped at N ms"); times are taken
# from there.

# e2e_flip_logged N : the stand-in's log holds N flip lines (either way).
e2e_flip_logged() { (($(grep -cE 'standin: pattern (flipped|back)' "$E2E_LOG" 2>/dev/null) >= $1)); }

e2e_test_begin "autoUpdate on: the picture follows the simulator within two timer ticks"
e2e_ini Glintra.ini 0,0,1,128,255,0,0,0
read -r cx cy <<<"$(e2e_canvas_block_point 0 416 416 --ini Glintra.ini)"
if e2e_viewer_start --pattern --flip-file flip --watch "$cx,$cy"; then
    read -r px py <<<"$(e2e_block_point 0 --ini Glintra.ini)"
    plain=$(e2e_expected_block 0 --ini Glintra.ini)
    flipped=$(e2e_expected_block 0 --ini Glintra.ini --flipped)
    e2e_check_eq "block 0 before the flip" "$plain" "$(e2e_screen_pixel "$px" "$py")"
    # The next timer tick after the flip captures it, and the tick after that
    # at the latest: two ticks of 250 ms, from the stand-in's repaint to the
    # frame the viewer presents, both by the program's own clock (the logs of
    # the stand-in and of the test host). The screen must show it too.
    for round in 1 2 3; do
        if ((round % 2)); then touch flip; want=$flipped; else rm -f flip; want=$plain; fi
        took=$(e2e_wait_pixel "$px" "$py" "$want" 5)
        e2e_check "change $round reached the screen ($took ms after the file changed)" test "$took" != timeout
        e2e_check "the stand-in logged flip $round" e2e_until 5 e2e_flip_logged "$round"
        at=$(grep -E 'standin: pattern (flipped|back)' "$E2E_LOG" | sed -n "${round}s/.* at \([0-9]*\) ms.*/\1/p")
        frame=$(e2e_until 5 e2e_frame_seen "$cx" "$cy" "$want" "${at:-0}")
        if [[ -n "$at" && "$frame" =~ ^[0-9]+$ ]]; then
            e2e_check "change $round: the viewer presented it $((frame - at)) ms after the flip (limit 500)" \
                test $((frame - at)) -le 500
        else
            e2e_fail "change $round: no frame with it in the test host's log"
        fi
    done
    e2e_leave_with_escape
fi
e2e_test_end

e2e_test_begin "autoUpdate off: timer ticks capture and render nothing; R captures"
e2e_ini Glintra.ini 0,0,0,128,255,0,0,0
if e2e_viewer_start --pattern --flip-file flip; then
    read -r px py <<<"$(e2e_block_point 0 --ini Glintra.ini)"
    plain=$(e2e_expected_block 0 --ini Glintra.ini)
    before=$(e2e_viewer_hash_now)
    touch flip
    # Six ticks (1.5 s) from the moment the stand-in shows the flipped pattern.
    if e2e_check "the stand-in shows the flipped pattern" e2e_until 5 e2e_flip_logged 1; then
        e2e_sleep_until $(($(e2e_log_time 'standin: pattern flipped') + 1500))
    fi
    after=$(e2e_snap)
    e2e_check_eq "block 0 still shows the start-up capture after six ticks" "$plain" \
        "$(e2e_pixel "$after" "$px" "$py")"
    e2e_check_eq "the whole viewer is unchanged" "$before" "$(e2e_viewer_hash "$after")"
    e2e_key "$E2E_VIEWER" r
    took=$(e2e_wait_pixel "$px" "$py" "$(e2e_expected_block 0 --ini Glintra.ini --flipped)" 3)
    e2e_check "R captures once: the flipped picture shows ($took ms)" test "$took" != timeout
    e2e_leave_with_escape
fi
e2e_test_end
