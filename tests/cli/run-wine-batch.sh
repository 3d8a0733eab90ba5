#!/bin/sh
# run-wine-batch.sh - glintra-render.exe's batch form under Wine: worker
# threads of the static MinGW build, a non-ASCII file name, one bad input
# among good ones. The outputs must be byte for byte those of the native
# build's single form. Exits non-zero when a check fails.
#   GLINTRA_WIN_BUILD=build/windows-ci GLINTRA_NATIVE_BUILD=build/native-ci tests/cli/run-wine-batch.sh
set -eu
root="$(cd "$(dirname "$0")/../.." && pwd)"
exe="${GLINTRA_WIN_BUILD:-$root/build/windows-ci}/tools/glintra-render/glintra-render.exe"
native="${GLINTRA_NATIVE_BUILD:-$root/build/native-ci}/tools/glintra-render/glintra-render"
wine="${WINE64:-/usr/lib/wine/wine64}"
out="$root/build/wine-batch"
rm -rf "$out/work" && mkdir -p "$out/work/in/fénix" "$out/tmp"

export WINEPREFIX="$out/prefix" TMPDIR="$out/tmp" WINEDEBUG=-all LC_ALL=C.UTF-8
export WINEDLLOVERRIDES="winemenubuilder.exe=d"
cd "$out/work"
cp "$root/docs/viewer.png" in/viewer.png
cp "$root/docs/compare.png" "in/fénix/zifferblatt-ä.png"
cp "$root/docs/status-line.png" in/status.png
echo "not a picture" > in/notes.png

fail() { echo "wine batch: $*" >&2; exit 1; }
code=0
"$wine" "$exe" --jobs 3 --display amoled --out-dir made in/viewer.png in/notes.png \
    "in/fénix/zifferblatt-ä.png" in/status.png 2>stderr.txt || code=$?
[ "$code" = 2 ] || fail "exit code $code, expected 2"
tr -d '\r' < stderr.txt > stderr-lf.txt
grep -qx "glintra-render: in/notes.png: not a PNG file" stderr-lf.txt || fail "no error line: $(cat stderr-lf.txt)"
[ "$(tail -n 1 stderr-lf.txt)" = "glintra-render: 3 of 4 files rendered, 1 failed" ] ||
    fail "last line: $(tail -n 1 stderr-lf.txt)"
for pair in "in/viewer.png:viewer.png" "in/fénix/zifferblatt-ä.png:zifferblatt-ä.png" "in/status.png:status.png"; do
    input=${pair%%:*}
    name=${pair#*:}
    "$native" --display amoled "$input" expected.png
    cmp -s "made/$name" expected.png || fail "made/$name differs from the native single form"
done
[ ! -e made/notes.png ] || fail "made/notes.png was written"
echo "wine batch: ok"
