#!/bin/sh
# run.sh - builds pref_storage_win32_check.exe with the MinGW-w64 cross compiler and runs it under
# Wine in a scratch folder with a private prefix. Exits non-zero when a check fails.
#   tests/platform/win32/run.sh            (output in build/pref-win32/)
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../../.." && pwd)"
out="${GLINTRA_PREF_WIN32_DIR:-$root/build/pref-win32}"
wine="${WINE64:-/usr/lib/wine/wine64}"
mkdir -p "$out/work" "$out/tmp"

cxx=x86_64-w64-mingw32-g++-posix
command -v "$cxx" >/dev/null 2>&1 || cxx=x86_64-w64-mingw32-g++
"$cxx" -std=c++20 -O1 -Wall -Wextra -Werror -static -DUNICODE -D_UNICODE -DNOMINMAX \
    -DWIN32_LEAN_AND_MEAN -I"$root" \
    "$here/pref_storage_win32_check.cpp" "$root/platform/win32/pref_storage_win32.cpp" \
    "$root/settings/pref_file.cpp" "$root/settings/pref_storage_portable.cpp" \
    "$root/settings/preset_file.cpp" "$root/display/light_settings.cpp" "$root/files/file_access.cpp" \
    "$root/platform/win32/text_utf16.cpp" \
    -o "$out/pref_storage_win32_check.exe"

export WINEPREFIX="$out/prefix" TMPDIR="$out/tmp" WINEDEBUG=-all LC_ALL=C.UTF-8
export WINEDLLOVERRIDES="winemenubuilder.exe=d"
. "$root/tests/wine-session.sh"
wine_session_start || exit 2
trap wine_session_end EXIT
cd "$out/work"
rm -f ./*.ini ./*.ini.* ./*.tmp-* ./*.tmp
# Links for the checks of links: a symbolic link to a file, and two hard links.
printf 'old\r\n' > Linked-target.ini
ln -s Linked-target.ini Linked.ini
printf 'old\r\n' > Hard-a.ini
ln Hard-a.ini Hard-b.ini
"$wine" "$out/pref_storage_win32_check.exe"
# What the program cannot see from inside Wine: the link is still a link.
if [ ! -L Linked.ini ] || [ "$(readlink Linked.ini)" != Linked-target.ini ]; then
    echo "FAIL the symbolic link Linked.ini was replaced"
    exit 1
fi
echo "ok   the symbolic link stays a link"
