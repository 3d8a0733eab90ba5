#!/bin/sh
# batch.sh - glintra-render.exe's batch form under Wine: worker
# threads of the static MinGW build, a non-ASCII file name, one bad input
# among good ones. The outputs must be byte for byte those of the native
# build's single form. Names that Windows holds for one (A.png and a.png,
# É.png and é.png) are one output, and an output that is another input by
# that rule writes nothing, in every form (the always-on check's heat map and
# report, the preset file as an input). Standard error to a pipe holds no
# progress line, a terminal does. Exits non-zero when a check fails.
#   tests/render-win32/batch.sh      (the builds of tests/builds.sh, or GLINTRA_WIN_BUILD=DIR GLINTRA_NATIVE_BUILD=DIR)
set -eu
root="$(cd "$(dirname "$0")/../.." && pwd)"
. "$root/tests/builds.sh"
glintra_builds "$root"
exe="$GLINTRA_WIN_BUILD/tools/glintra-render/glintra-render.exe"
native="$GLINTRA_NATIVE_BUILD/tools/glintra-render/glintra-render"
glintra_built "$exe" "$native" >&2 || exit 2
wine="${WINE64:-/usr/lib/wine/wine64}"
out="$root/build/wine-batch"
rm -rf "$out/work" && mkdir -p "$out/work/in/fénix" "$out/tmp"

export WINEPREFIX="$out/prefix" TMPDIR="$out/tmp" WINEDEBUG=-all LC_ALL=C.UTF-8
export WINEDLLOVERRIDES="winemenubuilder.exe=d"
. "$root/tests/wine-session.sh"
wine_session_start || exit 2
trap wine_session_end EXIT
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
grep -qx 'glintra-render: in\\notes.png: not a PNG file' stderr-lf.txt || fail "no error line: $(cat stderr-lf.txt)"
[ "$(tail -n 1 stderr-lf.txt)" = "glintra-render: 3 of 4 files rendered, 1 failed" ] ||
    fail "last line: $(tail -n 1 stderr-lf.txt)"
for pair in "in/viewer.png:viewer.png" "in/fénix/zifferblatt-ä.png:zifferblatt-ä.png" "in/status.png:status.png"; do
    input=${pair%%:*}
    name=${pair#*:}
    "$native" --display amoled "$input" expected.png
    cmp -s "made/$name" expected.png || fail "made/$name differs from the native single form"
done
[ ! -e made/notes.png ] || fail "made/notes.png was written"

# Standard error to a pipe: the error and the summary alone, no progress
# line. On a terminal (script's pseudo-terminal, Wine's console, which moves
# the cursor with escapes) the count and the rate are drawn. A read-only
# input is read as any other.
cp "$root/docs/viewer.png" in/read-only.png
chmod 0444 in/read-only.png
piped=$("$wine" "$exe" --jobs 1 --out-dir piped in/viewer.png in/notes.png in/read-only.png 2>&1 >/dev/null |
    od -An -c | tr -s ' \n' ' ')
expected=$(printf 'glintra-render: in\\notes.png: not a PNG file\r\nglintra-render: 2 of 3 files rendered, 1 failed\r\n' |
    od -An -c | tr -s ' \n' ' ')
[ "$piped" = "$expected" ] || fail "standard error to a pipe:$piped"
cmp -s piped/read-only.png piped/viewer.png || fail "the read-only input was not rendered as the others"
shown=$(script -qec "'$wine' '$exe' --jobs 1 --out-dir shown in/viewer.png in/notes.png in/read-only.png" /dev/null |
    sed 's/\x1b\[[0-9;?]*[A-Za-z]//g' | tr -d ' ')
case "$shown" in
*"glintra-render:3/3files,"*"files/s"*) ;;
*) fail "no progress line on a terminal: $shown" ;;
esac

# Names that differ only in case, ASCII or not, claim one output: the first
# input keeps it, the second is an error.
mkdir -p in/case
for name in A a É é; do cp "$root/docs/viewer.png" "in/case/$name.png"; done
code=0
"$wine" "$exe" --out-dir folded in/case/A.png in/case/a.png in/case/É.png in/case/é.png \
    2>stderr.txt || code=$?
tr -d '\r' < stderr.txt > stderr-lf.txt
[ "$code" = 2 ] || fail "case-folded names: exit code $code, expected 2"
for pair in "a:A" "é:É"; do
    second=${pair%%:*}
    first=${pair#*:}
    grep -qxF "glintra-render: in\\case\\$second.png: its output folded\\$second.png is already in\\case\\$first.png's (rename one, or use another --out-dir or --suffix)" stderr-lf.txt ||
        fail "no collision line for $second.png: $(cat stderr-lf.txt)"
done
[ "$(ls folded | sort | tr '\n' ' ')" = "A.png É.png " ] || fail "folded holds: $(ls folded)"

# An output that is another input by Windows' rules is not written over it.
mkdir -p x/in x/out
cp "$root/docs/viewer.png" x/in/face.png
cp "$root/docs/status-line.png" x/out/FACE.png
cp x/out/FACE.png before.png
code=0
"$wine" "$exe" --out-dir x/out x/in/face.png x/out/FACE.png 2>stderr.txt || code=$?
tr -d '\r' < stderr.txt > stderr-lf.txt
[ "$code" = 2 ] || fail "output over another input: exit code $code, expected 2"
grep -qF 'its output x\out\face.png is the input x\out\FACE.png' stderr-lf.txt ||
    fail "no line for the output over an input: $(cat stderr-lf.txt)"
cmp -s x/out/FACE.png before.png || fail "x/out/FACE.png was replaced"
[ "$(ls x/out)" = "FACE.png" ] || fail "x/out holds: $(ls x/out)"
# The same rule for every output of every form, the preset file an input:
# each run exits 2 with its one line and every file stays as it was.
printf '[Light]\r\nPreset3 = 3,0,0,255,180,0,0,4\r\n' > Glintra.ini
printf 'old' > É.out
cp Glintra.ini ini-before
cp x/in/face.png frame.png
while IFS='|' read -r args line; do
    code=0
    # shellcheck disable=SC2086  # the arguments are words of the table
    "$wine" "$exe" $args 2>stderr.txt >/dev/null || code=$?
    tr -d '\r' < stderr.txt > stderr-lf.txt
    [ "$code" = 2 ] || fail "$args: exit code $code, expected 2"
    [ "$(cat stderr-lf.txt)" = "glintra-render: $line" ] || fail "$args: $(cat stderr-lf.txt)"
    cmp -s Glintra.ini ini-before || fail "$args: Glintra.ini was replaced"
    [ "$(cat É.out)" = old ] || fail "$args: É.out was replaced"
    [ ! -e é.out ] && [ ! -e Ö.out ] && [ ! -e out.png ] || fail "$args: an output was written"
done <<'RUNS'
--aod-check --heatmap Ö.out --report ö.out frame.png|--heatmap and --report name the same file; nothing was written
--aod-check --preset glintra.INI:3 --heatmap GLINTRA.ini frame.png|--heatmap GLINTRA.ini: is the preset file; nothing was written
--preset Glintra.ini:3 --report glintra.ini frame.png out.png|--report glintra.ini: would replace the preset file Glintra.ini (give another file)
--preset Glintra.ini:3 frame.png GLINTRA.INI|frame.png: its output GLINTRA.INI is the preset file Glintra.ini (give another OUTPUT.png)
--report é.out frame.png É.OUT|--report é.out: would replace the output of frame.png (give another file)
RUNS
echo "wine batch: ok"
