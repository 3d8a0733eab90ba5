# 70-window.sh - Space, Control+Shift+T and Control+Shift+W move and restyle the window.

# e2e_client : the viewer's client area "x,y,w,h" on the screen, as Win32 has it.
e2e_client() { e2e_probe_field "$E2E_VIEWER_TITLE" client; }

# e2e_framed X Y W H : the viewer's window rectangle lies around that client
# area with a title bar above it.
e2e_framed() {
    local l t r b
    IFS=, read -r l t r b <<<"$(e2e_probe_field "$E2E_VIEWER_TITLE" window)"
    [[ -n "$b" ]] && ((l < $1 && t < $2 - 10 && r >= $1 + $3 && b >= $2 + $4)) ||
        { echo "  window $l,$t,$r,$b"; return 1; }
}

# e2e_viewer_bits FIELD MASK VALUE : the viewer's style or exstyle, masked, is VALUE.
e2e_viewer_bits() {
    local got
    got=$(e2e_probe_field "$E2E_VIEWER_TITLE" "$1")
    (((${got:-0} & $2) == $3)) || { echo "  $1 is ${got:-unknown}"; return 1; }
}

e2e_test_begin "Control+Shift+T turns keep-on-top off and on"
if e2e_need "$E2E_PROBE" && e2e_viewer_start --pattern; then
    e2e_key "$E2E_VIEWER" ctrl+shift+t
    e2e_check_until "top-most is off" 5 e2e_viewer_bits exstyle 0x8 0
    e2e_key "$E2E_VIEWER" ctrl+shift+t
    e2e_check_until "top-most is on again" 5 e2e_viewer_bits exstyle 0x8 0x8
    e2e_leave_with_escape
fi
e2e_test_end

e2e_test_begin "Control+Shift+W shows the title bar around the unmoved client area, and hides it"
if e2e_need "$E2E_PROBE" && e2e_viewer_start --pattern --title "Titled sim"; then
    origin=$(e2e_client)
    IFS=, read -r cx cy cw ch <<<"$origin"
    e2e_key "$E2E_VIEWER" ctrl+shift+w
    e2e_check_until "the style has WS_CAPTION" 5 e2e_viewer_bits style 0x00C00000 0x00C00000
    e2e_check_until "the frame lies around the client area" 5 e2e_framed "$cx" "$cy" "$cw" "$ch"
    e2e_check_eq "the client area stays where it was" "$origin" "$(e2e_client)"
    e2e_key "$E2E_VIEWER" ctrl+shift+w
    e2e_check_until "WS_CAPTION is gone again" 5 e2e_viewer_bits style 0x00C00000 0
    e2e_check_until "the window is the bare client area again" 5 \
        e2e_field_is "$E2E_VIEWER_TITLE" window "$cx,$cy,$((cx + cw)),$((cy + ch))"
    e2e_leave_with_escape
fi
e2e_test_end

e2e_test_begin "Space lays the viewer on the moved simulator; the title bar toggle goes back to the start"
if e2e_need "$E2E_PROBE" && e2e_viewer_start --pattern --title "Moving sim"; then
    start=$(e2e_client)
    e2e_run "$E2E_PROBE" move "Moving sim" 300 200 >/dev/null
    # The probe's move returns once the window has moved (SetWindowPos).
    moved=$(e2e_probe_field "Moving sim" client)
    e2e_check "the simulator moved" test "$moved" != "$start"
    e2e_key "$E2E_VIEWER" space
    e2e_check_until "after Space the viewer covers the simulator again" 5 \
        e2e_field_is "$E2E_VIEWER_TITLE" client "$moved"
    e2e_key "$E2E_VIEWER" ctrl+shift+w
    e2e_check_until "the title bar toggle puts the client area back on the start position" 5 \
        e2e_field_is "$E2E_VIEWER_TITLE" client "$start"
    e2e_key "$E2E_VIEWER" space
    e2e_check_until "Space with the title bar shown puts the client area on the simulator's" 5 \
        e2e_field_is "$E2E_VIEWER_TITLE" client "$moved"
    e2e_key "$E2E_VIEWER" ctrl+shift+w
    e2e_check_until "hiding the title bar goes back to the start position" 5 \
        e2e_field_is "$E2E_VIEWER_TITLE" client "$start"
    e2e_leave_with_escape
fi
e2e_test_end
