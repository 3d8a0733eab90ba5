#!/usr/bin/env bash
# imports.sh - checks that each named exe imports only DLLs that every
# Windows has, so that it runs from its folder alone. Wine would hide a
# missing one when the DLL happens to lie beside the exe or in the prefix.
#
#   tests/windows/imports.sh EXE...
# Reads the import table with MinGW-w64's objdump. Prints ok/FAIL lines;
# exit 0 only when every exe passed.
set -uo pipefail
objdump=${OBJDUMP:-x86_64-w64-mingw32-objdump}
# The system's own DLLs the programs may use (compared without case).
system_dlls=" kernel32.dll user32.dll gdi32.dll shell32.dll msvcrt.dll advapi32.dll ole32.dll comdlg32.dll "
failed=0
for exe in "$@"; do
    if ! dlls=$("$objdump" -p "$exe" | awk '/DLL Name:/ {print tolower($3)}'); then
        echo "FAIL $exe: import table not readable"
        failed=1
        continue
    fi
    others=""
    for dll in $dlls; do
        [[ "$system_dlls" == *" $dll "* ]] || others+=" $dll"
    done
    if [[ -z "$others" ]]; then
        echo "  ok   $(basename "$exe") imports only system DLLs:" $dlls
    else
        echo "  FAIL $(basename "$exe") imports DLLs Windows does not have:$others"
        failed=1
    fi
done
exit "$failed"
