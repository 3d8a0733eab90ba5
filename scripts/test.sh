#!/usr/bin/env bash
# Runs every test of Glintra Light on a Debian machine, installing what is
# missing first:
#   1. the folders' include order (scripts/check-includes.sh) and the code's
#      layout (scripts/check-format.sh); the native
#      build (warnings as errors): unit tests and CLI tests (CTest),
#      and the unit tests once more with the vector paths held at SSE2; the
#      README's commands as written (tests/readme/run.sh), and that test
#      failing on a broken copy of the README; the Linux viewer (X11) built
#      with warnings as errors (its module tests are in the native build);
#   2. the Windows cross build with MinGW-w64 (warnings as errors), and the
#      manifest, version and icon read back from glintra.exe, and the DLLs the
#      programs import (only system ones);
#   3. the unit and CLI tests again, built with ASan and UBSan;
#   4. the fuzz targets (preference file, PNG reader), for a bounded time;
#   5. the Windows preset-file storage and glintra-render.exe (single files
#      and a batch) under Wine;
#   6. the end-to-end tests of the viewer under Wine on a private Xvfb, and
#      of the Linux viewer on a private Xvfb with Composite, across
#      processes, once bare and once under openbox, and the Linux viewer on
#      X servers without Composite and without MIT-SHM, ended by signals;
#   7. the release package: built twice, the same bytes, its programs run under Wine.
# Options: --quick skips the sanitizer build, the fuzz run, the Wine tests and
# the package test.
set -euo pipefail
cd "$(dirname "$0")/.."

quick=0
[[ "${1:-}" == "--quick" ]] && quick=1
jobs=$(nproc 2>/dev/null || echo 2)

step() { printf '\n=== %s\n' "$*"; }

step "installing missing packages"
groups=(core windows bench package x11)
((quick)) || groups+=(wine fuzz x11-test)
scripts/install-deps.sh "${groups[@]}"

step "peak-memory bounds go through tests/support/peak_memory.h"
# A sanitizer build's peaks are the sanitizer's own; the helper skips them
# there, so a test that reads a peak by itself would bound the sanitizer.
if grep -rln 'ru_maxrss\|VmHWM' tests | grep -v '^tests/support/peak_memory.h$'; then
  echo "these tests read a peak themselves; use WaitWithPeak from tests/support/peak_memory.h" >&2
  exit 1
fi

step "includes run only down the folder order (cmake/folder-order.txt)"
scripts/check-includes.sh

step "every C++ file laid out as .clang-format says"
scripts/check-format.sh

step "native build and unit tests"
cmake --preset native-ci >/dev/null
cmake --build --preset native-ci -j "$jobs"
ctest --preset native-ci -j "$jobs"

step "the Linux viewer (X11), warnings as errors"
cmake --preset linux-ci >/dev/null
cmake --build --preset linux-ci -j "$jobs" --target glintra
build/linux-ci/app/glintra --version

step "unit tests again on the x86-64 baseline (GLINTRA_SIMD=sse2)"
GLINTRA_SIMD=sse2 build/native-ci/tests/glintra_tests --gtest_brief=1

step "the README's commands, as written (it builds and installs glintra-render as it says)"
tests/readme/run.sh

step "the README test fails when a README command is broken"
tests/readme/run.sh --self-check --program build/native-ci/tools/glintra-render

step "Windows cross build (MinGW-w64)"
cmake --preset windows-ci >/dev/null
cmake --build --preset windows-ci -j "$jobs"

step "the Windows build without libspng's source stops at configure time, naming the fix"
tests/windows/no-spng.sh

step "resources of glintra.exe and glintra-render.exe"
tests/windows/resources.sh build/windows-ci/app/glintra.exe build/native-ci/tools/make-icon/glintra-make-icon \
  build/windows-ci/tools/glintra-render/glintra-render.exe

step "the Windows programs import only Windows' own DLLs"
tests/windows/imports.sh build/windows-ci/app/glintra.exe build/windows-ci/tools/glintra-render/glintra-render.exe

if ((quick)); then
  echo "quick run: sanitizer build, fuzzing, Wine and package tests skipped"
  exit 0
fi

step "native build with ASan and UBSan: unit and CLI tests"
cmake --preset native-asan >/dev/null
cmake --build --preset native-asan -j "$jobs"
ctest --preset native-asan -j "$jobs"

if [[ -x tests/fuzz/run-fuzz.sh ]]; then
  step "fuzzing the preference-file reader and the PNG reader"
  tests/fuzz/run-fuzz.sh "${GLINTRA_FUZZ_SECONDS:-60}"
fi

if [[ -x tests/platform/win32/run.sh ]]; then
  step "preset-file storage under Wine"
  GLINTRA_WIN_BUILD="$PWD/build/windows-ci" tests/platform/win32/run.sh
fi

if [[ -x tests/render-win32/run.sh ]]; then
  step "glintra-render.exe under Wine"
  GLINTRA_WIN_BUILD="$PWD/build/windows-ci" GLINTRA_NATIVE_BUILD="$PWD/build/native-ci" tests/render-win32/run.sh
fi

if [[ -x tests/render-win32/batch.sh ]]; then
  step "glintra-render.exe batch under Wine"
  GLINTRA_WIN_BUILD="$PWD/build/windows-ci" GLINTRA_NATIVE_BUILD="$PWD/build/native-ci" tests/render-win32/batch.sh
fi

if [[ -x tests/render-win32/stop.sh ]]; then
  step "glintra-render.exe under Wine: Ctrl+C, closed standard error, Windows device names"
  GLINTRA_WIN_BUILD="$PWD/build/windows-ci" GLINTRA_NATIVE_BUILD="$PWD/build/native-ci" tests/render-win32/stop.sh
fi

if [[ -x tests/e2e/run.sh ]]; then
  step "end-to-end tests under Wine"
  GLINTRA_WIN_BUILD="$PWD/build/windows-ci" GLINTRA_NATIVE_BUILD="$PWD/build/native-ci" tests/e2e/run.sh
fi

if [[ -x tests/e2e-x11/run.sh ]]; then
  step "end-to-end tests of the Linux viewer on Xvfb (bare, then under openbox)"
  # The viewer and the stand-ins (x11-test installed the stand-ins'
  # libraries above), all in the linux-ci build.
  cmake --build --preset linux-ci -j "$jobs"
  GLINTRA_LINUX_BUILD=$PWD/build/linux-ci tests/e2e-x11/run.sh
fi

if [[ -x tests/platform/x11/failures.sh ]]; then
  step "the Linux viewer without Composite, without MIT-SHM, and ended by signals"
  tests/platform/x11/failures.sh build/linux-ci
fi

step "release package"
GLINTRA_WIN_BUILD="$PWD/build/windows-ci" GLINTRA_NATIVE_BUILD="$PWD/build/native-ci" tests/package/run.sh
