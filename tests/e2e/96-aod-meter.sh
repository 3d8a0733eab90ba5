# 96-aod-meter.sh - O turns the always-on meter on and off (a line above the bar, red
# once a rule breaks; the verdict in the status line on stopping); Shift+O shows the
# heat map of the captures in place of the picture.

# The meter's strip lies just above the bar, 20 pixels high; with it the status
# strip moves up by as much.
e2e_meter_point() { echo "$((E2E_VX + 2)) $((E2E_VY + E2E_VH - 60))"; }
e2e_status_above_meter_point() { echo "$((E2E_VX + E2E_VW - 8)) $((E2E_VY + E2E_VH - 73))"; }

# e2e_red_text SHOT : the meter's strip on a screenshot holds red text (a pixel
# with red above 200, green and blue below 120).
e2e_red_text() {
    convert "$1" -crop "$((E2E_VW - 20))x16+$((E2E_VX + 10))+$((E2E_VY + E2E_VH - 68))" +repage \
        -depth 8 txt:- 2>/dev/null |
        awk -F'[(),]' 'NR > 1 && $3 + 0 > 200 && $4 + 0 < 120 && $5 + 0 < 120 {found = 1} END {exit !found}'
}
e2e_red_text_now() {
    local shot
    shot=$(e2e_snap) || return 1
    e2e_red_text "$shot"
}

# e2e_block_centre I : the screen point "X Y" of pattern block I's centre.
e2e_block_centre() {
    echo "$((E2E_VX + (($1 % 4) * 2 + 1) * E2E_VW / 8)) $((E2E_VY + (($1 / 4) * 2 + 1) * E2E_VH / 8))"
}

# e2e_status_alone STRIP PLAIN : on a fresh screenshot the status strip lies in
# its usual place (its upper part, 80 rows above the client's bottom, is
# STRIP) with no meter strip under it (so nothing 100 rows up, which is PLAIN).
e2e_status_alone() {
    local shot got
    shot=$(e2e_snap) || return 1
    got="$(e2e_pixel "$shot" $((E2E_VX + 2)) $((E2E_VY + E2E_VH - 80))) $(e2e_pixel "$shot" $((E2E_VX + 2)) $((E2E_VY + E2E_VH - 100)))"
    [[ "$got" == "$(printf '0x%06X 0x%06X' $(($1)) $(($2)))" ]] || { echo "  saw $got"; return 1; }
}

# e2e_no_strip PLAIN : no strip above the bar, 60 rows above the client's bottom.
e2e_no_strip() {
    local got
    got=$(e2e_screen_pixel $((E2E_VX + 2)) $((E2E_VY + E2E_VH - 60)))
    [[ "$got" == "$(printf '0x%06X' $(($1)))" ]] || { echo "  saw $got"; return 1; }
}

# The heat map's colour of a pixel lit all the time (viridis' last entry,
# 253 231 37), as 0xBBGGRR; black for one never lit.
HEAT_ALWAYS=0x25E7FD

e2e_test_begin "O: the always-on meter's line above the bar, red for a face that lights nearly every pixel; Shift+O its heat map"
e2e_ini Glintra.ini 0,0,0,128,255,0,1,0
if e2e_viewer_start --pattern; then
    read -r mx my <<<"$(e2e_meter_point)"
    block12=$(e2e_expected_block 12 --ini Glintra.ini)
    e2e_check_eq "no meter strip before O" "$(printf '0x%06X' $((block12)))" "$(e2e_screen_pixel "$mx" "$my")"
    e2e_key "$E2E_VIEWER" o
    e2e_check "O: the meter's strip above the bar" \
        test "$(e2e_wait_pixel "$mx" "$my" "$(e2e_under_strip "$block12")" 3)" != timeout
    read -r sx sy <<<"$(e2e_status_above_meter_point)"
    e2e_check "the status line ('Always-on meter on') sits above it" \
        test "$(e2e_wait_pixel "$sx" "$sy" "$(e2e_under_strip "$(e2e_expected_block 15 --ini Glintra.ini)")" 2)" != timeout
    e2e_check_until "the line is red: 15 of the 16 blocks are lit, above the 10 % limit" 3 \
        e2e_red_text_now
    # Shift+O: the heat map of the captures since O, over the picture pixel
    # for pixel; each lit block was lit all the time, the black one never.
    e2e_key "$E2E_VIEWER" shift+o
    read -r bx by <<<"$(e2e_block_centre 5)"
    e2e_check "Shift+O: a lit block in the heat map's colour of 'lit all the time'" \
        test "$(e2e_wait_pixel "$bx" "$by" "$HEAT_ALWAYS" 3)" != timeout
    shot=$(e2e_snap)
    read -r zx zy <<<"$(e2e_block_centre 0)"
    read -r wx wy <<<"$(e2e_block_centre 10)"
    e2e_check_eq "the black block never lit, another lit one all the time" "0x000000 $HEAT_ALWAYS" \
        "$(e2e_pixel "$shot" "$zx" "$zy") $(e2e_pixel "$shot" "$wx" "$wy")"
    e2e_key "$E2E_VIEWER" shift+o
    e2e_check_until "Shift+O again: the picture again" 3 e2e_shows_pattern 0 --ini Glintra.ini
    # With the heat map shown, O stops the meter: the verdict's status line
    # comes in its usual place, with no meter strip under it; the heat map
    # goes with the meter, and the strip is gone once the status line is.
    e2e_key "$E2E_VIEWER" shift+o
    e2e_until 3 test "$(e2e_screen_pixel "$bx" "$by")" = "$(printf '0x%06X' $((HEAT_ALWAYS)))"
    e2e_key "$E2E_VIEWER" o
    e2e_check_until "O again: the verdict's status line alone above the bar" 3 \
        e2e_status_alone "$(e2e_under_strip "$block12")" "$block12"
    e2e_check_until "the heat map went with the meter" 3 e2e_shows_pattern 0 --ini Glintra.ini
    e2e_check_until "no strip once the status line has gone" 4 e2e_no_strip "$block12"
    e2e_check "the viewer runs on" e2e_alive "$E2E_PID"
    e2e_leave_with_escape
    e2e_check "the meter turned auto update on; nothing of the meter is saved" \
        grep -q "^Default = 0,0,1,128,255,0,1,0"$'\r'"\$" Glintra.ini
    e2e_check "Glintra.ini holds no line of the meter" test "$(grep -ci 'always\|meter' Glintra.ini)" = 0
fi
e2e_test_end

e2e_test_begin "Shift+O without the meter says how to start it and changes nothing"
e2e_ini Glintra.ini 0,0,0,128,255,0,1,0
if e2e_viewer_start --pattern; then
    read -r sx sy <<<"$(e2e_status_point)"
    read -r mx my <<<"$(e2e_meter_point)"
    e2e_key "$E2E_VIEWER" shift+o
    e2e_check "a status line" \
        test "$(e2e_wait_pixel "$sx" "$sy" "$(e2e_under_strip "$(e2e_expected_block 15 --ini Glintra.ini)")" 2)" != timeout
    e2e_check "the picture stays" e2e_shows_pattern 0 --ini Glintra.ini
    e2e_check_until "no meter strip once the status line has gone" 4 \
        e2e_no_strip "$(e2e_expected_block 12 --ini Glintra.ini)"
    e2e_leave_with_escape
    e2e_check "auto update stays off" grep -q "^Default = 0,0,0,128,255,0,1,0"$'\r'"\$" Glintra.ini
fi
e2e_test_end
