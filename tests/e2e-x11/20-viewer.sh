# 20-viewer.sh - the Linux viewer over each stand-in, across processes: found
# by the [Simulator] keys, laid on the simulator's picture within 0 px after
# moves and resizes, kept above it, showing what the simulator draws while
# the viewer itself covers it.

# Each row: stand-in program | its extra options. With --csd GTK draws the
# title bar inside the X window: the window's own area, which the viewer
# covers, holds the header bar above the picture, so there the checks are
# the placement on the X window and that the picture follows the flips.
viewer_rows=(
    "standin-sim|"
    "standin-wx|"
    "standin-wx|--csd"
)

for row in "${viewer_rows[@]}"; do
    program=${row%%|*} extra=${row#*|}
    exe=$E2EX_STANDIN
    [[ "$program" == standin-wx ]] && exe=$E2EX_STANDIN_WX

    e2e_test_begin "$program $extra: the viewer lies on the picture, follows moves and resizes, and shows flips it covers"
    # shellcheck disable=SC2086
    if e2e_need "$E2EX_GLINTRA" && e2ex_standin_start "$exe" --pattern --pos 200,150 --flip-file "$E2E_WORK/flip" $extra; then
        read -r E2EX_SX E2EX_SY E2EX_SW E2EX_SH <<<"$(e2e_until 10 e2ex_find_pattern 416 416)"
        read -r wx wy ww wh <<<"$(e2e_geometry "$E2EX_SIM")"
        dx=$((E2EX_SX - wx)) dy=$((E2EX_SY - wy))
        # Automatic update on: the viewer captures at every tick.
        e2ex_ini Glintra.ini 0,0,1,128,255,0,0,0
        if [[ -n "$extra" ]]; then
            # The whole X window is the area the viewer lies on.
            read -r E2EX_SX E2EX_SY E2EX_SW E2EX_SH <<<"$(e2e_geometry "$E2EX_SIM")"
            dx=0 dy=0
        fi
        if e2ex_viewer_start; then
            e2e_check_until "the viewer lies exactly on the stand-in's own area" 5 e2ex_over_picture
            if [[ -z "$extra" ]]; then
                e2e_check_until "it shows the core's mapping of the pattern" 5 e2e_shows_pattern 0 --ini Glintra.ini
                : >"$E2E_WORK/flip"
                e2e_check_until "a flip of the covered stand-in shows" 5 \
                    e2e_shows_pattern 0 --ini Glintra.ini --flipped
                rm -f "$E2E_WORK/flip"
                e2e_check_until "and so does the flip back" 5 e2e_shows_pattern 0 --ini Glintra.ini
            else
                before=$(e2e_viewer_hash_now)
                : >"$E2E_WORK/flip"
                e2e_check_until "a flip of the covered stand-in changes the viewer's picture" 5 \
                    e2e_viewer_changed_from "$before"
                rm -f "$E2E_WORK/flip"
                e2e_check_until "and the flip back gives the first picture again" 5 e2e_viewer_is "$before"
            fi
            # Moves, each to a place the viewer has not been.
            for to in "40,30" "700,500" "333,111"; do
                xdotool windowmove "$E2EX_SIM" "${to%,*}" "${to#*,}"
                e2e_until 5 e2ex_moved_from "$E2EX_SIM" "$wx $wy" >/dev/null
                read -r wx wy _ _ <<<"$(e2e_geometry "$E2EX_SIM")"
                E2EX_SX=$((wx + dx)) E2EX_SY=$((wy + dy))
                e2e_check_until "moved to $to: the viewer follows within 0 px" 5 e2ex_over_picture
            done
            if [[ -z "$extra" ]]; then
                # The viewer follows the simulator's position, not its size
                # (as on Windows): it keeps its start-up size at the new
                # origin, after a resize and a move that follows it.
                xdotool windowsize "$E2EX_SIM" 320 280
                e2e_until 5 e2ex_width_is "$E2EX_SIM" 320 >/dev/null
                read -r wx wy _ _ <<<"$(e2e_geometry "$E2EX_SIM")"
                xdotool windowmove "$E2EX_SIM" 150 160
                e2e_until 5 e2ex_moved_from "$E2EX_SIM" "$wx $wy" >/dev/null
                read -r wx wy _ _ <<<"$(e2e_geometry "$E2EX_SIM")"
                E2EX_SX=$wx E2EX_SY=$wy
                e2e_check_until "resized to 320 x 280 and moved: the viewer lies at its origin, at its start-up size" 5 e2ex_over_picture
            fi
            read -r E2E_VX E2E_VY E2E_VW E2E_VH <<<"$(e2e_geometry "$E2E_VIEWER")"
            before=$(e2e_viewer_hash_now)
            # Raised, the stand-in covers the viewer until the viewer
            # restacks itself above it: then the screen shows the viewer's
            # picture of before again.
            xdotool windowraise "$E2EX_SIM"
            if [[ -z "$extra" ]]; then
                # Over the resized stand-in the viewer's frame may change
                # (its marks for the new size): what tells it is above is
                # that the stand-in's own blocks do not show.
                e2e_check_until "the stand-in raised: the viewer is above it again" 5 \
                    e2ex_not e2ex_shows_source_pattern "$E2EX_SX" "$E2EX_SY" 320 280
            else
                e2e_check_until "the stand-in raised: the viewer is above it again" 5 e2e_viewer_is "$before"
            fi
            e2e_leave_with_escape
            e2e_check "Escape left the stand-in running" e2e_alive "$E2EX_SIM_PID"
        fi
    fi
    e2e_test_end
done

e2e_test_begin "another window over the simulator and the viewer: once it goes, the viewer shows the pattern flipped meanwhile"
if e2e_need "$E2EX_GLINTRA" && e2ex_standin_start "$E2EX_STANDIN" --pattern --pos 100,100 --flip-file "$E2E_WORK/flip"; then
    read -r E2EX_SX E2EX_SY E2EX_SW E2EX_SH <<<"$(e2e_until 10 e2ex_find_pattern 416 416)"
    e2ex_ini Glintra.ini 0,0,1,128,255,0,0,0
    if e2ex_viewer_start; then
        viewer_pid=$E2E_PID
        # A window of another class and title on top of both.
        e2e_start "$E2EX_STANDIN" --class other --title "Cover" --size 600x600 --pos 50,50
        cover_pid=$E2E_PID
        e2e_wait_window "Cover" 10 >/dev/null
        E2E_PID=$viewer_pid E2E_WATCH_PID=$viewer_pid
        : >"$E2E_WORK/flip"
        e2e_until 5 e2e_log_has "pattern flipped" "$E2EX_SIM_LOG" >/dev/null
        e2e_expect_end "$cover_pid"
        kill "$cover_pid"
        e2e_check_until "the flipped pattern shows once the cover has gone" 5 \
            e2e_shows_pattern 0 --ini Glintra.ini --flipped
        e2e_leave_with_escape
    fi
fi
e2e_test_end

e2e_test_begin "simulator closed mid-run: black captures, the viewer goes on, Escape saves and exits (as on Windows)"
if e2e_need "$E2EX_GLINTRA" && e2ex_standin_start "$E2EX_STANDIN" --pattern --close-after 3; then
    e2e_expect_end "$E2EX_SIM_PID"
    e2ex_ini Glintra.ini 0,0,1,128,255,0,0,0
    cp Glintra.ini expected.ini
    if e2ex_viewer_start; then
        e2e_check "the stand-in's window goes away" e2e_window_gone "$E2EX_TITLE" 10
        read -r px py <<<"$(e2e_block_point 15 --ini Glintra.ini)"
        black=$(e2e_expected_block 0 --ini Glintra.ini)
        took=$(e2e_wait_pixel "$px" "$py" "$black" 3)
        e2e_check "the white block turns into the core's black (a black capture), in $took ms" test "$took" != timeout
        e2e_check "the viewer still runs" e2e_alive "$E2E_PID"
        e2e_leave_with_escape
        e2e_check "Glintra.ini written, the [Simulator] group kept" cmp Glintra.ini expected.ini
    fi
fi
e2e_test_end

e2e_test_begin "simulator hung mid-run: the viewer answers keys over the last picture, Escape saves (as on Windows)"
if e2e_need "$E2EX_GLINTRA" && e2ex_standin_start "$E2EX_STANDIN" --pattern --hang-after 1; then
    e2ex_ini Glintra.ini 0,0,1,128,255,0,0,0
    if e2ex_viewer_start; then
        e2e_check_until "the stand-in hangs" 5 e2e_log_has "^standin: hanging at [0-9]+ ms" "$E2EX_SIM_LOG"
        e2e_check_until "the viewer shows the pattern" 5 e2e_shows_pattern 0 --ini Glintra.ini
        e2e_key "$E2E_VIEWER" l
        e2ex_ini expected.ini 0,0,1,128,255,0,1,0
        e2e_check_until "L switches to AMOLED over the hung simulator's picture" 5 e2e_shows_pattern 0 --ini expected.ini
        e2e_leave_with_escape
        e2e_check "Glintra.ini written with the AMOLED mode" cmp Glintra.ini expected.ini
    fi
fi
e2e_test_end
