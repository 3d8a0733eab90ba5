# 95-dpi.sh - a scaled screen (144 DPI): the viewer takes the simulator's DPI
# awareness and shows exactly what it shows at 96 DPI.
#
# Wine reads LogPixels when a program starts, but converts rectangles between
# awarenesses with the DPI its desktop started with; so each change of DPI
# restarts the session's Wine server (and with it the desktop). The file ends
# at 96 DPI again.

# e2e_set_dpi N : the screen's DPI, for a fresh Wine server and desktop.
e2e_set_dpi() {
    "$WINE64" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f \
        >/dev/null 2>&1
    "$WINESERVER64" -k 2>/dev/null
    timeout 10 "$WINESERVER64" -w 2>/dev/null
    e2e_start_wineserver
}

E2E_DPI_TITLE="Scaled sim"
E2E_DPI_INI=0,0,0,128,255,0,0,0  # full size, so every overlay pixel is known

# e2e_dpi_run [STAND-IN OPTIONS] : starts the viewer over a 300x260 stand-in at
# (124,113), takes the viewer's client area after start-up, with the shortcut
# panel (F1) and with a status line (L), and leaves. Sets E2E_DPI_HASHES to
# the three hashes; the checks of the placement are left to the caller,
# which runs while the viewer is still up (E2E_DPI_CHECKS).
e2e_dpi_run() {
    E2E_DPI_HASHES=""
    e2e_ini Glintra.ini "$E2E_DPI_INI"
    e2e_viewer_start --pattern --title "$E2E_DPI_TITLE" --pos 120,90 --size 300x260 "$@" || return 1
    [[ -n "${E2E_DPI_CHECKS:-}" ]] && "$E2E_DPI_CHECKS"
    local start panel status
    start=$(e2e_viewer_hash_now)
    e2e_key "$E2E_VIEWER" F1
    panel=$(e2e_until 5 e2e_viewer_changed_from "$start")
    # The status line closes the panel and stays for at least 1.25 s.
    e2e_key "$E2E_VIEWER" l
    status=$(e2e_until 5 e2e_viewer_changed_from "$panel")
    e2e_leave_with_escape
    E2E_DPI_HASHES="$start $panel $status"
}

# e2e_dpi_placement_checks : the viewer lies on the stand-in's client area in
# Win32 terms and on the screen, with the same awareness, showing its picture.
e2e_dpi_placement_checks() {
    e2e_dpi_lies_on_simulator
    e2e_check_until "its picture is the core's mapping of the simulator's" 5 \
        e2e_shows_pattern 0 --ini Glintra.ini
}

# e2e_dpi_lies_on_simulator : the placement and awareness checks alone.
e2e_dpi_lies_on_simulator() {
    local sim_line viewer_line sim_x
    sim_line=$(e2e_run "$E2E_PROBE" find "$E2E_DPI_TITLE")
    viewer_line=$(e2e_run "$E2E_PROBE" find "$E2E_VIEWER_TITLE")
    field() { tr ' ' '\n' <<<"$1" | sed -n "s/^$2=//p" | head -n1; }
    e2e_check_eq "the viewer's DPI awareness is the simulator's" "$(field "$sim_line" dpi)" \
        "$(field "$viewer_line" dpi)"
    e2e_check_eq "the simulator's awareness is the one asked for" "$E2E_DPI_WANT" \
        "$(field "$sim_line" dpi)"
    e2e_check_eq "viewer client area = simulator client area (x,y,w,h)" \
        "$(field "$sim_line" client)" "$(field "$viewer_line" client)"
    sim_x=$(xdotool search --onlyvisible --name "^${E2E_DPI_TITLE}\$" | head -n1)
    e2e_check_eq "on the screen the viewer covers the simulator's client area exactly" \
        "$(e2e_geometry "$sim_x")" "$E2E_VX $E2E_VY $E2E_VW $E2E_VH"
    e2e_check_eq "the viewer's canvas is the simulator's client size" "300 260" "$E2E_VW $E2E_VH"
}

# e2e_dpi_separate_processes [STAND-IN OPTIONS] : glintra.exe itself over
# standin-sim.exe, as on a user's machine. Wine converts rectangles between
# awarenesses only across processes, so this is where a viewer that kept its
# own awareness would miss the simulator. (Wine paints nothing across
# processes, so only the placement is checked here.)
e2e_dpi_separate_processes() {
    e2e_need "$E2E_GLINTRA" "$E2E_STANDIN" || return 1
    e2e_ini Glintra.ini "$E2E_DPI_INI"
    e2e_start "$E2E_STANDIN" --pattern --title "$E2E_DPI_TITLE" --pos 120,90 --size 300x260 "$@"
    local sim_pid=$E2E_PID
    e2e_wait_window "$E2E_DPI_TITLE" 30 >/dev/null || {
        e2e_fail "the stand-in did not show"
        return 1
    }
    e2e_start "$E2E_GLINTRA"
    if e2e_viewer_wait; then
        e2e_dpi_lies_on_simulator
        e2e_leave_with_escape
    fi
    e2e_expect_end "$sim_pid"
    kill "$sim_pid" 2>/dev/null
    e2e_window_gone "$E2E_DPI_TITLE" 10
}

e2e_test_begin "96 DPI: the reference pictures of the overlay, the panel and the status line"
E2E_DPI_WANT=0 E2E_DPI_CHECKS=e2e_dpi_placement_checks e2e_dpi_run
E2E_DPI_REFERENCE=$E2E_DPI_HASHES
e2e_check "three pictures taken" test "$(wc -w <<<"$E2E_DPI_REFERENCE")" = 3
e2e_test_end

e2e_set_dpi 144
# One row per stand-in: its options and the awareness it must have.
for row in "DPI-unaware|0|" "per-monitor DPI-aware|2|--dpi-aware"; do
    IFS='|' read -r kind want option <<<"$row"
    e2e_test_begin "144 DPI, $kind simulator: the viewer lies on it with its awareness, pixels as at 96 DPI"
    # shellcheck disable=SC2086
    if E2E_DPI_WANT=$want E2E_DPI_CHECKS=e2e_dpi_placement_checks e2e_dpi_run $option; then
        read -r ref_start ref_panel ref_status <<<"$E2E_DPI_REFERENCE"
        read -r start panel status <<<"$E2E_DPI_HASHES"
        e2e_check_eq "after start-up (picture, bar, cross) as at 96 DPI" "$ref_start" "$start"
        e2e_check_eq "the shortcut panel as at 96 DPI" "$ref_panel" "$panel"
        e2e_check_eq "the status line as at 96 DPI" "$ref_status" "$status"
    fi
    e2e_note "glintra.exe and the stand-in as two programs"
    # shellcheck disable=SC2086
    E2E_DPI_WANT=$want e2e_dpi_separate_processes $option
    e2e_test_end
done
e2e_set_dpi 96
