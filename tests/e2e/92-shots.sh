# 92-shots.sh - Control+S saves the shown picture as a PNG, Control+Shift+S records
# the captures; both into "Glintra shots" beside Glintra.ini.

SHOT_NAME_RE='^Glintra [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}-[0-9]{2}-[0-9]{2}\.[0-9]{3}( \([0-9]+\))?\.png$'

# e2e_png_blocks PNG W H WANT... : the PNG is W x H and shows at each pattern
# block's centre (scaled to W x H) the colour given for that block, in block order.
e2e_png_blocks() {
    local png=$1 w=$2 h=$3
    shift 3
    local size
    size=$(identify -format '%w %h' "$png" 2>/dev/null)
    if [[ "$size" != "$w $h" ]]; then
        echo "  $png is '$size', not $w x $h"
        return 1
    fi
    local points=() i
    for i in $(seq 0 15); do
        points+=("$(((i % 4 * 2 + 1) * E2E_VW / 8 * w / E2E_VW)) $(((i / 4 * 2 + 1) * E2E_VH / 8 * h / E2E_VH))")
    done
    local got bad=0
    mapfile -t got < <(e2e_pixels "$png" "${points[@]}")
    local wants=("$@")
    for i in "${!wants[@]}"; do
        if [[ "${got[$i]:-none}" != "$(printf '0x%06X' $((wants[i])))" ]]; then
            echo "  $png block $i: expected ${wants[$i]}, holds ${got[$i]:-nothing}"
            bad=1
        fi
    done
    return $bad
}

# e2e_core_blocks INI : the core's colour of each pattern block for slot 0 of INI.
e2e_core_blocks() {
    "$E2E_EXPECT" --size "${E2E_VW}x${E2E_VH}" --ini "$1" | awk '$1 == "block" && !seen[$2]++ {print $6}'
}

# e2e_source_blocks [--flipped] : the stand-in's own colour of each block.
e2e_source_blocks() {
    "$E2E_EXPECT" --size "${E2E_VW}x${E2E_VH}" "$@" | awk '$1 == "block" && !seen[$2]++ {print $5}'
}

# e2e_wait_count FOLDER N SECONDS : waits until FOLDER holds N files.
e2e_wait_count() {
    local deadline=$((SECONDS + $3))
    while (($(find "$1" -maxdepth 1 -type f 2>/dev/null | wc -l) != $2)) && ((SECONDS < deadline)); do
        sleep 0.1
    done
    (($(find "$1" -maxdepth 1 -type f 2>/dev/null | wc -l) == $2))
}

# The recording mark's centre on the screen, and the bar's white beside it.
e2e_mark_point() { echo "$((E2E_VX + 60)) $((E2E_VY + E2E_VH - 50 + 14))"; }

e2e_test_begin "Control+S saves the shown picture as a new PNG named by the time, at the shown size"
e2e_ini Glintra.ini 0,0,0,128,255,0,1,0
if e2e_viewer_start --pattern; then
    e2e_key "$E2E_VIEWER" ctrl+s
    e2e_wait_count "Glintra shots" 1 5
    first=$(find "Glintra shots" -type f -printf '%f\n' | head -n1)
    e2e_check "one file whose name sorts by time ($first)" grep -Eq "$SHOT_NAME_RE" <<<"$first"
    mapfile -t want < <(e2e_core_blocks Glintra.ini)
    e2e_check "it is the AMOLED picture at full size, without bar or cross" \
        e2e_png_blocks "Glintra shots/$first" "$E2E_VW" "$E2E_VH" "${want[@]}"
    e2e_check "the status strip tells of it" \
        test "$(e2e_wait_pixel $(e2e_status_point) "$(e2e_under_strip "${want[15]}")" 2)" != timeout
    e2e_key "$E2E_VIEWER" ctrl+shift+g
    sleep 0.3
    e2e_key "$E2E_VIEWER" ctrl+s ctrl+s
    e2e_wait_count "Glintra shots" 3 5
    e2e_check_eq "three files, none replaced" 3 "$(find "Glintra shots" -type f | wc -l)"
    mapfile -t names < <(find "Glintra shots" -type f -printf '%f\n' | LC_ALL=C sort)
    e2e_check_eq "the first file sorts first" "$first" "${names[0]}"
    w=$((E2E_VW * 225 / 300))
    h=$((E2E_VH * 225 / 300))
    for name in "${names[@]:1}"; do
        e2e_check "'$name' is the reduced picture, ${w}x${h}" \
            e2e_png_blocks "Glintra shots/$name" "$w" "$h" "${want[@]}"
    done
    e2e_leave_with_escape
