#!/usr/bin/env bash
# check-imports.sh - lists the DLLs each Windows exe imports and fails on any
# that Windows itself does not ship. Wine brings its own copies of many
# libraries (zlib1.dll, libwinpthread-1.dll, ...), so a program can pass every
# test under Wine and still not start on Windows; this reads the import
# tables instead of running the programs.
#
#   packaging/check-imports.sh EXE...
# Prints "ok   NAME: DLL, DLL" or "FAIL NAME imports ..." for each exe;
# exit 0 only when every exe passed, 2 when an exe cannot be read.
set -uo pipefail
objdump=${OBJDUMP:-x86_64-w64-mingw32-objdump}

# The DLLs of Windows 10 and 11 that the programs may use, lower case.
windows_dll() {
    case "$1" in
        kernel32.dll | user32.dll | gdi32.dll | msvcrt.dll | shell32.dll | advapi32.dll | \
            ole32.dll | oleaut32.dll | comctl32.dll | comdlg32.dll | shlwapi.dll | \
            uxtheme.dll | dwmapi.dll | version.dll | winmm.dll | ucrtbase.dll | api-ms-win-*.dll)
            return 0 ;;
    esac
    return 1
}

((${#@})) || { echo "usage: check-imports.sh EXE..." >&2; exit 2; }
failed=0
for exe in "$@"; do
    name=$(basename -- "$exe")
    if [[ ! -f "$exe" ]] || ! dump=$("$objdump" -p -- "$exe" 2>/dev/null) ||
        ! grep -q 'pei-x86-64' <<<"$dump"; then
        echo "FAIL $name: not a 64-bit Windows program that $objdump can read"
        exit 2
    fi
    dlls=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$dump" | tr 'A-Z' 'a-z' | sort -u)
    foreign=()
    for dll in $dlls; do windows_dll "$dll" || foreign+=("$dll"); done
    if ((${#foreign[@]})); then
        echo "FAIL $name imports ${foreign[*]}, which Windows does not ship"
        failed=1
    else
        echo "ok   $name: $(tr '\n' ' ' <<<"$dlls" | sed 's/ $//; s/ /, /g')"
    fi
done
exit $failed
