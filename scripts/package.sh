#!/usr/bin/env bash
# package.sh - builds the release packages:
#   dist/glintra-light-<version>-windows-x64.zip
# holding glintra.exe, glintra-render.exe, README.txt, LICENSE,
# THIRD-PARTY-NOTICES.txt, face.png (a sample face) and SHA256SUMS, and
#   dist/glintra-light_<version>_<arch>.deb
# holding glintra-render for Linux (/usr/bin) with its licence and notices
# (/usr/share/doc/glintra-light): libspng, libdeflate, zlib and the C++
# runtime are linked in, so it depends on the C library alone.
#
#   scripts/package.sh               (GLINTRA_PACKAGE_BUILD=DIR builds in DIR,
#                                     default build/package; a fresh build each time)
#   SOURCE_DATE_EPOCH=SECONDS scripts/package.sh
#                                    (the files' time; needed outside a git
#                                     checkout, e.g. in an unpacked source tarball)
#
# Both are reproducible: two runs on the same sources give the same bytes.
# The programs carry no build paths and no link time (CMakeLists.txt), every
# file in the zip has the time of the last commit (or SOURCE_DATE_EPOCH), the
# same mode, and the zip lists them in a fixed order without extra fields.
# Exit 2 with one line when the time is missing or not a number.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

step() { printf '\n=== %s\n' "$*"; }

