# 10-standins.sh - the stand-in simulators themselves: what the viewer's tests stand on.

# Each row: program, extra options, where its picture lies inside its X
# window ("0 0": the whole window; "header": below a GTK header bar, found
# on the screen).
standin_rows=(
    "standin-sim|"
    "standin-wx|"
    "standin-wx|--csd"
)

for row in "${standin_rows[@]}"; do
    program=${row%%|*} extra=${row#*|}
    exe=$E2EX_STANDIN
    [[ "$program" == standin-wx ]] && exe=$E2EX_STANDIN_WX

    e2e_test_begin "$program $extra: its window has the class and title asked for and shows the pattern, flipped on command"
    # shellcheck disable=SC2086
    if e2ex_standin_start "$exe" --pattern --size 416x416 --pos 120,90 --flip-file "$E2E_WORK/flip" $extra; then
        read -r _ cls <<<"$(e2ex_class_of "$E2EX_SIM")"
        e2e_check_eq "WM_CLASS's class" "$E2EX_CLASS" "$cls"
        e2e_check_eq "_NET_WM_NAME" "$E2EX_TITLE" "$(e2ex_title_of "$E2EX_SIM")"
        read -r E2EX_SX E2EX_SY _ _ <<<"$(e2e_until 10 e2ex_find_pattern 416 416)"
        e2e_check "the red block shows where the pattern lies ($E2EX_SX,$E2EX_SY)" test -n "$E2EX_SY"
        read -r wx wy _ _ <<<"$(e2e_geometry "$E2EX_SIM")"
        if [[ -z "$extra" ]]; then
            e2e_check_eq "the picture fills the X window" "$wx $wy" "$E2EX_SX $E2EX_SY"
        else
            e2e_check "with a header bar the picture lies lower in the X window ($wx,$wy; picture at $E2EX_SX,$E2EX_SY)" \
                test "$E2EX_SY" -gt $((wy + 20))
        fi
        e2e_check_until "every block shows the stand-in's colour exactly" 10 \
            e2ex_shows_source_pattern "$E2EX_SX" "$E2EX_SY" 416 416
        : >"$E2E_WORK/flip"
        e2e_check_until "the flip file flips the pattern" 5 \
            e2ex_shows_source_pattern "$E2EX_SX" "$E2EX_SY" 416 416 --flipped
        e2e_check_until "and the stand-in logs it" 5 e2e_log_has "^standin: pattern flipped at [0-9]+ ms" "$E2EX_SIM_LOG"
        rm -f "$E2E_WORK/flip"
        e2e_check_until "its removal flips it back" 5 \
            e2ex_shows_source_pattern "$E2EX_SX" "$E2EX_SY" 416 416
        e2e_check_until "and the stand-in logs that" 5 e2e_log_has "^standin: pattern back at [0-9]+ ms" "$E2EX_SIM_LOG"
        if [[ -z "$extra" ]]; then
            xdotool windowsize "$E2EX_SIM" 320 240
            read -r E2EX_SX E2EX_SY _ _ <<<"$(e2e_until 10 e2ex_find_pattern 320 240)"
            e2e_check "resized to 320 x 240, it draws the pattern at the new size" test -n "$E2EX_SY"
            [[ -n "$E2EX_SY" ]] && e2e_check_until "every block in its colour at the new size" 10 \
                e2ex_shows_source_pattern "$E2EX_SX" "$E2EX_SY" 320 240
        fi
    fi
    e2e_test_end

    e2e_test_begin "$program $extra: --close-after closes the window and ends the program with exit code 0"
    # shellcheck disable=SC2086
    if e2ex_standin_start "$exe" --pattern --close-after 1 $extra; then
        e2e_wait_exit "$E2EX_SIM_PID" 10
        e2e_check_eq "exit code" 0 "$E2E_RC"
        e2e_check "its window is gone" e2e_window_gone "$E2EX_TITLE" 5
        e2e_check "it logged the close" e2e_log_has "^standin: window closed at [0-9]+ ms" "$E2EX_SIM_LOG"
    fi
    e2e_test_end
done

e2e_test_begin "the stand-ins refuse bad options and a window they cannot open, each in one line"
# Each row: program|options|exit code|what the one line on standard error says.
refusals=(
    "standin-sim|--size 0x10|2|standin-sim: --size wants WIDTHxHEIGHT, both above 0, e.g. 416x416"
    "standin-sim|--size 9000x10|2|standin-sim: --size wants at most 8192x8192 on X11"
    "standin-sim|--title|2|standin-sim: --title needs a value"
    "standin-sim|--dpi-aware|2|standin-sim: --dpi-aware is for the Windows stand-in only"
    "standin-sim|--bogus|2|standin-sim: unknown option --bogus"
    "standin-sim|--parent-window 0x7fffff00|1|standin-sim: could not open the stand-in simulator: xcb_create_window failed: BadWindow (error 3)"
    "standin-wx|--pos 1|2|standin-wx: --pos wants X,Y, e.g. 100,100"
    "standin-wx|--parent-window 0x1234|2|standin-wx: --dpi-aware and --parent-window are for the Windows stand-in only"
)
for row in "${refusals[@]}"; do
    IFS='|' read -r program options code line <<<"$row"
    exe=$E2EX_STANDIN
    [[ "$program" == standin-wx ]] && exe=$E2EX_STANDIN_WX
    e2e_need "$exe" || continue
    # shellcheck disable=SC2086
    err=$(timeout 20 "$exe" $options 2>&1 >/dev/null)
    rc=$?
    e2e_check_eq "$program $options: exit code" "$code" "$rc"
    e2e_check_eq "$program $options: its line" "$line" "$err"
done
err=$(DISPLAY=:nowhere timeout 20 "$E2EX_STANDIN" 2>&1 >/dev/null)
e2e_check_eq "standin-sim without a display says so" \
    'standin-sim: could not open the stand-in simulator: cannot connect to the X display ":nowhere"' "$err"
e2e_test_end