fi
e2e_test_end

e2e_test_begin "Control+Alt+S saves the capture itself: full size, the simulator's own colours"
e2e_ini Glintra.ini 0,0,0,128,180,0,1,0
if e2e_viewer_start --pattern; then
    e2e_key "$E2E_VIEWER" ctrl+s
    e2e_wait_count "Glintra shots" 1 5
    simulated=$(find "Glintra shots" -type f -printf '%f\n' | head -n1)
    sleep 1.7  # the first status line goes
    read -r sx sy <<<"$(e2e_status_point)"
    under=$(e2e_screen_pixel "$sx" "$sy")
    e2e_key "$E2E_VIEWER" ctrl+alt+s
    e2e_wait_count "Glintra shots" 2 5
    raw=$(find "Glintra shots" -type f -printf '%f\n' | grep -vxF -- "$simulated" | head -n1)
    e2e_check "a second file, named as Control+S names them ($raw)" grep -Eq "$SHOT_NAME_RE" <<<"$raw"
    mapfile -t plain < <(e2e_source_blocks)
    e2e_check "it holds the captured pattern at full size, not the AMOLED picture" \
        e2e_png_blocks "Glintra shots/$raw" "$E2E_VW" "$E2E_VH" "${plain[@]}"
    mapfile -t want < <(e2e_core_blocks Glintra.ini)
    e2e_check "the Control+S file beside it is the reduced AMOLED picture" \
        e2e_png_blocks "Glintra shots/$simulated" $((E2E_VW * 225 / 300)) $((E2E_VH * 225 / 300)) "${want[@]}"
    e2e_check "the status strip tells of it" \
        test "$(e2e_wait_pixel "$sx" "$sy" "$(e2e_under_strip "$under")" 2)" != timeout
    e2e_leave_with_escape
fi
e2e_test_end

