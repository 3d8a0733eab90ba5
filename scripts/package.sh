#!/usr/bin/env bash
# package.sh - builds the Windows release package:
#   dist/glintra-light-<version>-windows-x64.zip
# holding glintra.exe, glintra-render.exe, README.txt and SHA256SUMS.
#
#   scripts/package.sh               (GLINTRA_PACKAGE_BUILD=DIR builds in DIR,
#                                     default build/package; a fresh build each time)
#
# The zip is reproducible: two runs on the same sources give the same bytes.
# The programs carry no build paths and no link time (CMakeLists.txt), every
# file in the zip has the time of the last commit (or SOURCE_DATE_EPOCH), the
# same mode, and the zip lists them in a fixed order without extra fields.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

step() { printf '\n=== %s\n' "$*"; }

step "installing missing packages"
scripts/install-deps.sh core windows package

version=$(scripts/version.sh)
if [[ -z "${SOURCE_DATE_EPOCH:-}" ]]; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null) || {
    echo "package.sh: not a git checkout; set SOURCE_DATE_EPOCH" >&2
    exit 2
  }
fi
build=$(realpath -m "${GLINTRA_PACKAGE_BUILD:-$root/build/package}")
name=glintra-light-$version-windows-x64
zip_path=$root/dist/$name.zip

step "building glintra.exe and glintra-render.exe (MinGW-w64, Release, stripped)"
rm -rf "$build"
cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_EXE_LINKER_FLAGS_RELEASE=-s -DGLINTRA_WERROR=ON -DGLINTRA_BUILD_TESTS=OFF \
  -DGLINTRA_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "${GLINTRA_JOBS:-4}" --target glintra glintra-render

step "packing $name.zip"
stage=$build/stage
mkdir -p "$stage" "$root/dist"
cp "$build/app/glintra.exe" "$build/tools/glintra-render/glintra-render.exe" "$stage/"
# Windows text: CR LF line ends.
sed -e "s/@VERSION@/$version/g" -e 's/$/\r/' packaging/README.txt >"$stage/README.txt"
files=(glintra.exe glintra-render.exe README.txt)
(cd "$stage" && sha256sum "${files[@]}" >SHA256SUMS)
files+=(SHA256SUMS)
(
  cd "$stage"
  chmod 0644 "${files[@]}"
  touch -d "@$SOURCE_DATE_EPOCH" "${files[@]}"
  rm -f "$zip_path"
  # -X: no extra fields (owners, extended times); -D: no folder entries.
  TZ=UTC zip -X -D -q -9 "$zip_path" "${files[@]}"
)
echo "package: $zip_path"
(cd "$stage" && sha256sum "$zip_path" | sed "s|$root/||")
