# 60-keys.sh - keyboard shortcuts change what the viewer shows, with exact modifiers.

e2e_test_begin "shortcuts change the picture as the core maps it; the status line lasts about 1.5 s"
e2e_shortcut_cases
e2e_ini Glintra.ini "$E2E_SHORTCUT_START"
# The status point (see e2e_status_point) on the default 416 x 416 canvas.
if e2e_viewer_start --pattern --watch $((416 - 8)),$((416 - 53)); then
    read -r sx sy <<<"$(e2e_status_point)"
    plain=$(e2e_expected_block 15 --ini Glintra.ini)
    e2e_check_eq "no status line at start" "$plain" "$(e2e_screen_pixel "$sx" "$sy")"
    e2e_check_shortcut_cases "$sx" "$sy"
    settings=$E2E_SHORTCUT_SETTINGS
    # The status line: shown after a status command, gone at the sixth tick
    # of 250 ms after it showed, so 1.25..1.5 s later. Both moments are the
    # frames the viewer presented (the test host's log), so the time the
    # harness takes to read the screen does not count; the screen must show
    # both as well. A timer tick comes at the earliest when due, and on a
    # busy machine a little later: the upper limit allows 50 ms for that
    # (1495 ms measured on two cores beside 14 busy loops).
    e2e_ini expected.ini "$settings"
    e2e_check_until "no status line before M" 5 \
        e2e_pixel_is "$sx" "$sy" "$(e2e_expected_block 15 --ini expected.ini)"
    e2e_ini expected.ini "2${settings:1}"
    plain=$(e2e_expected_block 15 --ini expected.ini)
    strip=$(e2e_under_strip "$plain")
    cx=$((sx - E2E_VX)) cy=$((sy - E2E_VY))
    pressed=$(e2e_now_ms)
    e2e_key "$E2E_VIEWER" m
    e2e_check "M shows the status strip" test "$(e2e_wait_pixel "$sx" "$sy" "$strip" 3)" != timeout
    e2e_check "and it goes away" test "$(e2e_wait_pixel "$sx" "$sy" "$plain" 4)" != timeout
    shown=$(e2e_until 3 e2e_frame_seen "$cx" "$cy" "$strip" "$pressed")
    gone=$(e2e_until 3 e2e_frame_seen "$cx" "$cy" "$plain" "${shown:-0}")
    if [[ "$shown" =~ ^[0-9]+$ && "$gone" =~ ^[0-9]+$ ]]; then
        e2e_check "the status strip goes away 1.25..1.5 s after it showed (after $((gone - shown)) ms, limit 1550)" \
            test $((gone - shown)) -ge 1250 -a $((gone - shown)) -le 1550
    else
        e2e_fail "the test host's log has no frames with the strip and without it after M"
    fi
    e2e_leave_with_escape
    e2e_check "Glintra.ini holds the last settings" grep -q "Default = 2${settings:1}" Glintra.ini
fi
e2e_test_end

e2e_test_begin "F1 opens and closes the shortcut panel; a status command closes it"
e2e_ini Glintra.ini 0,0,0,128,255,0,0,0
if e2e_viewer_start --pattern; then
    before=$(e2e_viewer_hash_now)
    e2e_key "$E2E_VIEWER" F1
    panel=$(e2e_until 5 e2e_viewer_changed_from "$before")
    e2e_check "F1 draws the panel" test -n "$panel"
    panel_shown=$(e2e_now_ms)
    e2e_crop "$(e2e_snap)" "$E2E_VX" "$E2E_VY" "$E2E_VW" "$E2E_VH" "$E2E_SESSION_DIR/panel.png"
    # Longer than a status line lasts (six ticks, 1.5 s) after it showed.
    e2e_sleep_until $((panel_shown + 1600))
    e2e_check "the panel stays (no status expiry closes it)" e2e_viewer_is "$panel"
    e2e_key "$E2E_VIEWER" F1
    e2e_check_until "F1 again shows the frame as before" 5 e2e_viewer_is "$before"
    # The panel, then two status commands: the status line replaces the
    # panel, and once it has gone the frame is as before.
    e2e_key "$E2E_VIEWER" F1
    e2e_until 5 e2e_viewer_changed_from "$before" >/dev/null
    e2e_key "$E2E_VIEWER" d d
    e2e_check_until "a status command closed the panel; after its expiry the frame is as before" 5 \
        e2e_viewer_is "$before"
    # Escape with the panel open leaves at once.
    e2e_key "$E2E_VIEWER" F1
    e2e_until 5 e2e_viewer_changed_from "$before" >/dev/null
    e2e_leave_with_escape
