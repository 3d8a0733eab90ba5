#!/usr/bin/env bash
# make-notices.sh - writes THIRD-PARTY-NOTICES.txt: the licence texts of the
# libraries linked into the programs, copied from the copyright files of the
# Debian packages the build used, so that they are exactly what those
# packages ship.
#
#   packaging/make-notices.sh OUT            the Windows package (glintra.exe, glintra-render.exe)
#   packaging/make-notices.sh OUT linux      glintra-render on Linux (the .deb, cmake --install)
# Whole files: libspng, libdeflate, CLI11, zlib; of xfonts-base, the paragraph of the
# misc-fixed font that glintra-render bakes in. For Windows, from MinGW-w64
# only the paragraphs of the parts that are linked in (its C runtime and
# winpthreads, with the licence paragraphs they name); from GCC, its runtime
# library list and the GCC Runtime Library Exception (libgcc and libstdc++
# are linked in, on Linux too in the .deb's build).
# Exit 0, or 1 with one line when a package or a passage is missing.
set -euo pipefail
out=${1:?usage: make-notices.sh OUT [windows|linux]}
target=${2:-windows}
doc=/usr/share/doc

fail() { echo "make-notices: $*" >&2; exit 1; }

version_of() {
    dpkg-query -W -f='${Version}' "$1" 2>/dev/null || fail "package $1 is not installed"
}

# section TITLE PACKAGE USED-BY : the heading of one library's notice.
section() {
    local file=$doc/$2/copyright
    [[ -f "$file" ]] || fail "$file is missing"
    printf '\n%s\n%s\n' "========================================================================" "$1"
    printf 'Linked into: %s\n' "$3"
    printf 'Text from: %s (Debian package %s %s)\n' "$file" "$2" "$(version_of "$2")"
    printf '%s\n\n' "========================================================================"
}

# runtime_paragraphs FILE : the paragraphs of a machine-readable copyright
# file that cover the C runtime and winpthreads (and "Files: *"), then the
# stand-alone licence paragraphs they refer to, each as it stands.
runtime_paragraphs() {
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
        function files_of(p) { sub(/\n[A-Z][A-Za-z-]*:.*/, "", p); return p }
        function runtime(files) {
            return files ~ /^Files: \*$/ ||
                   files ~ /(^Files:|[ \t\n])(mingw-w64-crt\/|mingw-w64-libraries\/winpthreads\/(\*|include\/|src\/))/
        }
        function license_of(p) { return match(p, /(^|\n)License: [^\n]*/) ? substr(p, RSTART, RLENGTH) : "" }
        FNR == NR {
            if (/^Files:/ && runtime(files_of($0))) {
                names = license_of($0); sub(/^\n?License: */, "", names)
                n = split(names, parts, / (and|or) /)
                for (i = 1; i <= n; i++) needed[parts[i]] = 1
            }
            next
        }
        /^Files:/ { if (runtime(files_of($0))) print; next }
        /^License:/ { name = license_of($0); sub(/^License: */, "", name); if (name in needed) print }
    ' "$1" "$1"
}

# between FILE FIRST LAST : the lines of FILE from the first that matches
# the pattern FIRST to the next that matches LAST.
between() {
    local text
    text=$(sed -n "/$2/,/$3/p" "$1")
    grep -q -- "$3" <<<"$(tail -n 1 <<<"$text")" || fail "no passage from '$2' to '$3' in $1"
    printf '%s\n\n' "$text"
}

gcc_runtime() { # gcc_runtime PACKAGE USED-BY
    section "GCC runtime libraries (libgcc, libstdc++)" "$1" "$2"
    between "$doc/$1/copyright" "^The following runtime libraries are licensed" "^ - libvtv"
    between "$doc/$1/copyright" "^GCC RUNTIME LIBRARY EXCEPTION" \
        "requirements of the license of GCC\\."
}

windows_notices() {
    cat <<'HEAD'
Third-party notices for Glintra Light
=====================================

glintra.exe and glintra-render.exe contain code of the libraries below,
linked in when the programs were built. Their licences ask that binary
copies carry these notices. Each text is copied unchanged from the
copyright file of the Debian package the build used.
HEAD

    section "libspng (PNG reading and writing)" libspng-dev "glintra.exe, glintra-render.exe"
    cat "$doc/libspng-dev/copyright"

    section "libdeflate (PNG image data compression and decompression)" libdeflate-dev \
        "glintra.exe, glintra-render.exe"
    cat "$doc/libdeflate-dev/copyright"

    section "CLI11 (command-line parsing)" libcli11-dev glintra-render.exe
    cat "$doc/libcli11-dev/copyright"

    section "zlib (compression, used by libspng)" libz-mingw-w64-dev "glintra.exe, glintra-render.exe"
    cat "$doc/libz-mingw-w64-dev/copyright"

    section "The 6x13 cell font of X11's misc-fixed family (the captions of --labels)" xfonts-base \
        glintra-render.exe
    between "$doc/xfonts-base/copyright" "^font-misc-misc\\/COPYING:" "Public domain font"

    section "MinGW-w64 runtime (C runtime start-up and helpers, winpthreads)" \
        mingw-w64-x86-64-dev "glintra.exe, glintra-render.exe"
    runtime_paragraphs "$doc/mingw-w64-x86-64-dev/copyright"

    gcc_runtime gcc-mingw-w64-base "glintra.exe, glintra-render.exe"
}

# On Linux the C library stays the system's own (libc6); everything else is
# linked into the .deb's program. A build of your own may link libspng,
# libdeflate and zlib as shared libraries instead; the notices are the same.
linux_notices() {
    local gcc_base
    gcc_base=gcc-$(g++ -dumpversion 2>/dev/null | cut -d. -f1)-base
    cat <<'HEAD'
Third-party notices for Glintra Light
=====================================

glintra-render contains code of the libraries below, linked in when the
program was built. Their licences ask that binary copies carry these
notices. Each text is copied unchanged from the copyright file of the
Debian package the build used.
HEAD

    section "libspng (PNG reading and writing)" libspng-dev glintra-render
    cat "$doc/libspng-dev/copyright"

    section "libdeflate (PNG image data compression and decompression)" libdeflate-dev glintra-render
    cat "$doc/libdeflate-dev/copyright"

    section "CLI11 (command-line parsing)" libcli11-dev glintra-render
    cat "$doc/libcli11-dev/copyright"

    section "zlib (compression, used by libspng)" zlib1g glintra-render
    cat "$doc/zlib1g/copyright"

    section "The 6x13 cell font of X11's misc-fixed family (the captions of --labels)" xfonts-base \
        glintra-render
    between "$doc/xfonts-base/copyright" "^font-misc-misc\\/COPYING:" "Public domain font"

    gcc_runtime "$gcc_base" glintra-render
}

case "$target" in
    windows) windows_notices >"$out" ;;
    linux) linux_notices >"$out" ;;
    *) fail "unknown target '$target' (windows or linux)" ;;
esac
