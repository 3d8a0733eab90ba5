# 10-startup.sh - start-up over the stand-in: placement and the pixels shown.

e2e_test_begin "start-up: the viewer's client area covers the simulator's exactly, frameless and top-most"
if e2e_viewer_start --pattern --title "Sim placement" --pos 160,90; then
    sim=$(e2e_probe_field "Sim placement" client)
    viewer_client=$(e2e_probe_field "$E2E_VIEWER_TITLE" client)
    viewer_window=$(e2e_probe_field "$E2E_VIEWER_TITLE" window)
    e2e_check_eq "viewer client area = simulator client area (x,y,w,h)" "$sim" "$viewer_client"
    IFS=, read -r cx cy cw ch <<<"$sim"
    e2e_check_eq "viewer window rectangle has no frame" "$cx,$cy,$((cx + cw)),$((cy + ch))" "$viewer_window"
    e2e_check_eq "X window of the viewer lies on the simulator's client area" "$cx $cy $cw $ch" \
        "$E2E_VX $E2E_VY $E2E_VW $E2E_VH"
    style=$(e2e_probe_field "$E2E_VIEWER_TITLE" style)
    exstyle=$(e2e_probe_field "$E2E_VIEWER_TITLE" exstyle)
    e2e_check "no title bar (WS_CAPTION clear)" test $((style & 0x00C00000)) -eq 0
    e2e_check "top-most (WS_EX_TOPMOST)" test $((exstyle & 0x8)) -ne 0
    e2e_leave_with_escape
fi
e2e_test_end

e2e_test_begin "start-up, first run: the MIP mapping of the pattern at 15 % on the white of the frame"
if e2e_viewer_start --pattern; then
    e2e_check_until "every block and the background match the core's MIP colours" 5 e2e_shows_pattern 0
    shot=$(e2e_snap) && cp "$shot" "$E2E_SESSION_DIR/first-run.png"
    e2e_leave_with_escape
fi
e2e_test_end

e2e_test_begin "start-up from a prepared Glintra.ini: AMOLED at full size"
e2e_ini Glintra.ini 2,0,0,200,255,0,1,3
if e2e_viewer_start --pattern --size 400x440; then
    e2e_check_until "every block matches the core's AMOLED colours" 5 \
        e2e_shows_pattern 0 --ini Glintra.ini
    e2e_leave_with_escape
fi
e2e_test_end

e2e_test_begin "start-up with the filters off: the captured colours unchanged, full size"
e2e_ini Glintra.ini 0,1,0,128,255,0,0,0
if e2e_viewer_start --pattern; then
    e2e_check_until "every block shows its own colour" 5 e2e_shows_pattern 0 --ini Glintra.ini
    e2e_leave_with_escape
fi
e2e_test_end

e2e_test_begin "of two simulators the lower one in Z order is the one the viewer covers"
if e2e_need "$E2E_STANDIN" "$E2E_PROBE" && e2e_start "$E2E_STANDIN" --title "Lower sim" \
    --pos 560,80 --size 300x340 && e2e_wait_window "Lower sim" 30 >/dev/null; then
    # The test host's own stand-in opens later, so it lies above the first.
    if e2e_viewer_start --title "Upper sim" --pos 60,60; then
        e2e_check_eq "the viewer lies on the lower simulator's client area" \
            "$(e2e_probe_field "Lower sim" client)" "$(e2e_probe_field "$E2E_VIEWER_TITLE" client)"
        e2e_leave_with_escape
    fi
fi
e2e_test_end

e2e_test_begin "a minimised simulator is restored at start-up and covered"
if e2e_viewer_start --pattern --minimised --title "Minimised sim"; then
    style=$(e2e_probe_field "Minimised sim" style)
    e2e_check "the simulator is no longer minimised" test $((style & 0x20000000)) -eq 0
    e2e_check_eq "the viewer lies on its client area" "$(e2e_probe_field "Minimised sim" client)" \
        "$(e2e_probe_field "$E2E_VIEWER_TITLE" client)"
    e2e_check_until "its picture is the core's mapping" 5 e2e_shows_pattern 0
    e2e_leave_with_escape
fi
e2e_test_end

e2e_test_begin "Control+Shift held while the viewer starts: the window still shows"
# The keys go down while a separate stand-in has the focus, and stay down
# until the viewer shows.
if e2e_need "$E2E_GLINTRA" "$E2E_STANDIN" && e2e_start "$E2E_STANDIN" --title "Held sim" &&
    sim=$(e2e_wait_window "Held sim" 30); then
    timeout 5 xdotool windowfocus --sync "$sim"
    xdotool keydown ctrl shift
    e2e_start "$E2E_GLINTRA"
    if e2e_viewer_wait; then
        e2e_check "the slider shows the size while the keys are held (blue knob at 0)" \
            test "$(e2e_wait_pixel $((E2E_VX + 80)) $((E2E_VY + E2E_VH - 26)) 0xC48138 3)" != timeout
    fi
    xdotool keyup shift ctrl
    [[ -n "$E2E_VIEWER" ]] && e2e_leave_with_escape
fi
xdotool keyup shift ctrl
e2e_test_end