e2e_test_begin "Control+Shift+S records each changed capture, marks the bar and turns auto update on"
e2e_ini Glintra.ini 0,0,0,128,255,0,1,0
if e2e_viewer_start --pattern --flip-file "$E2E_WORK/flip"; then
    read -r mx my <<<"$(e2e_mark_point)"
    e2e_check_eq "no mark before recording" 0xFFFFFF "$(e2e_screen_pixel "$mx" "$my")"
    e2e_key "$E2E_VIEWER" ctrl+shift+s
    e2e_check "the red mark shows while recording" \
        test "$(e2e_wait_pixel "$mx" "$my" 0x0000FF 3)" != timeout
    folder=$(find "Glintra shots" -mindepth 1 -maxdepth 1 -type d -printf '%f\n' | head -n1)
    e2e_check "a new folder for the recording ($folder)" \
        grep -Eq '^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}-[0-9]{2}-[0-9]{2}\.[0-9]{3}$' <<<"$folder"
    rec="Glintra shots/$folder"
    e2e_wait_count "$rec" 1 5
    sleep 1  # several captures of the same picture: still one file
    touch flip
    e2e_wait_count "$rec" 2 5
    sleep 1
    rm -f flip
    e2e_wait_count "$rec" 3 5
    sleep 0.6
    e2e_key "$E2E_VIEWER" ctrl+shift+s
    e2e_check "the mark goes when the recording stops" \
        test "$(e2e_wait_pixel "$mx" "$my" 0xFFFFFF 3)" != timeout
    mapfile -t frames < <(find "$rec" -type f -printf '%f\n' | LC_ALL=C sort)
    e2e_check_eq "one file per change" 3 "${#frames[@]}"
    e2e_check_eq "the first frame is the start" 000000000.png "${frames[0]:-}"
    e2e_check "names are nine-digit milliseconds, in time order (${frames[*]})" \
        test "$(printf '%s\n' "${frames[@]}" | grep -Ec '^[0-9]{9}\.png$')" = 3
    t1=$((10#${frames[1]%.png})) t2=$((10#${frames[2]%.png}))
    e2e_check "the changes lie about a second apart ($t1 ms, $t2 ms)" \
        test "$t1" -ge 900 -a "$t2" -ge $((t1 + 900))
    mapfile -t plain < <(e2e_source_blocks)
    mapfile -t flipped < <(e2e_source_blocks --flipped)
    e2e_check "frame 1 holds the captured pattern, not the AMOLED picture" \
        e2e_png_blocks "$rec/${frames[0]}" "$E2E_VW" "$E2E_VH" "${plain[@]}"
    e2e_check "frame 2 holds the flipped pattern" \
        e2e_png_blocks "$rec/${frames[1]}" "$E2E_VW" "$E2E_VH" "${flipped[@]}"
    e2e_check "frame 3 the pattern again" \
        e2e_png_blocks "$rec/${frames[2]}" "$E2E_VW" "$E2E_VH" "${plain[@]}"
    sleep 0.8
    e2e_check_eq "nothing is recorded after the stop" 3 "$(find "$rec" -type f | wc -l)"
    e2e_leave_with_escape
    e2e_check "auto update stays on in Glintra.ini" grep -q "^Default = 0,0,1,128,255,0,1,0"$'\r'"\$" Glintra.ini
fi
e2e_test_end

e2e_test_begin "a 'Glintra shots' that is a file: Control+S and recording say so, nothing is replaced"
e2e_ini Glintra.ini 0,0,0,128,255,0,0,0
printf 'keep me' >"Glintra shots"
if e2e_viewer_start --pattern; then
    read -r sx sy <<<"$(e2e_status_point)"
    strip=$(e2e_under_strip "$(e2e_expected_block 15 --ini Glintra.ini)")
    e2e_key "$E2E_VIEWER" ctrl+s
    e2e_check "Control+S shows a status line" test "$(e2e_wait_pixel "$sx" "$sy" "$strip" 2)" != timeout
    sleep 1.7
    e2e_key "$E2E_VIEWER" ctrl+shift+s
    e2e_check "Control+Shift+S shows a status line" test "$(e2e_wait_pixel "$sx" "$sy" "$strip" 2)" != timeout
    read -r mx my <<<"$(e2e_mark_point)"
    e2e_check_eq "no recording mark" 0xFFFFFF "$(e2e_screen_pixel "$mx" "$my")"
    e2e_check "the viewer runs on" e2e_alive "$E2E_PID"
    e2e_leave_with_escape
    e2e_check_eq "the file is as it was" "keep me" "$(cat "Glintra shots")"
    e2e_check_eq "nothing else was written" "Glintra shots Glintra.ini" \
        "$(find . -mindepth 1 -maxdepth 1 ! -name 'shot-*' -printf '%f\n' | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//')"
    e2e_check "auto update stays off" grep -q "^Default = 0,0,0,128,255,0,0,0"$'\r'"\$" Glintra.ini
fi
e2e_test_end

# A read-only and a full file system are real mounts in the work folder (root
# writes into a folder of mode 555, so only a mount can refuse it).
e2e_test_begin "a read-only or full 'Glintra shots': one status line, no crash, whole frames"
if mkdir -p "Glintra shots" && mount -t tmpfs -o size=64k,mode=755 tmpfs "Glintra shots" 2>/dev/null; then
    e2e_ini Glintra.ini 0,0,0,128,255,0,0,0
    if e2e_viewer_start --pattern --flip-file "$E2E_WORK/flip"; then
        read -r sx sy <<<"$(e2e_status_point)"
        read -r mx my <<<"$(e2e_mark_point)"
        mount -o remount,ro "Glintra shots"
        e2e_key "$E2E_VIEWER" ctrl+s
        sleep 0.5
        e2e_check "read-only: a status line"  test "$(e2e_wait_pixel "$sx" "$sy" \
            "$(e2e_under_strip "$(e2e_expected_block 15 --ini Glintra.ini)")" 2)" != timeout
        e2e_check_eq "read-only: no file" 0 "$(find "Glintra shots" -mindepth 1 | wc -l)"
        mount -o remount,rw "Glintra shots"
        e2e_key "$E2E_VIEWER" ctrl+shift+s
        rec=$(find "Glintra shots" -mindepth 1 -maxdepth 1 -type d | head -n1)
        e2e_wait_count "$rec" 1 5
        first=$(find "$rec" -type f | head -n1)
        first_bytes=$(stat -c %s "$first" 2>/dev/null)
        # Fill the disk, then change the picture: its frame no longer fits.
        dd if=/dev/zero of="Glintra shots/filler" bs=1k 2>/dev/null
        touch flip
        e2e_check "full: the recording stops (its mark goes)" \
            test "$(e2e_wait_pixel "$mx" "$my" 0xFFFFFF 5)" != timeout
        e2e_check "the viewer runs on" e2e_alive "$E2E_PID"
        e2e_check_eq "full: the frame before stays, whole ($first_bytes bytes)" "1 $first_bytes" \
            "$(find "$rec" -type f | wc -l) $(stat -c %s "$first" 2>/dev/null)"
        mapfile -t plain < <(e2e_source_blocks)
        e2e_check "it still decodes to the pattern" e2e_png_blocks "$first" "$E2E_VW" "$E2E_VH" "${plain[@]}"
        e2e_check_eq "no temporary file is left" "" "$(find "Glintra shots" -name '.glintra-*')"
        e2e_leave_with_escape
    fi
    umount "Glintra shots" || umount -l "Glintra shots"
else
    e2e_note "no tmpfs mount here (needs root with mount rights): skipped"
fi
e2e_test_end

# e2e_viewer_crop SHOT OUT : the viewer's client area of a screenshot.
e2e_viewer_crop() { e2e_crop "$1" "$E2E_VX" "$E2E_VY" "$E2E_VW" "$E2E_VH" "$2"; }

# e2e_box IMAGE GEOMETRY THRESHOLD : "W H X Y" of the box around the pixels of
# IMAGE's GEOMETRY (WxH+X+Y) whose grey level is above THRESHOLD per cent, in
# IMAGE's coordinates; "0 0 0 0" when there are none.
e2e_box() {
    local w h x y gx gy
    IFS='x+' read -r w h x y <<<"$(convert "$1" -crop "$2" -colorspace gray -threshold "$3%" \
        -format '%@' info: 2>/dev/null)"
    IFS='x+' read -r _ _ gx gy <<<"$2"
    if ((${w:-0} == 0)); then
        echo "0 0 0 0"
    else
        echo "$w $h $((gx + x)) $((gy + y))"
    fi
}

e2e_test_begin "on a 240-pixel watch a long status line is broken into lines above the bar, never cut off"
e2e_ini Glintra.ini 0,0,0,128,255,0,0,0
printf 'keep me' >"Glintra shots"
if e2e_viewer_start --pattern --size 240x240; then
    read -r sx sy <<<"$(e2e_status_point)"
    strip=$(e2e_under_strip "$(e2e_expected_block 15 --ini Glintra.ini)")
    before=$(e2e_snap)
    e2e_viewer_crop "$before" plain.png
    e2e_key "$E2E_VIEWER" ctrl+s
    e2e_check "Control+S shows a status line" test "$(e2e_wait_pixel "$sx" "$sy" "$strip" 2)" != timeout
    after=$(e2e_snap)
    e2e_viewer_crop "$after" status-240.png
    cp status-240.png "$E2E_SESSION_DIR/status-240.png"
    # The strip: every pixel the status line changed; the text: the bright
    # pixels inside it, right of the badge.
    convert status-240.png plain.png -compose difference -composite strip-diff.png
    read -r swidth sheight sx0 sy0 <<<"$(e2e_box strip-diff.png "${E2E_VW}x$((E2E_VH - 50))+0+0" 3)"
    bar=$((E2E_VH - 50))
    # Its last row lies over the bar's black separator, which stays black.
    e2e_check_eq "the strip spans the width and ends at the bar ($swidth x $sheight at $sx0,$sy0)" \
        "$E2E_VW $((bar - 1))" "$swidth $((sy0 + sheight))"
    read -r twidth theight tx ty <<<"$(e2e_box status-240.png "$((E2E_VW - 48))x${sheight}+48+${sy0}" 75)"
    e2e_check "the text lies inside the strip, 10 pixels clear of the right edge ($twidth x $theight at $tx,$ty)" \
        test "$twidth" -gt 0 -a $((tx + twidth)) -le $((E2E_VW - 10)) -a "$ty" -ge "$sy0"
    e2e_check "it takes more than one line ($theight rows)" test "$theight" -gt 20
    e2e_check "the viewer runs on" e2e_alive "$E2E_PID"
    e2e_leave_with_escape
fi
e2e_test_end

e2e_test_begin "A during a recording pauses it: pause bars on the bar, no frames, and A again goes on"
e2e_ini Glintra.ini 0,0,0,128,255,0,1,0
if e2e_viewer_start --pattern --flip-file "$E2E_WORK/flip"; then
    read -r mx my <<<"$(e2e_mark_point)"
    read -r sx sy <<<"$(e2e_status_point)"
    e2e_key "$E2E_VIEWER" ctrl+shift+s
    e2e_check "the red dot shows while recording" \
        test "$(e2e_wait_pixel "$mx" "$my" 0x0000FF 3)" != timeout
    rec="Glintra shots/$(find "Glintra shots" -mindepth 1 -maxdepth 1 -type d -printf '%f\n' | head -n1)"
    e2e_wait_count "$rec" 1 5
    sleep 1.7  # the start's status line has gone
    e2e_key "$E2E_VIEWER" a
    # Paused: the dot's centre is the gap between two red bars.
    e2e_check "A turns the dot into pause bars" \
        test "$(e2e_wait_pixel "$((mx - 4))" "$my" 0x0000FF 3)" != timeout
    e2e_check_eq "the bars' gap is white" 0xFFFFFF "$(e2e_screen_pixel "$mx" "$my")"
    e2e_check "a status line tells of it" test "$(e2e_wait_pixel "$sx" "$sy" \
        "$(e2e_under_strip "$(e2e_expected_block 15 --ini Glintra.ini)")" 2)" != timeout
    paused=$(e2e_snap) && e2e_viewer_crop "$paused" "$E2E_SESSION_DIR/paused.png"
    touch flip
    sleep 1.2
    e2e_check_eq "paused, a changed picture is not recorded" 1 "$(find "$rec" -type f | wc -l)"
    e2e_key "$E2E_VIEWER" a
    e2e_check "A again brings the dot back" \
        test "$(e2e_wait_pixel "$mx" "$my" 0x0000FF 3)" != timeout
    e2e_wait_count "$rec" 2 5
    e2e_check_eq "going on, the changed picture is recorded" 2 "$(find "$rec" -type f | wc -l)"
    e2e_key "$E2E_VIEWER" ctrl+shift+s
    e2e_check "the mark goes when the recording stops" \
        test "$(e2e_wait_pixel "$mx" "$my" 0xFFFFFF 3)" != timeout
    e2e_leave_with_escape
fi
e2e_test_end
