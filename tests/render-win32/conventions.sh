#!/usr/bin/env bash
# conventions.sh - glintra-render.exe under Wine as Windows users start it:
#   1. file patterns ("*" and "?") that it expands itself, sorted, without
#      hidden and system files or folders, the folder part kept, in a folder
#      whose name has spaces and non-ASCII letters; a pattern that matches
#      nothing is an error naming it, and nothing is written; a name found
#      that begins with '-' is a file, never an option;
#   2. a start by double-click: alone in its console it shows the help and
#      waits for Enter. Wine gives a program started on a terminal (here a
#      pseudo-terminal made by script) a console of its own, as Explorer
#      does; started through cmd, the console has other processes and the
#      program behaves as on a command line.
#
#   GLINTRA_WIN_BUILD=build/windows-ci tests/render-win32/conventions.sh
# Scratch files in build/render-win32-conventions/. Prints ok/FAIL lines and
# "N failed"; exit 0 only when none failed.
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=${GLINTRA_CONVENTIONS_DIR:-$root/build/render-win32-conventions}
wine=${WINE64:-/usr/lib/wine/wine64}
. "$root/tests/builds.sh"
glintra_builds "$root"
exe=$(realpath -m "$GLINTRA_WIN_BUILD")/tools/glintra-render/glintra-render.exe
glintra_built "$exe" >&2 || exit 2
rm -rf "$out/work"
mkdir -p "$out/work" "$out/tmp"
export WINEPREFIX=$out/prefix TMPDIR=$out/tmp WINEDEBUG=-all LC_ALL=C.UTF-8
export WINEDLLOVERRIDES="winemenubuilder.exe=d"
. "$root/tests/wine-session.sh"
wine_session_start || exit 2
trap wine_session_end EXIT
trap 'exit 130' INT TERM
cd "$out/work" || exit 2

failures=0
check() { # check WHAT COMMAND...
    local what=$1
    shift
    if "$@"; then echo "ok   $what"; else echo "FAIL $what"; failures=$((failures + 1)); fi
}
check_eq() { # check_eq WHAT EXPECTED ACTUAL
    if [[ "$2" == "$3" ]]; then
        echo "ok   $1 ($3)"
    else
        echo "FAIL $1: expected '$2', got '$3'"
        # An exit code that differs is explained by what the program said.
        if [[ "$1" == *"exit code"* && -s stderr.bin ]]; then sed 's/^/  | /' stderr.bin | head -n 20; fi
        failures=$((failures + 1))
    fi
}

# One start of the program to get the cold start over with.
"$wine" "$exe" --version >/dev/null 2>&1 || echo "note: the first start under Wine ended with $?"

# --- file patterns ---------------------------------------------------------
folder="shots and more/Åsa ärlig"
mkdir -p "$folder/folder.png" out
convert -size 24x16 gradient:red-blue -depth 8 face.png
for name in b.png a.png C.png é.png z.PNG hidden.png system.png x.pngx notes.txt; do
    cp face.png "$folder/$name"
done
# x.pngx: Wine's FindFirstFileExW finds it for "*.png" through its short
# name (X~~~~J44.PNG), as Windows does with 8.3 names; it must not count.
"$wine" cmd /c attrib +h "$folder/hidden.png" >/dev/null 2>&1
"$wine" cmd /c attrib +s "$folder/system.png" >/dev/null 2>&1

# inputs_of REPORT : the inputs a JSON report names, in its order.
inputs_of() { sed -n 's/.*"input": *"\([^"]*\)".*/\1/p' "$1" | tr '\n' ' ' | sed 's/ $//'; }

# run ARGS... : glintra-render.exe with ARGS; sets rc, and err to its
# standard error without CR. The program ends with 0, 2 or 3 only; any other
# code means Wine did not run it to its end (seen once in CI, as 1, when
# each start still ran a Wine server of its own): that start is shown, with
# Wine's own error lines, and tried again.
run() {
    "$wine" "$exe" "$@" >stdout.txt 2>stderr.bin
    rc=$?
    if [[ $rc != [023] ]]; then
        echo "note: Wine ended glintra-render.exe $* with $rc; its standard error:"
        sed 's/^/  | /' stderr.bin | head -n 20
        WINEDEBUG=err+all,fixme-all "$wine" "$exe" "$@" >stdout.txt 2>stderr-debug.bin
        rc=$?
        echo "note: again, with Wine's error lines: $rc"
        sed 's/^/  | /' stderr-debug.bin | head -n 40
        "$wine" "$exe" "$@" >stdout.txt 2>stderr.bin
        rc=$?
        echo "note: a third time: $rc"
    fi
    err=$(tr -d '\r' <stderr.bin)
}

run --out-dir out --report report.json "$folder/*.png"
check_eq "*.png: exit code" 0 "$rc"
# Sorted as the file system orders names, by their upper case: É after Z.
check_eq "*.png: the matching files, sorted without regard to case, folder part kept" \
    "$folder/a.png $folder/b.png $folder/C.png $folder/z.PNG $folder/é.png" "$(inputs_of report.json)"
