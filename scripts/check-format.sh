#!/usr/bin/env bash
# check-format.sh - every C and C++ file of the project is laid out as
# .clang-format says (Debian's clang-format), so that a change shows only what
# it changes.
#   scripts/check-format.sh          lists each file that differs; exit 1 if any
#   scripts/check-format.sh --fix    rewrites those files in place
set -u
cd "$(dirname "$0")/.." || exit 2
command -v clang-format >/dev/null || { echo "check-format: clang-format is missing (scripts/install-deps.sh core)" >&2; exit 2; }

fix=0
[[ "${1:-}" == "--fix" ]] && fix=1
bad=0
while IFS= read -r -d '' file; do
  if ! clang-format --style=file "$file" | cmp -s - "$file"; then
    if ((fix)); then
      clang-format --style=file -i "$file"
      echo "formatted $file"
    else
      echo "not formatted: $file (scripts/check-format.sh --fix)"
      bad=1
    fi
  fi
done < <(git ls-files -z -- '*.h' '*.hpp' '*.c' '*.cpp')
exit "$bad"
