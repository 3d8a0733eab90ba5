#!/usr/bin/env bash
# run.sh - tests the Windows release package (scripts/package.sh):
#   1. two copies of the sources in different folders each build the package;
#      the two zips must be byte-identical;
#   2. the zip holds exactly its seven files, with the commit's time, and its
#      SHA256SUMS match; LICENSE is the project's, THIRD-PARTY-NOTICES.txt
#      holds the Debian packages' licence texts unchanged;
#   3. every exe in the zip imports only DLLs that Windows ships (and the
#      check catches one that imports zlib1.dll);
#   4. outside a git checkout package.sh needs SOURCE_DATE_EPOCH;
#   5. unpacked into an empty folder, its programs run under Wine: glintra.exe
#      shows the start-up failure box (no simulator runs), glintra-render.exe
#      renders a PNG with the same pixels as the native glintra-render;
#   6. the .deb is the same from both copies, installs with dpkg into an
#      empty root of its own (never the machine's), needs no library but
#      those of its Depends, and its glintra-render runs and renders the
#      native program's bytes; removing it leaves nothing.
#
#   tests/package/run.sh
# Needs the MinGW build for win-probe and the native build for glintra-render
# (those tests/builds.sh picks, or GLINTRA_WIN_BUILD and GLINTRA_NATIVE_BUILD). Prints ok/FAIL lines and
# "N passed, M failed"; exit 0 only when none failed.
set -u
cd "$(dirname "$0")/../.." || exit 2
root=$PWD
source tests/e2e/lib.sh
glintra_builds "$root"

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
native_render=$(realpath -m "$GLINTRA_NATIVE_BUILD")/tools/glintra-render/glintra-render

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

e2e_test_begin "the zip holds the seven files, with the commit's time, and their sums"
zip_files="glintra.exe glintra-render.exe README.txt LICENSE THIRD-PARTY-NOTICES.txt face.png SHA256SUMS"
e2e_check_eq "its files, in order" "$zip_files" "$(zipinfo -1 "$zip_a" | tr '\n' ' ' | sed 's/ $//')"
# A zip keeps times to two seconds, rounded up.
stamp=$(TZ=UTC date -d "@$(((SOURCE_DATE_EPOCH + 1) / 2 * 2))" +%Y%m%d.%H%M%S)
e2e_check_eq "every file has the commit's time (UTC)" "$(for f in $zip_files; do printf '%s ' "$stamp"; done | sed 's/ $//')" \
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
e2e_check "SHA256SUMS has Windows line ends" test -z "$(grep -v $'\r$' "$unpacked/SHA256SUMS")"
e2e_check "face.png is docs/face.png" cmp -s "$unpacked/face.png" "$root/docs/face.png"
e2e_check "README.txt has Windows line ends and names version $version" windows_readme
# The texts README.txt quotes are the programs' own (their sources' constants).
readme_quotes_the_programs() {
    local text quoted ok=0
    text=$(tr -d '\r' <"$unpacked/README.txt" | tr -s ' \n' '  ')
    quoted=$(sed -n 's/.*kStartupFailureTitle\[\] = u"\([^"]*\)".*/\1/p; s/.*kStartupFailureText\[\] = u"\([^"]*\)".*/\1/p' \
                 "$root/viewer/app.h"
             sed -n 's/.*kViewerTitle\[\] = u"\([^"]*\)".*/\1/p' "$root/viewer/viewer_window.h"
             sed -n 's/.*kHeading = "\([^"]*\)".*/\1/p' "$root/viewer/panel.cpp" | tr '|' ' ')
    [[ $(wc -l <<<"$quoted") == 4 ]] || { echo "  ..   expected four texts in the sources, found: $quoted"; return 1; }
    while IFS= read -r line; do
        grep -qF -- "\"$line\"" <<<"$text" || { echo "  ..   README.txt does not quote \"$line\""; ok=1; }
    done <<<"$quoted"
    return $ok
}
readme_has_sections() {
    local heading ok=0
    for heading in "What you need" "Starting it" "What you will see" "Shortcuts" "Where settings are kept" \
        "Checking the download" "Removing it" "Reporting a problem"; do
        grep -qx -- "$heading"$'\r' "$unpacked/README.txt" || { echo "  ..   no section \"$heading\""; ok=1; }
    done
    grep -q 'tried under Wine' "$unpacked/README.txt" || { echo "  ..   no status line"; ok=1; }
    return $ok
}
e2e_check "README.txt quotes the titles and the failure text as the programs show them" readme_quotes_the_programs
e2e_check "README.txt has the sections a first start needs, and its status" readme_has_sections
license_is_ours() {
    ! grep -qv $'\r$' "$unpacked/LICENSE" && cmp -s <(tr -d '\r' <"$unpacked/LICENSE") "$root/LICENSE" &&
        grep -qx 'MIT License' "$root/LICENSE" &&
        grep -qx 'Copyright (c) 2026 the Glintra Light developers' "$root/LICENSE"
}
e2e_check "LICENSE is the project's MIT licence, with Windows line ends" license_is_ours
e2e_test_end

