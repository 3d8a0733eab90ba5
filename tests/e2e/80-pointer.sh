# 80-pointer.sh - the left button on the bottom bar, the close cross and window drags.

# e2e_at X Y : canvas position X,Y as a screen position.
e2e_at() { echo "$((E2E_VX + $1)) $((E2E_VY + $2))"; }

e2e_test_begin "the slider, the mode dot and the close cross work with the mouse"
e2e_ini Glintra.ini 0,0,0,128,255,0,0,0
if e2e_viewer_start --pattern; then
    bar=$((E2E_VH - 50 + 25))  # the middle row of the bar
    track_end=$((75 + E2E_VW - 90))
    # shellcheck disable=SC2046
    e2e_drag $(e2e_at 85 "$bar") $(e2e_at $((track_end + 5)) "$bar")
    sleep 0.4
    e2e_ini expected.ini 0,0,0,255,255,0,0,0
    e2e_check "dragging the slider to its end sets intensity 255" \
        e2e_check_pattern "$(e2e_snap)" 0 --ini expected.ini
    # shellcheck disable=SC2046
    e2e_drag $(e2e_at $((track_end - 20)) "$bar") $(e2e_at 68 "$bar")
    sleep 0.4
    e2e_ini expected.ini 0,0,0,0,255,0,0,0
    e2e_check "dragging it past its start sets intensity 0" \
        e2e_check_pattern "$(e2e_snap)" 0 --ini expected.ini
    # shellcheck disable=SC2046
    e2e_click $(e2e_at 30 "$bar")
    sleep 0.4
    e2e_ini expected.ini 1,0,0,0,255,0,0,0
    e2e_check "a click on the mode dot selects the next light" \
        e2e_check_pattern "$(e2e_snap)" 0 --ini expected.ini
    # shellcheck disable=SC2046
    e2e_click $(e2e_at 30 "$bar") ctrl
    sleep 0.4
    e2e_ini expected.ini 1,1,0,0,255,0,0,0
    e2e_check "Control+click turns the filters off" \
        e2e_check_pattern "$(e2e_snap)" 0 --ini expected.ini
    # shellcheck disable=SC2046
    e2e_click $(e2e_at 30 "$bar") shift
    sleep 0.4
    e2e_check "Shift+click leaves the picture (auto update only)" \
        e2e_check_pattern "$(e2e_snap)" 0 --ini expected.ini
    # A press on the cross released elsewhere does not leave.
    # shellcheck disable=SC2046
    e2e_drag $(e2e_at $((E2E_VW - 35)) 35) $(e2e_at 150 150) 4
    sleep 0.5
    e2e_check "a press on the cross released elsewhere does not leave" e2e_alive "$E2E_PID"
    # shellcheck disable=SC2046
    e2e_click $(e2e_at $((E2E_VW - 35)) 35)
    e2e_wait_exit "$E2E_PID" 15
    e2e_check_eq "a click on the close cross ends the viewer with exit code 0" 0 "$E2E_RC"
    e2e_check "Glintra.ini holds light 1, filters off, auto update on, intensity 0" \
        grep -q "^Default = 1,1,1,0,255,0,0,0"$'\r'"\$" Glintra.ini
fi
e2e_test_end

e2e_test_begin "a press outside the bar's zones drags the window"
if e2e_need "$E2E_PROBE" && e2e_viewer_start --pattern; then
    IFS=, read -r cx cy _ _ <<<"$(e2e_probe_field "$E2E_VIEWER_TITLE" client)"
    # shellcheck disable=SC2046
    e2e_drag $(e2e_at 100 100) $(e2e_at 160 140) 10
    # Under load the viewer may still be working through the moves: it gets
    # up to 5 s to arrive, and must still be there a moment later.
    for ((i = 0; i < 50; i++)); do
        IFS=, read -r nx ny _ _ <<<"$(e2e_probe_field "$E2E_VIEWER_TITLE" client)"
        [[ "$nx,$ny" == "$((cx + 60)),$((cy + 40))" ]] && break
        sleep 0.1
    done
    sleep 0.3
    IFS=, read -r nx ny _ _ <<<"$(e2e_probe_field "$E2E_VIEWER_TITLE" client)"
    e2e_check_eq "the window moved by the pointer's offset" "$((cx + 60)),$((cy + 40))" "$nx,$ny"
    e2e_leave_with_escape
fi
e2e_test_end
