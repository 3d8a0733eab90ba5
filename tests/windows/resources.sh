#!/usr/bin/env bash
# resources.sh - reads the resources back from a built glintra.exe and checks
# them: the application manifest, the version and the icon; and the version and
# the icon of glintra-render.exe when it is named too.
#
#   tests/windows/resources.sh GLINTRA.EXE MAKE-ICON [GLINTRA-RENDER.EXE]
# MAKE-ICON is the native glintra-make-icon; it writes the badge picture that
# the icon must show. Needs wrestool and icotool (icoutils), strings
# (binutils) and ImageMagick.
# Prints ok/FAIL lines; exit 0 only when every check passed.
set -uo pipefail
cd "$(dirname "$0")/../.." || exit 2

exe=${1:?usage: resources.sh GLINTRA.EXE MAKE-ICON [GLINTRA-RENDER.EXE]}
make_icon=${2:?usage: resources.sh GLINTRA.EXE MAKE-ICON [GLINTRA-RENDER.EXE]}
render_exe=${3:-}
version=$(scripts/version.sh) || exit 2
IFS=. read -r major minor patch <<<"$version"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

check() {
    local what=$1
    shift
    if "$@"; then
        echo "  ok   $what"
    else
        echo "  FAIL $what"
        failed=1
    fi
}

# --- the manifest (RT_MANIFEST 24, id 1: the one a process starts with)
wrestool -x --raw -t 24 -n 1 "$exe" >"$work/manifest.xml" 2>/dev/null
manifest=$(tr -d '\r\n' <"$work/manifest.xml" | tr -s ' ')
has() { grep -qF -- "$1" <<<"$manifest"; }
lacks() { ! grep -qiF -- "$1" <<<"$manifest"; }
check "a manifest is embedded as resource 1" test -s "$work/manifest.xml"
check "it is well-formed XML" xmllint --noout "$work/manifest.xml"
check "it names the project's version $version.0" has "version=\"$version.0\""
check "it asks for Common Controls 6" \
    has 'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"'
check "it supports Windows 10 and 11" has 'supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"'
check "it runs as the user who starts it" has 'requestedExecutionLevel level="asInvoker"'
check "it has no DPI entry" lacks dpiAware
check "it leaves the code page alone" lacks activeCodePage

# --- the version (RT_VERSION 16): VS_FIXEDFILEINFO and the strings
# check_version EXE DESCRIPTION : the version resource of EXE names the
# product, its own file name, DESCRIPTION (what Task Manager shows as the
# process's name), the copyright of LICENSE and the project's version.
copyright=$(grep -m1 '^Copyright ' LICENSE)
check_version() {
    local file=$1 description=$2 name
    name=$(basename "$1")
    wrestool -x --raw -t 16 -n 1 "$file" >"$work/version.bin" 2>/dev/null
    check "$name: a version resource is embedded" test -s "$work/version.bin"
    # The fixed part follows its signature 0xFEEF04BD: struct version, then the
    # file version (major << 16 | minor, patch << 16) and the product version.
    read -r -a fixed <<<"$(od -An -tu4 -w4 -v "$work/version.bin" | tr -s ' \n' ' ')"
    check "$name: file and product version are $major.$minor.$patch.0" fixed_ok
    # The strings are UTF-16, each key followed by its value: one line each.
    local pairs pair
    pairs=$(strings -el "$work/version.bin" | awk 'prev { print prev "|" $0 } { prev = $0 }')
    for pair in "ProductName|Glintra Light" "ProductVersion|$version" "FileVersion|$version" \
        "OriginalFilename|$name" "FileDescription|$description" "LegalCopyright|$copyright"; do
        check "$name: ${pair%%|*} is \"${pair#*|}\"" grep -qxF -- "$pair" <<<"$pairs"
    done
}
want_ms=$((major << 16 | minor)) want_ls=$((patch << 16))
fixed_ok() {
    local i
    for i in "${!fixed[@]}"; do
        if [[ "${fixed[$i]}" == 4277077181 ]]; then
            [[ "${fixed[$((i + 2))]} ${fixed[$((i + 3))]} ${fixed[$((i + 4))]} ${fixed[$((i + 5))]}" == \
                "$want_ms $want_ls $want_ms $want_ls" ]]
            return
        fi
    done
    return 1
}
check_version "$exe" "Glintra Light"
[[ -z "$render_exe" ]] || check_version "$render_exe" "Glintra Light renderer"

# --- the icon (RT_GROUP_ICON 14): the badge picture, the same pixels, in
# the sizes Windows uses; 256 pixels as a PNG
"$make_icon" "$work/made.ico" "$work/badge.pam"
# The 256-pixel picture is the badge with each pixel made 4 x 4, then reduced;
# the smaller ones average the badge's area, as ImageMagick's -scale does
# (rounding may differ by one level).
convert "$work/badge.pam" -scale 400% -scale 256x256 "$work/badge-256.png"
for size in 64 48 40 32 24 16; do
    convert "$work/badge.pam" -scale "${size}x${size}" "$work/badge-$size.png"
done
icon_sizes="256 64 48 40 32 24 16"
# The native glintra-render of the same build as MAKE-ICON, when it is there.
strict_png_reader=$(dirname "$make_icon")/../glintra-render/glintra-render
[[ -x "$strict_png_reader" ]] || echo "  ..   no $strict_png_reader: the PNG's checksums are not checked"

# check_icon EXE : the icon group 1 of EXE and its pictures.
check_icon() {
    local file=$1 name ico sizes index size differing
    name=$(basename "$1")
    ico=$work/$name.ico
    wrestool -x -t 14 -n 1 "$file" >"$ico" 2>/dev/null
    check "$name: an icon group is embedded" test -s "$ico"
    sizes=$(icotool -l "$ico" 2>/dev/null | sed -n 's/.*--width=\([0-9]*\).*--bit-depth=32.*/\1/p' | tr '\n' ' ')
    check "$name: it holds 32-bit pictures of $icon_sizes pixels" test "$sizes" = "$icon_sizes "
    # The first icon resource is the 256-pixel picture, stored as a PNG file.
    wrestool -x --raw -t 3 -n 1 "$file" >"$work/$name-256-raw.png" 2>/dev/null
    check "$name: its 256-pixel picture is stored as a PNG" \
        test "$(head -c 8 "$work/$name-256-raw.png" | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a
    # ImageMagick reads a PNG with a wrong zlib checksum; libspng does not.
    if [[ -x "$strict_png_reader" ]]; then
        check "$name: the PNG passes libspng's checks (CRCs, zlib stream and checksum)" \
            "$strict_png_reader" --filters-off "$work/$name-256-raw.png" "$work/$name-256-read.png"
    fi
    # ImageMagick reads each picture (icotool 0.32 stumbles over a PNG entry
    # followed by bitmaps: "incorrect total size of bitmap").
    index=0
    for size in $icon_sizes; do
        convert "$ico[$index]" "$work/$name-$size.png" 2>/dev/null
        index=$((index + 1))
        differing=$(compare -metric AE -fuzz 1% "$work/$name-$size.png" "$work/badge-$size.png" null: 2>&1)
        check "$name: its $size-pixel picture is the badge, alpha included (differing pixels: $differing)" \
            test "$differing" = 0
    done
}
check_icon "$exe"
if [[ -n "$render_exe" ]]; then
    check_icon "$render_exe"
    check "both programs carry the same icon" cmp -s "$work/$(basename "$exe").ico" "$work/$(basename "$render_exe").ico"
fi

exit $failed