e2e_test_begin "THIRD-PARTY-NOTICES.txt: each library's licence as its Debian package has it"
notices=$E2E_SESSION_DIR/notices.txt
tr -d '\r' <"$unpacked/THIRD-PARTY-NOTICES.txt" >"$notices"
# notice_from FILE : every paragraph of the notice that names FILE as its
# source is a paragraph of FILE, unchanged, and there is at least one.
notice_from() {
    awk -v src="$1" 'BEGIN { RS = "" }
        FNR == NR { have[$0] = 1; next }
        /^=+\n/ { inside = index($0, "Text from: " src " ") > 0; next }
        inside { n++; if (!($0 in have)) { print "not in " src ": " substr($0, 1, 60); bad = 1 } }
        END { exit bad || n == 0 }' "$1" "$notices"
}
for pkg in libspng-dev libdeflate-dev libcli11-dev libz-mingw-w64-dev mingw-w64-x86-64-dev gcc-mingw-w64-base; do
    e2e_check "the text from $pkg is its copyright file's own" notice_from "/usr/share/doc/$pkg/copyright"
done
for text in "Redistributions in binary form must reproduce the above copyright" \
    "1. The origin of this software must not be misrepresented; you must not" \
    "License: ZPL-2.1" "License: BSD-3-clause" "GCC RUNTIME LIBRARY EXCEPTION"; do
    e2e_check "it holds \"$text\"" grep -qF -- "$text" "$notices"
done
e2e_test_end

e2e_test_begin "every exe in the zip imports only DLLs that Windows ships"
check_imports=$root/packaging/check-imports.sh
exes=$(zipinfo -1 "$zip_a" | grep -i '\.exe$' | tr '\n' ' ')
e2e_check_eq "the exes in the zip" "glintra.exe glintra-render.exe " "$exes"
for exe in $exes; do
    report=$("$check_imports" "$unpacked/$exe")
    e2e_check "${report#ok   }" test "${report:0:4}" = "ok  "
done
zlib_user_refused() {
    local report rc
    report=$("$check_imports" zlib-user.exe)
    rc=$?
    ((rc == 1)) && grep -q '^FAIL zlib-user.exe imports zlib1.dll' <<<"$report"
}
# The check itself, on a program that imports zlib as glintra-render.exe once did.
printf '#include <zlib.h>\nint main(void) { return zlibVersion()[0] == 0; }\n' >zlib-user.c
if x86_64-w64-mingw32-gcc zlib-user.c -o zlib-user.exe -lz 2>/dev/null; then
    e2e_check "a program importing zlib1.dll fails the check" zlib_user_refused
else
    e2e_fail "could not build the zlib1.dll fixture"
fi
e2e_test_end

