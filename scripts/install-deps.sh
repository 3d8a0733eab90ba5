#!/usr/bin/env bash
# Installs the Debian packages Glintra Light builds and tests with, skipping
# those already present. Groups: core (native build and unit tests; xfonts-base
# for the caption font glintra-render bakes in; clang-format for the layout check), windows
# (cross compiler), wine (running and testing the viewer), bench (peer
# libraries for the benchmarks), fuzz (clang's sanitizer runtimes), package
# (reading resources and imports back from the exes, the release zip and the
# .deb with the libraries it needs (dpkg-dev), and git
# for the commit time and the copies of the sources), chroot (debootstrap, for
# tests/fresh-machine/run.sh), oracle (the outside implementations that
# tests/oracle/ works expected figures out with), x11 (the Linux viewer: XCB with
# its composite, shm and xkb extensions, xkbcommon, FreeType and fontconfig for
# its texts), x11-test (the Linux viewer's end-to-end suite: the XCB and
# wxWidgets stand-in simulators, Xvfb, a small window manager, the clipboard
# read back with xclip). The windows and fuzz
# groups also fetch the sources of libspng and libdeflate, which those builds
# compile.
#   scripts/install-deps.sh core windows wine
set -euo pipefail

declare -A groups=(
  [core]="cmake ninja-build g++ libgtest-dev libgmock-dev libbenchmark-dev libstb-dev libpng-dev libspng-dev zlib1g-dev libdeflate-dev libcli11-dev xfonts-base clang-format"
  [windows]="g++-mingw-w64-x86-64 libz-mingw-w64-dev"
  [wine]="wine64 xvfb xdotool imagemagick x11-utils"
  [bench]="libopencv-imgproc-dev libopencv-imgcodecs-dev libstb-dev imagemagick bc libvips-tools strace"
  [fuzz]="clang libclang-rt-14-dev"
  [chroot]="debootstrap"
  [package]="icoutils libxml2-utils imagemagick zip unzip git binutils-mingw-w64-x86-64 dpkg-dev"
  [oracle]="python3-colorspacious python3-skimage"
  [x11]="pkg-config libxcb1-dev libxcb-composite0-dev libxcb-shm0-dev libxcb-xkb-dev libxkbcommon-x11-dev libfreetype-dev libfontconfig-dev fonts-dejavu-core"
  [x11-test]="libxcb1-dev libwxgtk3.2-dev xvfb xdotool imagemagick x11-utils xclip openbox"
)

wanted=()
for group in "${@:-core}"; do
  [[ -n "${groups[$group]:-}" ]] || { echo "install-deps: unknown group '$group'" >&2; exit 2; }
  for pkg in ${groups[$group]}; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || wanted+=("$pkg")
  done
done

if ((${#wanted[@]})); then
  echo "install-deps: installing ${wanted[*]}"
  sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  # Another install may hold the package lock; wait for it instead of failing.
  lock_wait=(-o DPkg::Lock::Timeout=900)
  "${sudo_cmd[@]}" apt-get "${lock_wait[@]}" update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get "${lock_wait[@]}" install -y -qq --no-install-recommends "${wanted[@]}"
fi

for group in "${@:-core}"; do
  if [[ "$group" == windows || "$group" == fuzz ]]; then
    "$(dirname "$0")/fetch-spng-source.sh"
    "$(dirname "$0")/fetch-deflate-source.sh"
    break
  fi
done
