# 70-window.sh - Space, Control+Shift+T and Control+Shift+W move and restyle the window.

# e2e_client : the viewer's client area "x,y,w,h" on the screen, as Win32 has it.
e2e_client() { e2e_probe_field "$E2E_VIEWER_TITLE" client; }

e2e_test_begin "Control+Shift+T turns keep-on-top off and on"
if e2e_need "$E2E_PROBE" && e2e_viewer_start --pattern; then
    e2e_key "$E2E_VIEWER" ctrl+shift+t
    sleep 0.4
    e2e_check "top-most is off" test $(($(e2e_probe_field "$E2E_VIEWER_TITLE" exstyle) & 0x8)) -eq 0
    e2e_key "$E2E_VIEWER" ctrl+shift+t
    sleep 0.4
    e2e_check "top-most is on again" test $(($(e2e_probe_field "$E2E_VIEWER_TITLE" exstyle) & 0x8)) -ne 0
    e2e_leave_with_escape
fi
e2e_test_end

e2e_test_begin "Control+Shift+W shows the title bar around the unmoved client area, and hides it"
if e2e_need "$E2E_PROBE" && e2e_viewer_start --pattern --title "Titled sim"; then
    origin=$(e2e_client)
    IFS=, read -r cx cy cw ch <<<"$origin"
    e2e_key "$E2E_VIEWER" ctrl+shift+w
    sleep 0.5
    style=$(e2e_probe_field "$E2E_VIEWER_TITLE" style)
    e2e_check "the style has WS_CAPTION" test $((style & 0x00C00000)) -eq $((0x00C00000))
    e2e_check_eq "the client area stays where it was" "$origin" "$(e2e_client)"
    IFS=, read -r l t r b <<<"$(e2e_probe_field "$E2E_VIEWER_TITLE" window)"
    e2e_check "the frame lies around it (window $l,$t,$r,$b)" \
        test "$l" -lt "$cx" -a "$t" -lt $((cy - 10)) -a "$r" -ge $((cx + cw)) -a "$b" -ge $((cy + ch))
    e2e_key "$E2E_VIEWER" ctrl+shift+w
    sleep 0.5
    e2e_check "WS_CAPTION is gone again" \
        test $(($(e2e_probe_field "$E2E_VIEWER_TITLE" style) & 0x00C00000)) -eq 0
    e2e_check_eq "the window is the bare client area again" "$cx,$cy,$((cx + cw)),$((cy + ch))" \
        "$(e2e_probe_field "$E2E_VIEWER_TITLE" window)"
    e2e_leave_with_escape
fi
e2e_test_end

e2e_test_begin "Space lays the viewer on the moved simulator; the title bar toggle goes back to the start"
if e2e_need "$E2E_PROBE" && e2e_viewer_start --pattern --title "Moving sim"; then
    start=$(e2e_client)
    e2e_run "$E2E_PROBE" move "Moving sim" 300 200 >/dev/null
    sleep 0.3
    moved=$(e2e_probe_field "Moving sim" client)
    e2e_check "the simulator moved" test "$moved" != "$start"
    e2e_key "$E2E_VIEWER" space
    sleep 0.5
    e2e_check_eq "after Space the viewer covers the simulator again" "$moved" "$(e2e_client)"
    e2e_key "$E2E_VIEWER" ctrl+shift+w
    sleep 0.5
    e2e_check_eq "the title bar toggle puts the client area back on the start position" \
        "$start" "$(e2e_client)"
    e2e_key "$E2E_VIEWER" space
    sleep 0.5
    e2e_check_eq "Space with the title bar shown puts the client area on the simulator's" \
        "$moved" "$(e2e_client)"
    e2e_key "$E2E_VIEWER" ctrl+shift+w
    sleep 0.5
    e2e_check_eq "hiding the title bar goes back to the start position" "$start" "$(e2e_client)"
    e2e_leave_with_escape
fi
e2e_test_end