e2e_test_begin "the .deb installs into an empty root, and its glintra-render and glintra run"
arch=$(dpkg --print-architecture)
deb=$first/dist/glintra-light_${version}_$arch.deb
e2e_check "the package is named glintra-light_${version}_$arch.deb" test -f "$deb"
e2e_check "the .debs of the two folders are byte-identical" cmp -s "$deb" "$second/dist/${deb##*/}"
# A root of its own: dpkg's database, its log and every file stay inside it.
# libc6, the one dependency, is the machine's, so it is not looked for there.
inst=$E2E_WORK/root
mkdir -p "$inst/var/lib/dpkg/info" "$inst/var/lib/dpkg/updates"
: >"$inst/var/lib/dpkg/status"
dpkg_in_root() { dpkg --root="$inst" --log="$inst/dpkg.log" --force-depends "$@" >>dpkg.out 2>&1; }
e2e_check "dpkg --root installs it" dpkg_in_root -i "$deb"
installed_files() {
    (cd "$inst" && find usr -type f | sort | tr '\n' ' ' | sed 's/ $//')
}
e2e_check_eq "the files it installs" \
    "usr/bin/glintra usr/bin/glintra-render usr/share/doc/glintra-light/LICENSE usr/share/doc/glintra-light/THIRD-PARTY-NOTICES.txt usr/share/doc/glintra-light/copyright" \
    "$(installed_files)"
# The dependencies: libc6 and the libraries of the viewer, each a package
# that names a library glintra loads.
depends=$(dpkg-deb -f "$deb" Depends)
e2e_check "its dependencies hold libc6 (>= 2.36) ($depends)" grep -qE '(^|, )libc6 \(>= 2\.36\)(,|$)' <<<"$depends"
for lib in libxcb1 libxcb-composite0 libxcb-shm0 libxcb-xkb1 libxkbcommon0 libxkbcommon-x11-0 libfreetype6 libfontconfig1; do
    e2e_check "and $lib, for the viewer" grep -qE "(^|, )$lib( |,|$)" <<<"$depends"
done
e2e_check_eq "it recommends a font for the viewer's texts" fonts-dejavu-core "$(dpkg-deb -f "$deb" Recommends)"
# Every library glintra-render loads comes with libc6.
only_libc() {
    local lib ok=0 libs=0
    for lib in $(objdump -p "$inst/usr/bin/glintra-render" | awk '$1 == "NEEDED" {print $2}'); do
        libs=$((libs + 1))
        dpkg -L libc6 | grep -q "/$lib\$" || { echo "  ..   $lib is not a file of libc6"; ok=1; }
    done
    ((libs > 0)) || { echo "  ..   no libraries listed"; ok=1; }
    return $ok
}
e2e_check "glintra-render loads no library but libc6's" only_libc
e2e_check_eq "glintra --version" "glintra $version" "$("$inst/usr/bin/glintra" --version 2>&1 | head -n 1)"
# With no X display the viewer says so in one line and ends with an error.
out=$(env -u DISPLAY "$inst/usr/bin/glintra" 2>&1)
rc=$?
e2e_check "glintra without a display ends with a non-zero exit code ($rc)" test "$rc" -ne 0
e2e_check_eq "and one line" 1 "$(grep -c . <<<"$out")"
e2e_check_eq "glintra-render --version" "glintra-render $version (Glintra Light renderer), licence: MIT" \
    "$("$inst/usr/bin/glintra-render" --version | head -n 1)"
cp "$root/docs/face.png" face.png
"$inst/usr/bin/glintra-render" --light dawn --display amoled face.png deb.png
if [[ -x "$native_render" ]]; then
    "$native_render" --light dawn --display amoled face.png native.png
    e2e_check "it renders the native program's bytes" cmp -s deb.png native.png
else
    e2e_note "no native glintra-render at $native_render: bytes not compared"
fi
e2e_check "dpkg --root removes it" dpkg_in_root --purge glintra-light
e2e_check_eq "files left after removing it" "" "$(installed_files)"
e2e_test_end

