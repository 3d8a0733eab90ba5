# 20-no-simulator.sh - start-up without a simulator: the message box and nothing else.

# e2e_no_simulator_case : glintra.exe with no matching window; checks the box,
# that no viewer exists, OK ends it with 0 and the work folder is untouched.
e2e_no_simulator_case() {
    e2e_need "$E2E_GLINTRA" "$E2E_PROBE" || return
    local before
    before=$(e2e_folder_state)
    e2e_start "$E2E_GLINTRA"
    local pid=$E2E_PID box
    box=$(e2e_wait_window "$E2E_BOX_TITLE" 30) || {
        e2e_fail "no message box titled \"$E2E_BOX_TITLE\" ($(e2e_alive "$pid" && echo "glintra.exe still runs" || echo "glintra.exe has ended"))"
        e2e_run "$E2E_PROBE" list | sed 's/^/         /'
        return
    }
    local controls
    controls=$(e2e_run "$E2E_PROBE" dialog "$E2E_BOX_TITLE")
    e2e_check "the box says \"$E2E_BOX_TEXT\"" grep -q "class=Static text=$E2E_BOX_TEXT\$" <<<"$controls"
    e2e_check "the box has one button, OK" test "$(grep -c 'class=Button' <<<"$controls")" = 1
    e2e_check "its button is OK (id 1)" grep -q "child id=1 class=Button text=OK" <<<"$controls"
    local windows
    windows=$(e2e_run "$E2E_PROBE" list)
    e2e_check "the window list holds the box" grep -qF "title=$E2E_BOX_TITLE" <<<"$windows"
    e2e_check "and no viewer window" bash -c '! grep -qF "title=$1" <<<"$2"' _ "$E2E_VIEWER_TITLE" "$windows"
    e2e_key "$box" Return
    e2e_wait_exit "$pid" 15
    e2e_check_eq "after OK, exit code 0" 0 "$E2E_RC"
    e2e_check "the message box is gone" e2e_window_gone "$E2E_BOX_TITLE" 5
    e2e_check "nothing in the work folder was created, changed or removed" \
        test "$before" = "$(e2e_folder_state)"
}

e2e_test_begin "no simulator: message box, OK, exit 0, no Glintra.ini written"
e2e_no_simulator_case
e2e_check "no Glintra.ini" test ! -e Glintra.ini
e2e_test_end

e2e_test_begin "no simulator with a Glintra.ini present: the file stays as it was"
printf '[Light]\r\nDefault = 1,0,1,7,255,0,1,2\r\n' >Glintra.ini
touch -d '2020-01-01 00:00:00' Glintra.ini
e2e_no_simulator_case
e2e_check "Glintra.ini unchanged" test "$(md5sum <Glintra.ini)" = "$(printf '[Light]\r\nDefault = 1,0,1,7,255,0,1,2\r\n' | md5sum)"
e2e_test_end

# Class names differing only in letter case cannot be told apart here: window
# class names are atoms, shared by the whole session without regard to case,
# so the second spelling reads back as the first. The unit tests of the
# search hold that rule.
# e2e_wait_near_misses SECONDS : waits until the untitled stand-in and the two
# of other classes are shown.
e2e_wait_near_misses() {
    local deadline=$((SECONDS + $1)) windows
    while ((SECONDS < deadline)); do
        windows=$(e2e_run "$E2E_PROBE" list)
        if grep -q '^hwnd=[^ ]* class=wxWindowNR visible=1 .* title=$' <<<"$windows" &&
            grep -qF 'title=Longer class' <<<"$windows" && grep -qF 'title=Shorter class' <<<"$windows"; then
            return 0
        fi
        sleep 0.2
    done
    return 1
}

e2e_test_begin "near misses are no simulator: an empty title, a class name longer or shorter"
if e2e_need "$E2E_STANDIN"; then
    e2e_start "$E2E_STANDIN" --title ""
    e2e_start "$E2E_STANDIN" --class wxWindowNRx --title "Longer class"
    e2e_start "$E2E_STANDIN" --class wxWindow --title "Shorter class"
    # All three must be up before the viewer looks, or it may look too early.
    e2e_check "the three near misses are shown" e2e_wait_near_misses 30
    e2e_no_simulator_case
fi
e2e_test_end
