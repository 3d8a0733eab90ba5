#!/bin/sh
# stop.sh - glintra-render.exe under Wine as a careless user meets it:
# Ctrl+C in the middle of a batch (Wine turns SIGINT into the console's Ctrl+C
# event), standard error closed, and output names that Windows turns into
# devices or shortens. Exits non-zero when a check fails.
#   tests/render-win32/stop.sh       (the builds of tests/builds.sh, or GLINTRA_WIN_BUILD=DIR GLINTRA_NATIVE_BUILD=DIR)
set -eu
root="$(cd "$(dirname "$0")/../.." && pwd)"
. "$root/tests/builds.sh"
glintra_builds "$root"
exe="$GLINTRA_WIN_BUILD/tools/glintra-render/glintra-render.exe"
native="$GLINTRA_NATIVE_BUILD/tools/glintra-render/glintra-render"
glintra_built "$exe" "$native" >&2 || exit 2
wine="${WINE64:-/usr/lib/wine/wine64}"
out="$root/build/wine-stop"
rm -rf "$out/work" && mkdir -p "$out/work/out" "$out/tmp"

export WINEPREFIX="$out/prefix" TMPDIR="$out/tmp" WINEDEBUG=-all LC_ALL=C.UTF-8
export WINEDLLOVERRIDES="winemenubuilder.exe=d"
. "$root/tests/wine-session.sh"
wine_session_start || exit 2
trap wine_session_end EXIT
cd "$out/work"
fail() { echo "wine stop: $*" >&2; exit 1; }
temporary_files() { find out -name '.glintra-*.tmp' | wc -l; }

# Ctrl+C: a slow batch (large pictures, a blur, two workers) over outputs that
# exist; once a temporary file shows, SIGINT. Exit 130, no temporary file,
# every output either its old bytes or the whole new picture.
convert -size 1200x1200 gradient:red-blue big.png
"$native" --blur 100 big.png expected.png
inputs=""
for i in $(seq 1 30); do
    cp big.png "in$i.png"
    echo "old $i" > "out/in$i.png"
    inputs="$inputs in$i.png"
done
# shellcheck disable=SC2086
"$wine" "$exe" --jobs 2 --blur 100 --out-dir out $inputs 2>/dev/null &
pid=$!
waited=0
until [ "$(temporary_files)" -gt 0 ]; do
    waited=$((waited + 1))
    [ "$waited" -lt 60000 ] || fail "no temporary file appeared"
    sleep 0.001
done
kill -INT "$pid"
code=0
wait "$pid" || code=$?
[ "$code" = 130 ] || fail "Ctrl+C: exit code $code, expected 130"
[ "$(temporary_files)" = 0 ] || fail "Ctrl+C left temporary files: $(find out -name '.glintra-*')"
replaced=0
for i in $(seq 1 30); do
    if cmp -s "out/in$i.png" expected.png; then
        replaced=$((replaced + 1))
    else
        [ "$(cat "out/in$i.png")" = "old $i" ] || fail "out/in$i.png is neither old nor whole"
    fi
done
[ "$replaced" -lt 30 ] || fail "Ctrl+C came after the batch"
echo "wine stop: Ctrl+C after $replaced of 30 outputs: exit 130, no temporary file, outputs whole"

# Standard error closed: no output takes its place.
cp "$root/docs/viewer.png" face.png
"$native" face.png face-expected.png
rm -rf made && mkdir made
args=""
for i in $(seq 1 20); do
    cp face.png "good$i.png"
    echo "not a picture" > "bad$i.png"
    args="$args good$i.png bad$i.png"
done
code=0
# shellcheck disable=SC2086
"$wine" "$exe" --jobs 4 --out-dir made $args 2>&- || code=$?
[ "$code" = 2 ] || fail "standard error closed: exit code $code, expected 2"
for i in $(seq 1 20); do
    cmp -s "made/good$i.png" face-expected.png || fail "made/good$i.png is not the picture"
done
echo "wine stop: standard error closed: every output whole"

# Names Windows turns into devices or shortens, and streams: "FACE.png::$DATA"
# is the input itself on NTFS.
face_sum=$(md5sum < face.png)
for name in CON.png nul aux.tar.png COM1 lpt9.png "b.png." "b.png " 'FACE.png::$DATA' "face.png:x"; do
    code=0
    "$wine" "$exe" face.png "$name" 2>stderr.txt || code=$?
    [ "$code" = 2 ] || fail "$name: exit code $code, expected 2"
    tr -d '\r' < stderr.txt > stderr-lf.txt
    grep -q -e "is a reserved device name on Windows" -e "ends in a dot or a space, which Windows drops" \
        -e "which Windows reads as a stream of another file" stderr-lf.txt || fail "$name: $(cat stderr-lf.txt)"
done
[ ! -e b.png ] || fail "b.png was written"
[ "$(md5sum < face.png)" = "$face_sum" ] && [ -z "$(find . -name '*:*')" ] || fail "a stream name was written"
# The same for a report and a heat map, before any other output is written.
for args in "--report NUL.json face.png out.png" "--aod-check --heatmap con.png --report r.json face.png"; do
    code=0
    # shellcheck disable=SC2086  # the words of the run
    "$wine" "$exe" $args 2>stderr.txt || code=$?
    [ "$code" = 2 ] || fail "$args: exit code $code, expected 2"
    tr -d '\r' < stderr.txt > stderr-lf.txt
    grep -q "is a reserved device name on Windows" stderr-lf.txt || fail "$args: $(cat stderr-lf.txt)"
done
[ ! -e out.png ] && [ ! -e r.json ] || fail "an output was written beside a device name"
echo "wine stop: device names, streams and names ending in a dot or a space refused"
echo "wine stop: ok"
