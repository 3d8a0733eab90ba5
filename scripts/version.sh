#!/usr/bin/env bash
# Prints the project's version, the one number in CMakeLists.txt's project().
set -euo pipefail
cd "$(dirname "$0")/.."
version=$(sed -n 's/^project(GlintraLight VERSION \([0-9][0-9.]*\).*/\1/p' CMakeLists.txt)
[[ -n "$version" ]] || { echo "version.sh: no version in CMakeLists.txt" >&2; exit 1; }
echo "$version"
