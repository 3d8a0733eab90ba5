# 50-clipboard.sh - Ctrl+C owns the CLIPBOARD selection and serves the
# picture the Windows copy holds, as image/png and image/bmp (read with xclip).

# e2ex_clip_blocks FILE INI : the copied picture FILE (PNG or BMP) is the
# viewer's size and shows each pattern block's centre in the core's colour
# for the settings in INI (the points tests/e2e/90-clipboard.sh reads).
e2ex_clip_blocks() {
    local file=$1 ini=$2 size points=() wants=() i got bad=0
    size=$(identify -format '%wx%h' "$file" 2>/dev/null)
    [[ "$size" == "${E2E_VW}x${E2E_VH}" ]] || { echo "  the copy is '$size', not ${E2E_VW}x${E2E_VH}"; return 1; }
    for i in $(seq 0 15); do
        points+=("$(((i % 4 * 2 + 1) * E2E_VW / 8)) $(((i / 4 * 2 + 1) * E2E_VH / 8))")
        wants+=("$(e2e_expected_block "$i" --ini "$ini")")
    done
    mapfile -t got < <(e2e_pixels "$file" "${points[@]}")
    for i in "${!wants[@]}"; do
        [[ "${got[$i]:-none}" == "${wants[$i]}" ]] && continue
        echo "  block $i: the core maps it to ${wants[$i]}, the copy holds ${got[$i]:-nothing}"
        bad=1
    done
    return $bad
}

# e2ex_clip_targets_have TYPE : the clipboard's owner offers TYPE.
e2ex_clip_targets_have() {
    local targets
    targets=$(timeout 5 xclip -selection clipboard -t TARGETS -o 2>&1)
    grep -qx "$1" <<<"$targets" || { echo "  the clipboard offers: $(tr '\n' ' ' <<<"$targets")"; return 1; }
}

e2e_test_begin "Ctrl+C: the clipboard serves the picture as image/png and image/bmp, with the core's colours"
if e2e_need "$E2EX_GLINTRA" && e2ex_standin_start "$E2EX_STANDIN" --pattern; then
    e2ex_ini Glintra.ini 0,0,0,128,255,0,1,0
    if e2ex_viewer_start; then
        e2e_key "$E2E_VIEWER" ctrl+c
        e2e_check_until "the viewer owns the clipboard and offers image/png" 5 e2ex_clip_targets_have image/png
        e2e_check "and image/bmp" e2ex_clip_targets_have image/bmp
        timeout 10 xclip -selection clipboard -t image/png -o >copy.png
        e2e_check "the PNG is a PNG" test "$(head -c 8 copy.png | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a
        e2e_check "the PNG holds the shown picture" e2ex_clip_blocks copy.png Glintra.ini
        timeout 10 xclip -selection clipboard -t image/bmp -o >copy.bmp
        e2e_check "the BMP begins with BM" test "$(head -c 2 copy.bmp)" = BM
        e2e_check "the BMP holds the same picture" e2ex_clip_blocks copy.bmp Glintra.ini
        e2e_leave_with_escape
    fi
fi
e2e_test_end
