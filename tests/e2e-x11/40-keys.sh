# 40-keys.sh - the shortcut table the Windows suite runs (tests/e2e/shortcut-cases.txt),
# on the Linux viewer over the XCB stand-in; Glintra.ini byte for byte as the Windows build writes it.

e2e_test_begin "the shared shortcut table changes the picture as the core maps it; Glintra.ini as on Windows"
e2e_shortcut_cases
if e2e_need "$E2EX_GLINTRA" && e2ex_standin_start "$E2EX_STANDIN" --pattern --pos 100,100; then
    e2ex_ini Glintra.ini "$E2E_SHORTCUT_START"
    if e2ex_viewer_start; then
        read -r sx sy <<<"$(e2e_status_point)"
        e2e_check_eq "no status line at start" "$(e2e_expected_block 15 --ini Glintra.ini)" "$(e2e_screen_pixel "$sx" "$sy")"
        e2e_check_shortcut_cases "$sx" "$sy"
        e2e_key "$E2E_VIEWER" ctrl+4
        e2e_leave_with_escape
        # The Windows build's file for the same run (the form tests/e2e checks
        # it writes), with the [Simulator] group where it stood.
        {
            printf '\xEF\xBB\xBF\r\n[Light]\r\nDefault = %s\r\n' "$E2E_SHORTCUT_SETTINGS"
            for n in 1 2 3 4 5 6 7 8 9; do
                if ((n == 4)); then printf 'Preset4 = %s\r\n' "$E2E_SHORTCUT_SETTINGS"; else printf 'Preset%d = 0,0,0,0,0,0,0,0\r\n' "$n"; fi
            done
            e2ex_simulator_group "$E2EX_CLASS" "$E2EX_TITLE"
        } >expected.ini
        e2e_check "Glintra.ini is byte for byte the Windows build's file" cmp Glintra.ini expected.ini
    fi
fi
e2e_test_end
