# 60-keys.sh - keyboard shortcuts change what the viewer shows, with exact modifiers.

e2e_test_begin "shortcuts change the picture as the core maps it; the status line lasts about 1.5 s"
e2e_ini Glintra.ini 0,0,0,128,255,0,0,0
if e2e_viewer_start --pattern; then
    read -r sx sy <<<"$(e2e_status_point)"
    plain=$(e2e_expected_block 15 --ini Glintra.ini)
    e2e_check_eq "no status line at start" "$plain" "$(e2e_screen_pixel "$sx" "$sy")"
    # Each row: keys, then slot 0 afterwards ("same" = nothing may change).
    rows=(
        "shift+d|same"
        "d|0,1,0,128,255,0,0,0"
        "d|0,0,0,128,255,0,0,0"
        "ctrl+shift+m|same"
        "m|1,0,0,128,255,0,0,0"
        "m|2,0,0,128,255,0,0,0"
        "shift+m|1,0,0,128,255,0,0,0"
        "l|1,0,0,128,255,0,1,0"
        "b|1,0,0,128,255,0,1,5"
        "shift+b|1,0,0,128,255,0,1,0"
        "shift+l|same"
        "ctrl+shift+g|1,0,0,128,180,0,1,0"
        "ctrl+shift+h|1,0,0,128,105,0,1,0"
        "ctrl+shift+f|1,0,0,128,255,0,1,0"
        "ctrl+shift+b|1,0,0,128,255,170,1,0"
        "ctrl+shift+c|1,0,0,128,255,0,1,0"
        "KP_Add KP_Add KP_Add|1,0,0,131,255,0,1,0"
        "KP_Subtract|1,0,0,130,255,0,1,0"
    )
    settings=0,0,0,128,255,0,0,0
    for row in "${rows[@]}"; do
        keys=${row%%|*}
        after=${row#*|}
        if [[ "$after" == same ]]; then
            # Wait for any status line to expire, then nothing may change.
            sleep 1.7
            before=$(e2e_snap)
            # shellcheck disable=SC2086
            e2e_key "$E2E_VIEWER" $keys
            sleep 0.6
            now=$(e2e_snap)
            e2e_check "$keys changes nothing on screen" \
                test "$(e2e_viewer_hash "$before")" = "$(e2e_viewer_hash "$now")"
            continue
        fi
        # shellcheck disable=SC2086
        e2e_key "$E2E_VIEWER" $keys
        sleep 0.4
        settings=$after
        e2e_ini expected.ini "$settings"
        shot=$(e2e_snap)
        blur=$(cut -d, -f6 <<<"$settings")
        E2E_MIN_MARGIN=$((blur ? 14 : 0)) e2e_check "$keys: the screen shows slot 0 = $settings" \
            e2e_check_pattern "$shot" 0 --ini expected.ini
    done
    # The status line: shown after a status command, gone after six ticks.
    sleep 1.7
    e2e_ini expected.ini "$settings"
    plain=$(e2e_expected_block 15 --ini expected.ini)
    e2e_key "$E2E_VIEWER" m
    start=$(e2e_now_ms)
    e2e_ini expected.ini "2${settings:1}"
    plain=$(e2e_expected_block 15 --ini expected.ini)
    strip=$(e2e_under_strip "$plain")
    shown=$(e2e_wait_pixel "$sx" "$sy" "$strip" 2)
    e2e_check "M shows the status strip ($shown ms)" test "$shown" != timeout
    gone=$(e2e_wait_pixel "$sx" "$sy" "$plain" 3)
    total=$(($(e2e_now_ms) - start))
    e2e_check "the status strip goes away after 1.25..1.5 s (seen after $total ms)" \
        test "$gone" != timeout -a "$total" -ge 1200 -a "$total" -le 1900
    e2e_leave_with_escape
    e2e_check "Glintra.ini holds the last settings" grep -q "Default = 2${settings:1}" Glintra.ini
fi
e2e_test_end

e2e_test_begin "F1 opens and closes the shortcut panel; a status command closes it"
e2e_ini Glintra.ini 0,0,0,128,255,0,0,0
if e2e_viewer_start --pattern; then
    before=$(e2e_snap)
    e2e_key "$E2E_VIEWER" F1
    sleep 0.5
    panel=$(e2e_snap)
    e2e_check "F1 draws the panel" test "$(e2e_viewer_hash "$before")" != "$(e2e_viewer_hash "$panel")"
    e2e_crop "$panel" "$E2E_VX" "$E2E_VY" "$E2E_VW" "$E2E_VH" "$E2E_SESSION_DIR/panel.png"
    sleep 1.6
    still=$(e2e_snap)
    e2e_check "the panel stays (no status expiry closes it)" \
        test "$(e2e_viewer_hash "$panel")" = "$(e2e_viewer_hash "$still")"
    e2e_key "$E2E_VIEWER" F1
    sleep 0.5
    closed=$(e2e_snap)
    e2e_check "F1 again shows the frame as before" \
        test "$(e2e_viewer_hash "$before")" = "$(e2e_viewer_hash "$closed")"
    e2e_key "$E2E_VIEWER" F1
    sleep 0.3
    e2e_key "$E2E_VIEWER" d d
    sleep 1.9
    after=$(e2e_snap)
    e2e_check "a status command closed the panel; after its expiry the frame is as before" \
        test "$(e2e_viewer_hash "$before")" = "$(e2e_viewer_hash "$after")"
    # Escape with the panel open leaves at once.
    e2e_key "$E2E_VIEWER" F1
    sleep 0.3
    e2e_leave_with_escape
fi
e2e_test_end

e2e_test_begin "Control+digit saves a preset, the digit restores it, and it survives a restart"
e2e_ini Glintra.ini 0,0,0,128,255,0,0,0
if e2e_viewer_start --pattern; then
    e2e_key "$E2E_VIEWER" l b ctrl+3
    sleep 0.3
    e2e_key "$E2E_VIEWER" l shift+b m
    sleep 0.4
    e2e_ini expected.ini 1,0,0,128,255,0,0,0
    e2e_check "the changes after saving are shown" e2e_check_pattern "$(e2e_snap)" 0 --ini expected.ini
    e2e_key "$E2E_VIEWER" 3
    sleep 0.4
    e2e_ini expected.ini 0,0,0,128,255,0,1,5
    e2e_check "3 restores the saved AMOLED, blue filter 5" \
        e2e_check_pattern "$(e2e_snap)" 0 --ini expected.ini
    e2e_key "$E2E_VIEWER" l
    sleep 0.3
    e2e_leave_with_escape
    e2e_check "Preset3 is in Glintra.ini" grep -q "^Preset3 = 0,0,0,128,255,0,1,5"$'\r'"\$" Glintra.ini
    if e2e_viewer_start --pattern; then
        e2e_ini expected.ini 0,0,0,128,255,0,0,5
        e2e_check "the restart shows the last settings" \
            e2e_check_pattern "$(e2e_snap)" 0 --ini expected.ini
        e2e_key "$E2E_VIEWER" 3
        sleep 0.4
        e2e_ini expected.ini 0,0,0,128,255,0,1,5
        e2e_check "3 restores the preset after the restart" \
            e2e_check_pattern "$(e2e_snap)" 0 --ini expected.ini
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
    sleep 0.4
    xdotool keyup shift ctrl
    e2e_ini expected.ini 0,0,0,128,255,0,0,0
    e2e_check "Control+Shift+'+' stepped the size to 255: full size" \
        e2e_check_pattern "$(e2e_snap)" 0 --ini expected.ini
    xdotool keydown ctrl alt
    e2e_check "holding Control+Alt: blur's green knob at 0" \
        test "$(e2e_wait_pixel "$(knob_x 0)" "$knob_y" "$green" 2)" != timeout
    xdotool keyup alt ctrl
    e2e_check "released: the orange knob again" \
        test "$(e2e_wait_pixel "$(knob_x 128)" "$knob_y" "$orange" 2)" != timeout
    e2e_leave_with_escape
fi
e2e_test_end
