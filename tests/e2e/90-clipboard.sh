# 90-clipboard.sh - Ctrl+C puts the filtered picture on the clipboard as CF_DIB.

# e2e_check_clip_blocks W H INI : the clipboard's picture, W x H, shows each
# pattern block's centre in the core's colour for the settings in INI.
e2e_check_clip_blocks() {
    local w=$1 h=$2 ini=$3 args=() wants=() i x y bad=0
    for i in $(seq 0 15); do
        # Block centres of the full-size pattern, scaled to the clipboard's size.
        x=$(((i % 4 * 2 + 1) * E2E_VW / 8 * w / E2E_VW))
        y=$(((i / 4 * 2 + 1) * E2E_VH / 8 * h / E2E_VH))
        args+=(--pixel "$x" "$y")
        wants+=("$(e2e_expected_block "$i" --ini "$ini")")
    done
    local got
    mapfile -t got < <(e2e_run "$E2E_CLIPCHECK" "${args[@]}" | awk '$1 == "pixel" {print $4}')
    for i in "${!wants[@]}"; do
        if [[ "${got[$i]:-none}" != "${wants[$i]}" ]]; then
            echo "  clipboard block $i: core maps to ${wants[$i]}, clipboard holds ${got[$i]:-nothing}"
            bad=1
        fi
    done
    return $bad
}

# e2e_clip_header PATTERN : prints the clipboard's DIB header line when it
# matches the extended regular expression; fails otherwise.
e2e_clip_header() {
    local header
    header=$(e2e_run "$E2E_CLIPCHECK" | head -n1)
    grep -E "$1" <<<"$header" || { echo "  the clipboard holds: ${header:-nothing}"; return 1; }
}

e2e_test_begin "Ctrl+C: a CF_DIB of the shown size, 24 bits without blur, 32 bits opaque with it"
e2e_ini Glintra.ini 0,0,0,128,255,0,1,0
if e2e_need "$E2E_CLIPCHECK" && e2e_viewer_start --pattern; then
    e2e_key "$E2E_VIEWER" ctrl+c
    header=$(e2e_until 5 e2e_clip_header "^dib width=$E2E_VW height=$E2E_VH ")
    stride=$(((E2E_VW * 3 + 3) / 4 * 4))
    e2e_check_eq "full size, 24 bits" \
        "dib width=$E2E_VW height=$E2E_VH planes=1 bits=24 compression=0 sizeimage=$((stride * E2E_VH)) header=40" \
        "${header% bytes=*}"
    e2e_check "its pixels are the core's AMOLED colours" \
        e2e_check_clip_blocks "$E2E_VW" "$E2E_VH" Glintra.ini
    # Where the bar and the close cross lie on screen, the clipboard holds the picture.
    bar=$(e2e_run "$E2E_CLIPCHECK" --pixel $((E2E_VW * 5 / 8)) $((E2E_VH - 10)) --pixel \
        $((E2E_VW - 55)) 15 | awk '$1 == "pixel" {print $4}' | tr '\n' ' ')
    e2e_check_eq "no bar and no close cross in it" \
        "$(e2e_expected_block 14 --ini Glintra.ini) $(e2e_expected_block 3 --ini Glintra.ini) " "$bar"

    # Keys are handled in order: the copy after the size key has the new size.
    e2e_key "$E2E_VIEWER" ctrl+shift+g ctrl+c
    w=$((E2E_VW * 225 / 300))
    h=$((E2E_VH * 225 / 300))
    header=$(e2e_until 5 e2e_clip_header "^dib width=$w height=$h ")
    e2e_check "scale 180 gives ${w}x${h}, 24 bits" \
        grep -q "^dib width=$w height=$h planes=1 bits=24 compression=0 " <<<"$header"
    e2e_check "the reduced picture keeps the block colours" \
        e2e_check_clip_blocks "$w" "$h" Glintra.ini
    e2e_run "$E2E_CLIPCHECK" --ppm clip.ppm >/dev/null
    e2e_check "its pixels as a PPM picture of ${w}x${h}" \
        test "$(head -c $((${#w} + ${#h} + 9)) clip.ppm 2>/dev/null | tr '\n' ' ')" = "P6 $w $h 255 " -a \
        "$(stat -c %s clip.ppm 2>/dev/null)" = $((${#w} + ${#h} + 9 + w * h * 3))

    e2e_key "$E2E_VIEWER" ctrl+shift+v ctrl+c
    e2e_until 5 e2e_clip_header "^dib width=$w height=$h planes=1 bits=32 " >/dev/null
    out=$(e2e_run "$E2E_CLIPCHECK")
    e2e_check "with the blur on, ${w}x${h} at 32 bits" \
        grep -q "^dib width=$w height=$h planes=1 bits=32 compression=0 sizeimage=$((w * h * 4)) " <<<"$out"
    e2e_check "every pixel opaque" grep -qx "alpha min=255 max=255" <<<"$out"
    e2e_leave_with_escape
    # When its owner ends, Wine hands the clipboard over to its own keeper; on a
    # busy machine the picture can take a moment to be offered again.
    e2e_check_until "the picture stays on the clipboard after the viewer has ended" 5 \
        e2e_clip_header "^dib width=$w height=$h planes=1 bits=32 "
fi
e2e_test_end
