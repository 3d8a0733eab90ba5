#!/usr/bin/env bash
# Fetches the source of a library that a build compiles itself (the Windows
# cross build; the fuzz target, which instruments it). The source is Debian's
# own source package of the version this Debian release ships (the one the
# named -dev package installs natively), fetched with apt-get from the deb-src
# twin of the machine's own Debian sources and checked against their signed
# index; the system's apt configuration is left untouched. Nothing is fetched
# when DEST already holds FILE.
#   scripts/fetch-debian-source.sh SOURCE-PACKAGE DEV-PACKAGE FILE DEST
#   e.g. scripts/fetch-debian-source.sh libspng libspng-dev spng/spng.c build/deps/libspng
set -euo pipefail
cd "$(dirname "$0")/.."
(($# == 4)) || { echo "usage: fetch-debian-source.sh SOURCE-PACKAGE DEV-PACKAGE FILE DEST" >&2; exit 2; }
package="$1" dev="$2" file="$3" dest="$4"
[[ -f "$dest/$file" ]] && exit 0

. /etc/os-release
codename="${VERSION_CODENAME:?no Debian codename in /etc/os-release}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The URIs of the machine's Debian sources of this release, one-line or
# deb822 form, as deb-src lines.
uris=$( { cat /etc/apt/sources.list 2>/dev/null | awk -v c="$codename" \
            '$1 == "deb" && $0 ~ " "c"( |$)" { for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) { print $i; break } }';
          for f in /etc/apt/sources.list.d/*.sources; do
            [[ -f "$f" ]] || continue
            awk -v c="$codename" 'BEGIN { RS = ""; FS = "\n" }
              $0 ~ "Suites:[^\n]*(^| )"c"( |\n|$)" && $0 ~ "Components:[^\n]*main" {
                for (i = 1; i <= NF; i++) if ($i ~ /^URIs:/) { sub(/^URIs: */, "", $i); print $i } }' "$f"
          done; } | awk '!seen[$0]++' | grep -v -e security -e updates || true)
[[ -n "$uris" ]] || { echo "fetch-debian-source: no Debian package source for $codename found" >&2; exit 1; }
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
for uri in $uris; do
  echo "deb-src [signed-by=$keyring] $uri $codename main"
done >"$work/sources.list"

apt_opts=(-o Dir::Etc::SourceList="$work/sources.list" -o Dir::Etc::SourceParts=/nonexistent
          -o Dir::State::Lists="$work/lists" -o Dir::Cache="$work/cache" -o Debug::NoLocking=1
          -o APT::Sandbox::User=root)
mkdir -p "$work/lists/partial" "$work/cache/archives/partial" "$work/src"
apt-get "${apt_opts[@]}" update -qq
version=$(dpkg-query -W -f='${source:Version}' "$dev" 2>/dev/null || true)
(cd "$work/src" && apt-get "${apt_opts[@]}" source --download-only -qq "$package${version:+=$version}")
tarball=$(ls "$work"/src/"${package}"_*.orig.tar.* | head -n 1)
mkdir -p "$work/tree"
tar -xf "$tarball" -C "$work/tree" --strip-components=1
[[ -f "$work/tree/$file" ]] || { echo "fetch-debian-source: no $file in $tarball" >&2; exit 1; }
mkdir -p "$(dirname "$dest")"
rm -rf "$dest"
mv "$work/tree" "$dest"
echo "fetch-debian-source: $package ${version:-(newest)} in $dest"
