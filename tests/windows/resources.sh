#!/usr/bin/env bash
# resources.sh - reads the resources back from a built glintra.exe and checks
# them: the application manifest, the version and the icon; and the version of
# glintra-render.exe when it is named too.
#
#   tests/windows/resources.sh GLINTRA.EXE MAKE-ICON [GLINTRA-RENDER.EXE]
# MAKE-ICON is the native glintra-make-icon; it writes the badge picture that
# the icon must show. Needs wrestool and icotool (icoutils) and ImageMagick.
# Prints ok/FAIL lines; exit 0 only when every check passed.
set -uo pipefail
cd "$(dirname "$0")/../.." || exit 2

exe=${1:?usage: resources.sh GLINTRA.EXE MAKE-ICON}
make_icon=${2:?usage: resources.sh GLINTRA.EXE MAKE-ICON}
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
# check_version EXE : the version resource of EXE names the product, its own
# file name and the project's version.
check_version() {
    local file=$1 name
    name=$(basename "$1")
    wrestool -x --raw -t 16 -n 1 "$file" >"$work/version.bin" 2>/dev/null
    check "$name: a version resource is embedded" test -s "$work/version.bin"
    # The fixed part follows its signature 0xFEEF04BD: struct version, then the
    # file version (major << 16 | minor, patch << 16) and the product version.
    read -r -a fixed <<<"$(od -An -tu4 -w4 -v "$work/version.bin" | tr -s ' \n' ' ')"
    check "$name: file and product version are $major.$minor.$patch.0" fixed_ok
    # The strings are UTF-16: key, padding, value; without the zero bytes a key
    # runs straight into its value.
    local strings_text pair
    strings_text=$(tr -d '\000' <"$work/version.bin")
    for pair in "ProductName|Glintra Light" "ProductVersion|$version" "FileVersion|$version" \
        "OriginalFilename|$name"; do
        check "$name: ${pair%%|*} is \"${pair#*|}\"" grep -qaF -- "${pair%%|*}${pair#*|}" <<<"$strings_text"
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
check_version "$exe"
[[ -z "$render_exe" ]] || check_version "$render_exe"

# --- the icon (RT_GROUP_ICON 14): the badge picture, the same pixels
wrestool -x -t 14 -n 1 "$exe" >"$work/glintra.ico" 2>/dev/null
check "an icon group is embedded" test -s "$work/glintra.ico"
sizes=$(icotool -l "$work/glintra.ico" 2>/dev/null | sed -n 's/.*--width=\([0-9]*\).*--bit-depth=32.*/\1/p' | tr '\n' ' ')
check "it holds 32-bit pictures of 68, 48, 32 and 16 pixels" test "$sizes" = "68 48 32 16 "
icotool -x -i 1 -o "$work/icon-68.png" "$work/glintra.ico" 2>/dev/null
"$make_icon" "$work/made.ico" "$work/badge.pam"
differing=$(compare -metric AE "$work/icon-68.png" "$work/badge.pam" null: 2>&1)
check "its 68-pixel picture is the badge, alpha included (differing pixels: $differing)" \
    test "$differing" = 0
# The smaller ones average the badge's area, as ImageMagick's -scale does
# (rounding may differ by one level).
for index_size in 2:48 3:32 4:16; do
    index=${index_size%%:*} size=${index_size#*:}
    icotool -x -i "$index" -o "$work/icon-$size.png" "$work/glintra.ico" 2>/dev/null
    convert "$work/badge.pam" -scale "${size}x${size}" "$work/badge-$size.png"
    differing=$(compare -metric AE -fuzz 1% "$work/icon-$size.png" "$work/badge-$size.png" null: 2>&1)
    check "its $size-pixel picture is the badge reduced by area (differing pixels: $differing)" \
        test "$differing" = 0
done

exit $failed