missing_time() {
  echo "package.sh: $root is not a git checkout; set SOURCE_DATE_EPOCH to the release time in seconds since 1970" >&2
  exit 2
}
check_time() {
  # Zip times start in 1980.
  if [[ ! "$SOURCE_DATE_EPOCH" =~ ^[0-9]{1,12}$ ]] || ((10#$SOURCE_DATE_EPOCH < 315532800)); then
    echo "package.sh: SOURCE_DATE_EPOCH must be seconds since 1970, from 1980 on (got '$SOURCE_DATE_EPOCH')" >&2
    exit 2
  fi
}
# A wrong time, or none and no .git to take it from: said before anything is
# installed or built.
if [[ -n "${SOURCE_DATE_EPOCH:-}" ]]; then
  check_time
elif [[ ! -e "$root/.git" ]]; then
  missing_time
fi

step "installing missing packages"
scripts/install-deps.sh core windows package x11

# The tree's own commit only: a tree without .git unpacked inside another
# checkout must not take that checkout's time.
commit_time() {
  local top
  top=$(git -C "$root" rev-parse --show-toplevel 2>/dev/null) || return 1
  [[ "$(realpath "$top")" == "$(realpath "$root")" ]] || return 1
  git -C "$root" log -1 --format=%ct 2>/dev/null
}
if [[ -z "${SOURCE_DATE_EPOCH:-}" ]]; then
  SOURCE_DATE_EPOCH=$(commit_time) || missing_time
  check_time
fi
export SOURCE_DATE_EPOCH=$((10#$SOURCE_DATE_EPOCH))

version=$(scripts/version.sh)
build=$(realpath -m "${GLINTRA_PACKAGE_BUILD:-$root/build/package}")
name=glintra-light-$version-windows-x64
# Both packages are made in the build folder and put into dist/ only when
# both are complete: a failed run leaves the packages of the run before whole.
zip_made=$build/$name.zip

step "building glintra.exe and glintra-render.exe (MinGW-w64, Release, stripped)"
# Each build starts afresh, but only a folder this script made is removed: a
# GLINTRA_PACKAGE_BUILD that names the sources, a home folder or / must not be.
marker=.glintra-package-build
made_here() {
  [[ -d "$build" && ! -L "$build" ]] || return 1
  [[ -f "$build/$marker" || -z "$(ls -A "$build")" ]] && return 0
  # A build folder of these sources from before the marker.
  grep -qxF "CMAKE_HOME_DIRECTORY:INTERNAL=$root" "$build/CMakeCache.txt" 2>/dev/null
}
if [[ -e "$build" || -L "$build" ]]; then
  if made_here; then
    rm -rf "$build"
  else
    echo "package.sh: $build is not a folder this script made; not removed (set GLINTRA_PACKAGE_BUILD to a new folder)" >&2
    exit 2
  fi
fi
mkdir -p "$build"
touch "$build/$marker"
cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_EXE_LINKER_FLAGS_RELEASE=-s -DGLINTRA_WERROR=ON -DGLINTRA_BUILD_TESTS=OFF \
  -DGLINTRA_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "${GLINTRA_JOBS:-4}" --target glintra glintra-render

step "packing $name.zip"
stage=$build/stage
mkdir -p "$stage"
cp "$build/app/glintra.exe" "$build/tools/glintra-render/glintra-render.exe" "$stage/"
# A program that needs a DLL Windows does not have must not be shipped.
packaging/check-imports.sh "$stage/glintra.exe" "$stage/glintra-render.exe"
# Windows text: CR LF line ends.
crlf() { sed -e 's/$/\r/'; }
sed -e "s/@VERSION@/$version/g" packaging/README.txt | crlf >"$stage/README.txt"
crlf <LICENSE >"$stage/LICENSE"
packaging/make-notices.sh "$build/notices.txt"
crlf <"$build/notices.txt" >"$stage/THIRD-PARTY-NOTICES.txt"
# A sample face to try README.txt's examples on: the capture of a face, as
# Control+Alt+S saves one.
cp docs/face.png "$stage/face.png"
files=(glintra.exe glintra-render.exe README.txt LICENSE THIRD-PARTY-NOTICES.txt face.png)
(cd "$stage" && sha256sum "${files[@]}" | crlf >SHA256SUMS)
files+=(SHA256SUMS)
(
  cd "$stage"
  chmod 0644 "${files[@]}"
  touch -d "@$SOURCE_DATE_EPOCH" "${files[@]}"
  # -X: no extra fields (owners, extended times); -D: no folder entries.
  TZ=UTC zip -X -D -q -9 "$zip_made" "${files[@]}"
)

step "building glintra-render and the Linux viewer (Release, stripped)"
# libspng and libdeflate from the sources the Windows build compiles, zlib's static library
# and the C++ runtime linked in: glintra-render needs nothing but libc6, the
# viewer (glintra) the X11 libraries Debian's tool names besides. No build
# folder reaches their bytes.
linux_build=$build/linux
prefix_maps="-ffile-prefix-map=$root/= -ffile-prefix-map=$linux_build/="
cmake -S "$root" -B "$linux_build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGLINTRA_WERROR=ON \
  -DGLINTRA_BUILD_TESTS=OFF -DGLINTRA_BUILD_BENCH=OFF -DGLINTRA_SPNG_FROM_SOURCE=ON \
  -DGLINTRA_DEFLATE_FROM_SOURCE=ON -DGLINTRA_X11=ON \
  -DZLIB_USE_STATIC_LIBS=ON -DCMAKE_C_FLAGS="$prefix_maps" -DCMAKE_CXX_FLAGS="$prefix_maps" \
  -DCMAKE_EXE_LINKER_FLAGS_RELEASE="-s -static-libstdc++ -static-libgcc" >/dev/null
cmake --build "$linux_build" -j "${GLINTRA_JOBS:-4}" --target glintra-render glintra_render_notices glintra

arch=$(dpkg --print-architecture)
deb_made=$build/glintra-light_${version}_$arch.deb
step "packing ${deb_made##*/}"
deb_root=$build/deb
DESTDIR=$deb_root cmake --install "$linux_build" --prefix /usr >/dev/null
doc_dir=$deb_root/usr/share/doc/glintra-light
# Debian's place for the licence of a package.
{ cat LICENSE; echo; cat "$doc_dir/THIRD-PARTY-NOTICES.txt"; } >"$doc_dir/copyright"
# The libraries the program still loads, as Debian's own tool names them.
shlibs=$build/shlibs
mkdir -p "$shlibs/debian"
printf 'Source: glintra-light\n\nPackage: glintra-light\nArchitecture: any\n' >"$shlibs/debian/control"
depends=$(cd "$shlibs" && dpkg-shlibdeps -O "$deb_root/usr/bin/glintra-render" "$deb_root/usr/bin/glintra" | sed -n 's/^shlibs:Depends=//p') ||
  { echo "package.sh: dpkg-shlibdeps could not name the libraries glintra-render and glintra need" >&2; exit 1; }
mkdir -p "$deb_root/DEBIAN"
# The viewer draws its texts with any scalable font fontconfig finds;
# without one it shows no texts, so a font package is recommended.
cat >"$deb_root/DEBIAN/control" <<CONTROL
Package: glintra-light
Version: $version
Architecture: $arch
Maintainer: Glintra Light developers <glintra-light@users.noreply.github.com>
Installed-Size: $(du -sk --exclude=DEBIAN "$deb_root" | cut -f1)
${depends:+Depends: $depends
}Recommends: fonts-dejavu-core
Section: graphics
Priority: optional
Description: watch faces as a real watch screen shows them
 glintra lays a window over the Garmin IQ simulator's display (X11) and
 shows it the way a 64-colour memory-in-pixel or an AMOLED watch screen
 would, under bright sun, dawn, cloudy or icy light. glintra-render does the
 same to PNG screenshots, shows them through other eyes, and checks
 always-on frames against the burn-in rules.
CONTROL
find "$deb_root" -type d -exec chmod 0755 {} +
find "$deb_root" -type f -exec chmod 0644 {} +
chmod 0755 "$deb_root/usr/bin/glintra-render" "$deb_root/usr/bin/glintra"
find "$deb_root" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
dpkg-deb --root-owner-group -Zxz --build "$deb_root" "$deb_made" >/dev/null

# Each through a temporary name beside its place, so that a package there is
# only ever replaced by a whole one; a link there is followed, and the file
# it leads to keeps its mode.
mkdir -p "$root/dist"
for made in "$zip_made" "$deb_made"; do
  place=$(realpath -m "$root/dist/${made##*/}")
  cp "$made" "$place.tmp$$"
  [[ -f "$place" ]] && chmod --reference="$place" "$place.tmp$$"
done
for made in "$zip_made" "$deb_made"; do
  place=$(realpath -m "$root/dist/${made##*/}")
  mv -f "$place.tmp$$" "$place"
  echo "package: $root/dist/${made##*/}"
done
(cd "$root" && sha256sum "dist/${zip_made##*/}" "dist/${deb_made##*/}")