check_eq "*.png: their outputs" "C.png a.png b.png z.PNG é.png" "$(cd out && LC_ALL=C ls | tr '\n' ' ' | sed 's/ $//')"

rm -rf out report.json
run --out-dir out --report report.json "$folder/?.png" "$folder/notes.*"
check_eq "?.png and notes.*: exit code" 0 "$rc"
check_eq "? stands for one letter, each pattern expanded in its place" \
    "$folder/a.png $folder/b.png $folder/C.png $folder/z.PNG $folder/é.png $folder/notes.txt" \
    "$(inputs_of report.json)"

# From inside the folder, with backslashes: the names come back as typed.
rm -rf out report.json
(cd "$folder" && "$wine" "$exe" --out-dir ../../out --report ../../report.json \
    '.\b*.png' >/dev/null 2>&1)
check_eq "a folder part .\\ is kept as typed" ".\\b.png" "$(inputs_of report.json | sed 's/\\\\/\\/g')"

rm -rf out
run --out-dir out "$folder/a.png" "$folder/*.gif"
check_eq "a pattern that matches nothing: exit code" 2 "$rc"
# Named as every message names a file on Windows: with \ only.
check_eq "its one line names the pattern" "glintra-render: ${folder//\//\\}\\*.gif: no file matches this pattern" "$err"
check "nothing is written" test ! -e out

run "$folder/*.png"
check_eq "a single-file run given a pattern of five files: exit code" 2 "$rc"

run --out-dir=out -- "$folder/a*"
check_eq "after --, a pattern is a file argument too: exit code" 0 "$rc"
check_eq "... and its file is rendered" "a.png" "$(ls out 2>/dev/null | tr '\n' ' ' | sed 's/ $//')"

# A path given to the file system as it stands: its "?" is no wildcard.
raw='\\?\Z:'$(pwd | tr / '\\')'\'$(tr / '\\' <<<"$folder")
rm -rf out
run --out-dir out "$raw\a.png" "$raw\b*"
check_eq "\\?\ paths, plain and with a pattern: exit code" 0 "$rc"
check_eq "... and their files are rendered" "a.png b.png" "$(ls out 2>/dev/null | tr '\n' ' ' | sed 's/ $//')"

# Names a pattern finds are file names, also one that begins with '-' (an
# option's look) or is "-" (standard input's): given through their folder.
mkdir -p dash
for name in -a.png b.png -; do cp face.png "dash/$name"; done
rm -rf out report.json
(cd dash && "$wine" "$exe" --out-dir ../out --report ../report.json '*.png' '?' >/dev/null 2>../stderr.bin)
rc=$?
check_eq "*.png and ? finding -a.png and -: exit code" 0 "$rc"
check_eq "... each is a file, named through its folder" '.\-a.png b.png .\-' \
    "$(inputs_of report.json | sed 's/\\\\/\\/g')"
check_eq "... and rendered" "- -a.png b.png" "$(cd out 2>/dev/null && LC_ALL=C ls | tr '\n' ' ' | sed 's/ $//')"

# --- the start by double-click --------------------------------------------
# plain TEXT : TEXT as a terminal shows it, without its escape sequences and
# without spaces (Wine's console moves the cursor over them).
plain() { sed 's/\x1b\[[0-9;?]*[A-Za-z]//g' | tr -d '\r\n '; }
help=$("$wine" "$exe" --help 2>/dev/null | plain)

# Enter, typed four seconds after the start, ends the wait.
(sleep 4; printf '\r'; sleep 2) | timeout 30 script -qec "$wine $exe" /dev/null >own.txt 2>&1
rc=$?
shown=$(plain <own.txt)
check_eq "alone in its console, no arguments: exit code after Enter" 0 "$rc"
check "it shows the help" grep -qF -- "$help" <<<"$shown"
check "then it asks for Enter" grep -qF "PressEntertoclosethiswindow." <<<"$shown"
# Without Enter it is still waiting after five seconds.
(sleep 8) | timeout 5 script -qec "$wine $exe" /dev/null >/dev/null 2>&1
check_eq "without Enter it keeps the window open (timeout's exit code)" 124 "$?"
# timeout ends script, not always the Wine program that waits for Enter in
# its console: end every program of this prefix before the next start, so
# that none is left holding a console the next one would share.
wine_session_end
wine_session_start || exit 2

# Started by cmd, the console holds cmd too: the usual line, no waiting.
cp "$exe" here.exe
(sleep 8) | timeout 30 script -qec "$wine cmd /c here.exe" /dev/null >shared.txt 2>&1
check_eq "in cmd's console, no arguments: exit code, at once" 2 "$?"
check "it says what is missing" grep -qF "expectedINPUT.pngandOUTPUT.png" <<<"$(plain <shared.txt)"
check "it does not wait for Enter" eval '! grep -qF PressEnter <<<"$(plain <shared.txt)"'

# Standard input and output not a terminal (a script, a pipe): no console.
timeout 30 "$wine" "$exe" </dev/null >none.txt 2>&1
check_eq "without a console, no arguments: exit code, at once" 2 "$?"

echo "$failures failed"
((failures == 0))
