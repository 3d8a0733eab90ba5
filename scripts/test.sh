#!/usr/bin/env bash
# Runs every test of Glintra Light on a Debian machine, installing what is
# missing first:
#   1. the native build (warnings as errors): unit tests and CLI tests (CTest),
#      and the unit tests once more with the vector paths held at SSE2;
#   2. the Windows cross build with MinGW-w64 (warnings as errors), and the
#      manifest, version and icon read back from glintra.exe;
#   3. the preset-file fuzz target, for a bounded time;
#   4. the Windows preset-file storage under Wine;
#   5. the end-to-end tests of the viewer under Wine on a private Xvfb;
#   6. the release package: built twice, the same bytes, its programs run under Wine.
# Options: --quick skips the fuzz run, the end-to-end and the package tests.
set -euo pipefail
cd "$(dirname "$0")/.."

quick=0
[[ "${1:-}" == "--quick" ]] && quick=1
jobs=$(nproc 2>/dev/null || echo 2)

step() { printf '\n=== %s\n' "$*"; }

step "installing missing packages"
groups=(core windows bench package)
((quick)) || groups+=(wine fuzz)
scripts/install-deps.sh "${groups[@]}"

step "native build and unit tests"
cmake --preset native-ci >/dev/null
cmake --build --preset native-ci -j "$jobs"
ctest --preset native-ci -j "$jobs"

step "unit tests again on the x86-64 baseline (GLINTRA_SIMD=sse2)"
GLINTRA_SIMD=sse2 build/native-ci/tests/glintra_tests --gtest_brief=1

step "Windows cross build (MinGW-w64)"
cmake --preset windows-ci >/dev/null
cmake --build --preset windows-ci -j "$jobs"

step "resources of glintra.exe"
tests/windows/resources.sh build/windows-ci/app/glintra.exe build/native-ci/tools/make-icon/glintra-make-icon

if ((quick)); then
  echo "quick run: fuzzing, end-to-end and package tests skipped"
  exit 0
fi

if [[ -x tests/fuzz/run-fuzz.sh ]]; then
  step "fuzzing the preset-file reader"
  tests/fuzz/run-fuzz.sh "${GLINTRA_FUZZ_SECONDS:-60}"
fi

if [[ -x tests/pref-win32/run.sh ]]; then
  step "preset-file storage under Wine"
  GLINTRA_WIN_BUILD="$PWD/build/windows-ci" tests/pref-win32/run.sh
fi

if [[ -x tests/e2e/run.sh ]]; then
  step "end-to-end tests under Wine"
  GLINTRA_WIN_BUILD="$PWD/build/windows-ci" GLINTRA_NATIVE_BUILD="$PWD/build/native-ci" tests/e2e/run.sh
fi

step "release package"
GLINTRA_WIN_BUILD="$PWD/build/windows-ci" GLINTRA_NATIVE_BUILD="$PWD/build/native-ci" tests/package/run.sh
