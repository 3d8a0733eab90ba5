#!/usr/bin/env bash
# run.sh - tests the Windows release package (scripts/package.sh):
#   1. two copies of the sources in different folders each build the package;
#      the two zips must be byte-identical;
#   2. the zip holds exactly its four files, with the commit's time, and its
#      SHA256SUMS match;
#   3. unpacked into an empty folder, its programs run under Wine: glintra.exe
#      shows the start-up failure box (no simulator runs), glintra-render.exe
#      renders a PNG with the same pixels as the native glintra-render.
#
#   tests/package/run.sh
# Needs the MinGW build (GLINTRA_WIN_BUILD, default build/windows-ci) for
# win-probe and the native build (GLINTRA_NATIVE_BUILD, default
# build/native-ci) for glintra-render. Prints ok/FAIL lines and
# "N passed, M failed"; exit 0 only when none failed.
set -u
cd "$(dirname "$0")/../.." || exit 2
root=$PWD
source tests/e2e/lib.sh

copies=$root/build/package-test
finish() {
    e2e_session_end
    [[ -n "${E2E_SESSION_DIR:-}" ]] && ((E2E_FAILED == 0)) && rm -rf "$E2E_SESSION_DIR"
    rm -rf "$copies"
}
trap finish EXIT
trap 'exit 130' INT TERM

version=$(scripts/version.sh) || exit 2
name=glintra-light-$version-windows-x64
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
native_render=$(realpath -m "${GLINTRA_NATIVE_BUILD:-build/native-ci}")/tools/glintra-render/glintra-render

# copy_sources DEST : the checkout's files (tracked, and new ones not ignored) into DEST.
copy_sources() {
    mkdir -p "$1"
    git ls-files -z --cached --others --exclude-standard |
        while IFS= read -r -d '' f; do [[ -e "$f" ]] && printf '%s\0' "$f"; done |
        xargs -0 cp --parents -t "$1"
}

# Two folders of different names and depths: no build path may reach the bytes.
rm -rf "$copies"
first=$copies/a/src
second=$copies/second-copy/of/the/sources
for dir in "$first" "$second"; do
    copy_sources "$dir"
    (cd "$dir" && GLINTRA_PACKAGE_BUILD=$dir/build/package scripts/package.sh >"$dir.log" 2>&1) ||
        { echo "package.sh failed in $dir:"; tail -20 "$dir.log"; exit 1; }
done

e2e_session_start || { echo "0 passed, 1 failed"; exit 1; }

e2e_test_begin "two builds of the same sources give the same zip"
zip_a=$first/dist/$name.zip
zip_b=$second/dist/$name.zip
e2e_check "the package is named $name.zip" test -f "$zip_a"
e2e_check "the zips of the two folders are byte-identical" cmp -s "$zip_a" "$zip_b"
names_no_build_folder() { ! unzip -p "$zip_a" glintra.exe glintra-render.exe | grep -aqE "$first|$second"; }
e2e_check "no build folder is named in the programs" names_no_build_folder
e2e_test_end

e2e_test_begin "the zip holds the four files, with the commit's time, and their sums"
e2e_check_eq "its files, in order" "glintra.exe glintra-render.exe README.txt SHA256SUMS" \
    "$(zipinfo -1 "$zip_a" | tr '\n' ' ' | sed 's/ $//')"
# A zip keeps times to two seconds, rounded up.
stamp=$(TZ=UTC date -d "@$(((SOURCE_DATE_EPOCH + 1) / 2 * 2))" +%Y%m%d.%H%M%S)
e2e_check_eq "every file has the commit's time (UTC)" "$stamp $stamp $stamp $stamp" \
    "$(TZ=UTC zipinfo -T "$zip_a" | awk '/^-/ {print $7}' | tr '\n' ' ' | sed 's/ $//')"
unpacked=$E2E_SESSION_DIR/unpacked
mkdir -p "$unpacked"
unzip -q "$zip_a" -d "$unpacked"
sums_match() { (cd "$unpacked" && sha256sum --quiet -c SHA256SUMS); }
windows_readme() {
    grep -q "Glintra Light $version for Windows" "$unpacked/README.txt" &&
        ! grep -qv $'\r$' "$unpacked/README.txt"
}
e2e_check "SHA256SUMS matches the files" sums_match
e2e_check "README.txt has Windows line ends and names version $version" windows_readme
e2e_test_end

e2e_test_begin "unpacked: glintra.exe with no simulator shows the start-up failure box and ends with 0"
e2e_start "$unpacked/glintra.exe"
pid=$E2E_PID
if box=$(e2e_wait_window "$E2E_BOX_TITLE" 30); then
    e2e_check "the box says \"$E2E_BOX_TEXT\"" \
        grep -q "class=Static text=$E2E_BOX_TEXT\$" <<<"$(e2e_run "$E2E_PROBE" dialog "$E2E_BOX_TITLE")"
    e2e_key "$box" Return
    e2e_wait_exit "$pid" 15
    e2e_check_eq "after OK, exit code 0" 0 "$E2E_RC"
else
    e2e_fail "no message box titled \"$E2E_BOX_TITLE\""
fi
e2e_test_end

e2e_test_begin "unpacked: glintra-render.exe renders a PNG, pixel for pixel as the native one"
convert -size 90x70 gradient:'#ff3000-#2040ff' -depth 8 face.png
e2e_run "$unpacked/glintra-render.exe" --light dawn --display amoled face.png out.png >/dev/null
e2e_check "it wrote a 90x70 PNG" test "$(identify -format '%m %wx%h' out.png 2>/dev/null)" = "PNG 90x70"
if [[ -x "$native_render" ]]; then
    "$native_render" --light dawn --display amoled face.png native.png
    e2e_check_eq "pixels differing from the native renderer's" 0 \
        "$(compare -metric AE out.png native.png null: 2>&1)"
else
    e2e_note "no native glintra-render at $native_render: pixels not compared"
fi
e2e_test_end

echo "$E2E_PASSED passed, $E2E_FAILED failed"
((E2E_FAILED == 0))