fi
e2e_test_end

e2e_test_begin "Control+digit saves a preset, the digit restores it, and it survives a restart"
e2e_ini Glintra.ini 0,0,0,128,255,0,0,0
if e2e_viewer_start --pattern; then
    # Keys are handled in order, so each group waits only for its last picture.
    e2e_key "$E2E_VIEWER" l b ctrl+3
    e2e_key "$E2E_VIEWER" l shift+b m
    e2e_ini expected.ini 1,0,0,128,255,0,0,0
    e2e_check_until "the changes after saving are shown" 5 e2e_shows_pattern 0 --ini expected.ini
    e2e_key "$E2E_VIEWER" 3
    e2e_ini expected.ini 0,0,0,128,255,0,1,5
    e2e_check_until "3 restores the saved AMOLED, blue filter 5" 5 \
        e2e_shows_pattern 0 --ini expected.ini
    e2e_key "$E2E_VIEWER" l
    e2e_leave_with_escape
    e2e_check "Preset3 is in Glintra.ini" grep -q "^Preset3 = 0,0,0,128,255,0,1,5"$'\r'"\$" Glintra.ini
    if e2e_viewer_start --pattern; then
        e2e_ini expected.ini 0,0,0,128,255,0,0,5
        e2e_check_until "the restart shows the last settings" 5 \
            e2e_shows_pattern 0 --ini expected.ini
        e2e_key "$E2E_VIEWER" 3
        e2e_ini expected.ini 0,0,0,128,255,0,1,5
        e2e_check_until "3 restores the preset after the restart" 5 \
            e2e_shows_pattern 0 --ini expected.ini
        e2e_leave_with_escape
    fi
fi
e2e_test_end

e2e_test_begin "Control+Shift and Control+Alt, held without any other key, move the slider to size and blur"
e2e_ini Glintra.ini 0,0,0,128,254,0,0,0
if e2e_viewer_start --pattern; then
    knob_y=$((E2E_VY + E2E_VH - 50 + 24))
    # The knob's face starts at 75 + (W - 100) * v / 256 for the chosen value v.
    knob_x() { echo $((E2E_VX + 75 + (E2E_VW - 100) * $1 / 256 + 5)); }
    orange=0x426BD3 blue=0xC48138 green=0x81C438  # the knob faces
    e2e_check "intensity's orange knob at 128" \
        test "$(e2e_wait_pixel "$(knob_x 128)" "$knob_y" "$orange" 2)" != timeout
    timeout 5 xdotool windowfocus --sync "$E2E_VIEWER"
    xdotool keydown ctrl shift
    e2e_check "holding Control+Shift: size's blue knob at 254" \
        test "$(e2e_wait_pixel "$(knob_x 254)" "$knob_y" "$blue" 2)" != timeout
    xdotool key KP_Add
    # The keys stay held until the step has shown: full size.
    e2e_ini expected.ini 0,0,0,128,255,0,0,0
    e2e_until 5 e2e_shows_pattern 0 --ini expected.ini >/dev/null
    xdotool keyup shift ctrl
    e2e_check_until "Control+Shift+'+' stepped the size to 255: full size" 5 \
        e2e_shows_pattern 0 --ini expected.ini
    xdotool keydown ctrl alt
    e2e_check "holding Control+Alt: blur's green knob at 0" \
        test "$(e2e_wait_pixel "$(knob_x 0)" "$knob_y" "$green" 2)" != timeout
    xdotool keyup alt ctrl
    e2e_check "released: the orange knob again" \
        test "$(e2e_wait_pixel "$(knob_x 128)" "$knob_y" "$orange" 2)" != timeout
    e2e_leave_with_escape
fi
e2e_test_end
