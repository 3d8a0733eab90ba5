#!/usr/bin/env bash
# imports.sh - every shipped program imports only DLLs that Windows itself has.
#
#   tests/windows/imports.sh EXE...
# Wine brings many DLLs of its own (zlib1.dll among them in some setups), so a
# program that starts under Wine may still not start on Windows. This reads
# each program's import table and fails on any DLL outside the list of
# Windows' own system DLLs below. Prints ok/FAIL lines; exit 0 only when all
# pass.
set -u
objdump=${OBJDUMP:-x86_64-w64-mingw32-objdump}
# The system DLLs the programs may use (compared without regard to case).
allowed="kernel32.dll user32.dll gdi32.dll msvcrt.dll shell32.dll advapi32.dll ole32.dll comdlg32.dll"
failed=0
for exe in "$@"; do
    if [[ ! -f "$exe" ]]; then
        echo "  FAIL $exe: not built"
        failed=1
        continue
    fi
    dlls=$("$objdump" -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
    foreign=""
    for dll in $dlls; do
        [[ " $allowed " == *" $dll "* ]] || foreign+=" $dll"
    done
    if [[ -z "$dlls" ]]; then
        echo "  FAIL $(basename "$exe"): no import table found"
        failed=1
    elif [[ -n "$foreign" ]]; then
        echo "  FAIL $(basename "$exe") needs DLLs Windows does not have:$foreign"
        failed=1
    else
        echo "  ok   $(basename "$exe") imports only $(echo $dlls | tr ' ' ',')"
    fi
done
exit $failed
