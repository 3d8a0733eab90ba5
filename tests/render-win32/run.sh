#!/bin/sh
# run.sh - runs the Windows glintra-render.exe under Wine beside the native build and checks
# that both read every kept PNG fuzz input alike (same exit code, same one-line message),
# render the same pixels, and replace an existing output (a long name too) leaving no
# temporary file; then conventions.sh (file patterns, the start by double-click).
# Uses the builds of tests/builds.sh (GLINTRA_WIN_BUILD and GLINTRA_NATIVE_BUILD to choose).
#   tests/render-win32/run.sh            (scratch files in build/render-win32/)
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
out="${GLINTRA_RENDER_WIN32_DIR:-$root/build/render-win32}"
wine="${WINE64:-/usr/lib/wine/wine64}"
. "$root/tests/builds.sh"
glintra_builds "$root"
exe="$GLINTRA_WIN_BUILD/tools/glintra-render/glintra-render.exe"
native="$GLINTRA_NATIVE_BUILD/tools/glintra-render/glintra-render"
glintra_built "$exe" "$native" >&2 || exit 2
rm -rf "$out/work"
mkdir -p "$out/work" "$out/tmp"
export WINEPREFIX="$out/prefix" TMPDIR="$out/tmp" WINEDEBUG=-all LC_ALL=C.UTF-8
export WINEDLLOVERRIDES="winemenubuilder.exe=d"
. "$root/tests/wine-session.sh"
wine_session_start || exit 2
trap wine_session_end EXIT
cd "$out/work"

failures=0
check() {  # check WHAT COMMAND...
    what="$1"
    shift
    if "$@"; then echo "ok   $what"; else echo "FAIL $what"; failures=$((failures + 1)); fi
}

# The first start makes the prefix and says so on standard error; get it over with.
"$wine" "$exe" --version >/dev/null 2>&1 || true
check "--version" [ "$("$wine" "$exe" --version | tr -d '\r')" = "$("$native" --version)" ]

# Every kept fuzz input: the same verdict in words and exit code.
for f in "$root"/tests/fuzz/png-corpus/*; do
    name=$(basename "$f")
    cp "$f" "in-$name"
    set +e
    "$native" --filters-off "in-$name" native.png 2>native.err
    native_rc=$?
    "$wine" "$exe" --filters-off "in-$name" windows.png 2>windows.err
    windows_rc=$?
    set -e
    tr -d '\r' <windows.err >windows.txt
    check "$name: exit $native_rc on both" [ "$native_rc" = "$windows_rc" ]
    check "$name: same message" cmp -s native.err windows.txt
    if [ "$native_rc" = 0 ]; then
        check "$name: same pixels" [ "$(compare -metric AE native.png windows.png null: 2>&1)" = 0 ]
    fi
    rm -f native.png windows.png
done

# Inputs at the size limit (256 MB, sparse): one of exactly the limit is
# opened and read (not a PNG), one byte more is refused; as natively.
truncate -s $((256 << 20)) at-limit.png
truncate -s $(((256 << 20) + 1)) over-limit.png
for name in at-limit.png over-limit.png; do
    set +e
    "$native" "$name" native.png 2>native.err
    native_rc=$?
    "$wine" "$exe" "$name" windows.png 2>windows.err
    windows_rc=$?
    set -e
    tr -d '\r' <windows.err >windows.txt
    check "$name: exit $native_rc on both" [ "$native_rc" = "$windows_rc" ]
    check "$name: same message ($(cat native.err))" cmp -s native.err windows.txt
done
rm -f at-limit.png over-limit.png native.png windows.png

# A picture rendered under a light, then replaced in place; a 249-letter name.
convert -size 96x64 gradient:red-blue face.png
"$native" --light dawn --blur 20 face.png native.png
echo old >windows.png
long="$(printf 'n%.0s' $(seq 1 245)).png"
check "render replaces an existing output" "$wine" "$exe" --light dawn --blur 20 face.png windows.png
check "rendered pixels equal the native ones" \
    [ "$(compare -metric AE native.png windows.png null: 2>&1)" = 0 ]
check "a 249-letter output name" "$wine" "$exe" face.png "$long"
check "no temporary file left" [ -z "$(ls -a | grep -i '\.tmp' || true)" ]

# The always-on check: a recorded-like sequence, timed by its names, with
# every rule, gives the same verdict, summary line, heat map, worst frame's
# map and report on both.
mkdir -p rec
x=10
for t in 0000000 0060000 0120000 0181000; do
    convert -size 40x30 xc:black -fill white -draw "rectangle 2,2 5,5" -draw "point $x,20" "rec/$t.png"
    x=$((x + 3))
done
set +e
"$native" --aod-check --interval names --rules lit,time,luminance --heatmap native-heat.png \
    --worst-frame native-worst.png --report native.json rec/*.png 2>native.err
native_rc=$?
"$wine" "$exe" --aod-check --interval names --rules lit,time,luminance --heatmap windows-heat.png \
    --worst-frame windows-worst.png --report windows.json rec/*.png 2>windows.err
windows_rc=$?
set -e
# Windows names the frames with \ only, as it names every file: a frame
# whose name gives no time is named in its error line.
tr -d '\r' <windows.err >windows.txt
mkdir -p untimed
cp rec/0000000.png untimed/face.png
"$wine" "$exe" --aod-check --interval names untimed/face.png rec/0060000.png 2>untimed.err && true
check "--aod-check: the frame named with \\" grep -q 'untimed\\face.png: its name' untimed.err
tr '\\' / <windows.txt >windows-slashes.txt
check "--aod-check: exit 3 on both" [ "$native_rc" = 3 ] && [ "$windows_rc" = 3 ]
check "--aod-check: same summary line" cmp -s native.err windows-slashes.txt
check "--aod-check: same heat map" cmp -s native-heat.png windows-heat.png
check "--aod-check: same worst frame's map" cmp -s native-worst.png windows-worst.png
check "--aod-check: same report" cmp -s native.json windows.json
# The times are read from the names after the last separator, a backslash too.
set +e
"$wine" "$exe" --aod-check --interval names --rules lit,time,luminance 'rec\0000000.png' \
    'rec\0060000.png' 'rec\0120000.png' 'rec\0181000.png' 2>backslash.err
backslash_rc=$?
set -e
tr -d '\r' <backslash.err | tr '\\' / >backslash.txt
check "--aod-check: names with backslashes time it alike" \
    sh -c '[ "$1" = 3 ] && cmp -s native.err backslash.txt' sh "$backslash_rc"

# The help as Windows shows it: its file names, and its redirect through
# cmd, run here as the help gives it, byte for byte the native picture.
"$wine" "$exe" --help | tr -d '\r' >help.txt
check "--help: Windows file names" grep -q 'shots\\\*\.png' help.txt
check "--help: no / in its file names" sh -c '! grep -q "shots/" help.txt'
line=$(sed -n 's/^  cmd \/c "\(.*\)"$/\1/p' help.txt)
check "--help: the redirect through cmd /c" [ -n "$line" ]
cp "$exe" glintra-render.exe
"$native" --filters-off face.png native-same.png
"$wine" cmd /c "$line" 2>/dev/null || true
check "cmd /c \"$line\" writes the picture" cmp -s native-same.png same.png

echo "$failures failed"
echo "--- the Windows conventions: file patterns, a start by double-click"
"$here/conventions.sh" || failures=$((failures + 1))
[ "$failures" = 0 ]
