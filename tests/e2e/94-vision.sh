# 94-vision.sh - V / Shift+V choose a colour vision, Alt with '+'/'-' or the slider sets
# its severity; the bar marks it, the panel lists it, Glintra.ini keeps it beside the slots.

# e2e_vision_ini FILE DEFAULT VISION : a preset file with slot 0 DEFAULT and, unless
# VISION is empty, the line "Vision = VISION".
e2e_vision_ini() {
    e2e_ini "$1" "$2"
    [[ -n "$3" ]] && printf 'Vision = %s\r\n' "$3" >>"$1"
    return 0
}

# e2e_darkest FILE X Y W H : the darkest grey level (0..255) in a rectangle of a screenshot.
e2e_darkest() {
    convert "$1" -crop "${4}x${5}+${2}+${3}" +repage -colorspace gray -format '%[fx:int(255*minima)]' info: 2>/dev/null
}

e2e_test_begin "V, Shift+V and Alt with '-' show the pattern through the chosen eyes; the bar marks it"
e2e_vision_ini Glintra.ini 0,0,0,128,255,0,1,0 ""
if e2e_viewer_start --pattern; then
    bar=$((E2E_VY + E2E_VH - 50))
    mark_dark() { e2e_darkest "$1" $((E2E_VX + 50)) $((bar + 26)) 20 22; }
    e2e_check "no vision mark at first" test "$(mark_dark "$(e2e_snap)")" -ge 200
    # Each row: keys, then the vision afterwards.
    rows=("v|protan,100" "v|deutan,100" "v|tritan,100" "v|mono,100" "shift+v|tritan,100"
        "shift+v|deutan,100")
    for row in "${rows[@]}"; do
        e2e_key "$E2E_VIEWER" "${row%%|*}"
        sleep 0.4
        e2e_vision_ini expected.ini 0,0,0,128,255,0,1,0 "${row#*|}"
        shot=$(e2e_snap)
        e2e_check "${row%%|*}: the screen shows the AMOLED pattern as ${row#*|} sees it" \
            e2e_check_pattern "$shot" 0 --ini expected.ini
    done
    e2e_check "the bar carries the vision's mark" test "$(mark_dark "$shot")" -lt 100
    # The status line lasts six timer ticks from the last key, which the
    # pattern checks above can outlast on a busy machine: step on and back
    # (tritan, then deutan again) and look for the strip at once.
    read -r sx sy <<<"$(e2e_status_point)"
    e2e_key "$E2E_VIEWER" v shift+v
    e2e_check "the status strip names it" \
        test "$(e2e_wait_pixel "$sx" "$sy" "$(e2e_under_strip "$(e2e_expected_block 15 --ini expected.ini)")" 3)" != timeout

    knob_y=$((bar + 24))
    knob_x() { echo $((E2E_VX + 75 + (E2E_VW - 100) * $1 / 256 + 5)); }
    purple=0xC850A0 orange=0x426BD3
    timeout 5 xdotool windowfocus --sync "$E2E_VIEWER"
    xdotool keydown alt
    e2e_check "holding Alt: the severity's purple knob at 100 %" \
        test "$(e2e_wait_pixel "$(knob_x 255)" "$knob_y" "$purple" 2)" != timeout
    xdotool key --delay 80 KP_Subtract KP_Subtract KP_Subtract
    e2e_check "Alt with '-' three times: the knob at 70 %" \
        test "$(e2e_wait_pixel "$(knob_x $((70 * 255 / 100)))" "$knob_y" "$purple" 2)" != timeout
    xdotool keyup alt
    e2e_check "released: the orange knob again" \
        test "$(e2e_wait_pixel "$(knob_x 128)" "$knob_y" "$orange" 2)" != timeout
    e2e_vision_ini expected.ini 0,0,0,128,255,0,1,0 deutan,70
    e2e_check "the picture is seen at 70 %" e2e_check_pattern "$(e2e_snap)" 0 --ini expected.ini
    # No menu mode after a press and release of Alt alone: the next key reaches
    # the viewer as ever.
    e2e_key "$E2E_VIEWER" alt
    sleep 0.3
    e2e_key "$E2E_VIEWER" d
    sleep 0.4
    e2e_vision_ini expected.ini 0,1,0,128,255,0,1,0 deutan,70
    e2e_check "D right after Alt turns the filters off (vision stays)" \
        e2e_check_pattern "$(e2e_snap)" 0 --ini expected.ini

    # The slider with Alt held: a click at 128 of 255 sets 50 %.
    x=$((E2E_VX + 75 + 128 * (E2E_VW - 90) / 256))
    e2e_click "$x" $((bar + 25)) alt
    sleep 0.4
    e2e_vision_ini expected.ini 0,1,0,128,255,0,1,0 deutan,50
    e2e_check "Alt+click on the slider: 50 %, intensity untouched" \
        e2e_check_pattern "$(e2e_snap)" 0 --ini expected.ini
    # Saving and loading a preset neither stores nor changes the vision.
    e2e_key "$E2E_VIEWER" ctrl+1 v 1
    sleep 0.4
    e2e_vision_ini expected.ini 0,1,0,128,255,0,1,0 tritan,50
    e2e_check "ctrl+1, V, 1: the preset came back, the vision stayed tritan" \
        e2e_check_pattern "$(e2e_snap)" 0 --ini expected.ini
    e2e_leave_with_escape
    e2e_check "Glintra.ini keeps the vision in its own key" grep -q "^Vision = tritan,50"$'\r'"\$" Glintra.ini
    e2e_check "the preset lines keep their eight numbers" \
        test "$(grep -Ec '^(Default|Preset[1-9]) = [0-9]+(,[0-9]+){7}'$'\r''$' Glintra.ini)" = 10
    e2e_check "Preset1 holds the settings, not the vision" grep -q "^Preset1 = 0,1,0,128,255,0,1,0"$'\r' Glintra.ini
