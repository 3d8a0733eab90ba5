# 80-pointer.sh - the left button on the bottom bar, the close cross and window drags.

# e2e_at X Y : canvas position X,Y as a screen position.
e2e_at() { echo "$((E2E_VX + $1)) $((E2E_VY + $2))"; }

# e2e_client_at X Y : the viewer's client area has its origin at X,Y.
e2e_client_at() {
    local x y
    IFS=, read -r x y _ _ <<<"$(e2e_probe_field "$E2E_VIEWER_TITLE" client)"
    [[ "$x,$y" == "$1,$2" ]] || { echo "  client origin at $x,$y"; return 1; }
}

e2e_test_begin "the slider, the mode dot and the close cross work with the mouse"
e2e_ini Glintra.ini 0,0,0,128,255,0,0,0
if e2e_viewer_start --pattern; then
    bar=$((E2E_VH - 50 + 25))  # the middle row of the bar
    track_end=$((75 + E2E_VW - 90))
    # shellcheck disable=SC2046
    e2e_drag $(e2e_at 85 "$bar") $(e2e_at $((track_end + 5)) "$bar")
    e2e_ini expected.ini 0,0,0,255,255,0,0,0
    e2e_check_until "dragging the slider to its end sets intensity 255" 5 \
        e2e_shows_pattern 0 --ini expected.ini
    # shellcheck disable=SC2046
    e2e_drag $(e2e_at $((track_end - 20)) "$bar") $(e2e_at 68 "$bar")
    e2e_ini expected.ini 0,0,0,0,255,0,0,0
    e2e_check_until "dragging it past its start sets intensity 0" 5 \
        e2e_shows_pattern 0 --ini expected.ini
    # shellcheck disable=SC2046
    e2e_click $(e2e_at 30 "$bar")
    e2e_ini expected.ini 1,0,0,0,255,0,0,0
    e2e_check_until "a click on the mode dot selects the next light" 5 \
        e2e_shows_pattern 0 --ini expected.ini
    # shellcheck disable=SC2046
    e2e_click $(e2e_at 30 "$bar") ctrl
    e2e_ini expected.ini 1,1,0,0,255,0,0,0
    e2e_check_until "Control+click turns the filters off" 5 e2e_shows_pattern 0 --ini expected.ini
    # Shift+click turns auto update on: the picture stays, the status line
    # says so. Once that line shows, the click has been handled.
    before=$(e2e_viewer_hash_now)
    # shellcheck disable=SC2046
    e2e_click $(e2e_at 30 "$bar") shift
    e2e_until 5 e2e_viewer_changed_from "$before" >/dev/null
    e2e_check "Shift+click leaves the picture (auto update only)" \
        e2e_shows_pattern 0 --ini expected.ini
    # A press on the cross released elsewhere does not leave. The status line
    # of Shift+click goes first, so that the frame after the drag is known.
    read -r sx sy <<<"$(e2e_status_point)"
    e2e_until 5 e2e_pixel_is "$sx" "$sy" "$(e2e_expected_block 15 --ini expected.ini)" >/dev/null
    # shellcheck disable=SC2046
    e2e_drag $(e2e_at $((E2E_VW - 35)) 35) $(e2e_at 150 150) 4
    # A leave would end the program within the time a key's leave takes;
    # the negative check gives it that long.
    sleep 1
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
    e2e_check_until "the window moved by the pointer's offset" 5 e2e_client_at $((cx + 60)) $((cy + 40))
    sleep 0.3
    e2e_check "and stays there" e2e_client_at $((cx + 60)) $((cy + 40))
    e2e_leave_with_escape
fi
e2e_test_end