e2e_test_begin "package.sh removes no build folder but its own"
mkdir -p not-a-build
echo keep >not-a-build/precious.txt
(cd "$first" && GLINTRA_PACKAGE_BUILD=$E2E_WORK/not-a-build scripts/package.sh >out.txt 2>err.txt)
e2e_check_eq "a folder with files of its own: exit code" 2 "$?"
e2e_check "its file is still there" grep -qx keep not-a-build/precious.txt
e2e_check "the line says it was not removed" grep -q "not removed" "$first/err.txt"
e2e_test_end

e2e_test_begin "outside a git checkout package.sh needs SOURCE_DATE_EPOCH"
# The copies have no .git of their own (they sit inside this checkout).
for value in unset "" "yesterday" "-5"; do
    rm -rf "$first/dist"
    if [[ "$value" == unset ]]; then
        (cd "$first" && env -u SOURCE_DATE_EPOCH scripts/package.sh >out.txt 2>err.txt)
    else
        (cd "$first" && SOURCE_DATE_EPOCH=$value scripts/package.sh >out.txt 2>err.txt)
    fi
    e2e_check_eq "SOURCE_DATE_EPOCH $value: exit code" 2 "$?"
    e2e_check_eq "SOURCE_DATE_EPOCH $value: one line on standard error, nothing else" "1 0" \
        "$(wc -l <"$first/err.txt") $(wc -c <"$first/out.txt")"
    e2e_check "SOURCE_DATE_EPOCH $value: the line names it" grep -q SOURCE_DATE_EPOCH "$first/err.txt"
    e2e_check "SOURCE_DATE_EPOCH $value: no zip made" test ! -e "$first/dist"
done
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

e2e_test_begin "README.txt's examples run as written, through cmd /c, in the unpacked folder"
# What the examples take as the user's: a capture saved with Control+Alt+S
# and the frames of a recording, in folder REC (README.txt names it so), that
# keep to the always-on rules.
cp -r "$unpacked/." .
mkdir -p "Glintra shots/REC"
cp face.png "Glintra shots/Glintra 2027-01-04 10-00-00.000.png"
for frame in 0 1; do
    convert -size 120x120 xc:black -fill white -draw "circle $((40 + 40 * frame)),60 $((44 + 40 * frame)),60" \
        "Glintra shots/REC/$(printf '%09d' $((frame * 60000))).png"
done
mapfile -t examples < <(tr -d '\r' <README.txt | sed -n 's/^  \(\.\\glintra-render\.exe .*\)$/\1/p')
e2e_check "README.txt has examples to run (${#examples[@]})" test "${#examples[@]}" -ge 4
# check_example_outputs LINE : the pictures a line names are there, and its
# --out-dir holds files.
check_example_outputs() {
    local word previous="" bad=0
    while IFS= read -r word; do
        word=${word//\\//}
        if [[ "$previous" == --out-dir ]]; then
            [[ -n "$(ls -A "$word" 2>/dev/null)" ]] || { echo "  ..   --out-dir $word holds no file"; bad=1; }
        elif [[ "$word" == *.png && "$word" != *[*?]* ]]; then
            [[ -s "$word" ]] || { echo "  ..   $word is missing or empty"; bad=1; }
        fi
        previous=$word
    done < <(xargs -n1 printf '%s\n' <<<"${1//\\/\\\\}")
    return $bad
}
# Each line as typed at the prompt: in a batch file, so that no conversion of
# arguments (Wine's, from the Linux side) touches its quotes.
for line in "${examples[@]}"; do
    printf '%s\r\n' "$line" >example.bat
    "$WINE64" cmd /c example.bat >example.out 2>&1 </dev/null
    rc=$?
    e2e_check_eq "$line: exit code" 0 "$rc"
    ((rc == 0)) || sed 's/^/       /' example.out | tail -n 3
    e2e_check "$line: its outputs are there" check_example_outputs "$line"
done
e2e_test_end

echo "$E2E_PASSED passed, $E2E_FAILED failed"
((E2E_FAILED == 0))