fi
e2e_test_end

e2e_test_begin "a Vision key is read at start-up; a file without one reads and stays as before"
e2e_vision_ini Glintra.ini 0,0,0,128,255,0,0,0 "mono,64"
if e2e_viewer_start --pattern; then
    e2e_check "the pattern starts as mono at 64 % sees it" \
        e2e_check_pattern "$(e2e_snap)" 0 --ini Glintra.ini
    e2e_leave_with_escape
    e2e_check "the key is written back unchanged" grep -q "^Vision = mono,64"$'\r'"\$" Glintra.ini
fi
e2e_first_run_ini Glintra.ini
cp Glintra.ini first-run.ini
if e2e_viewer_start --pattern; then
    e2e_check "without the key: no vision" e2e_check_pattern "$(e2e_snap)" 0 --ini first-run.ini
    e2e_leave_with_escape
    e2e_check "the first-run file comes back byte for byte" cmp -s Glintra.ini first-run.ini
fi
e2e_test_end

e2e_test_begin "the F1 panel lists V and Alt on the slider, laid out like the other lines"
e2e_ini Glintra.ini 0,0,0,128,255,0,0,0
# A tall canvas, so that the panel has room for every line: 500 x 1000 from the screen's top.
if e2e_viewer_start --pattern --size 500x1000 --pos 100,0; then
    e2e_key "$E2E_VIEWER" F1
    sleep 0.6
    panel=$(e2e_snap)
    # Group 7 at 760, 786, 812 and 838 (slot 2 lines, 26 apart), the last two
    # the colour vision's.
    for y in 760 786 812 838; do
        e2e_check "a line of text at y $y" \
            test "$(e2e_darkest "$panel" $((E2E_VX + 60)) $((E2E_VY + y)) $((E2E_VW - 120)) 20)" -lt 100
    done
    e2e_crop "$panel" "$E2E_VX" "$E2E_VY" "$E2E_VW" "$E2E_VH" "$E2E_SESSION_DIR/panel-vision.png"
    e2e_leave_with_escape
fi
e2e_test_end
