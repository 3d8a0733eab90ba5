#!/bin/sh
# run-fuzz.sh [seconds] - builds the preference-file fuzz target with clang, ASan and
# UBSan, and runs it for the given time (default 60) on the seed corpus in corpus/.
# Put a crash input into corpus/ to keep it: the unit tests replay every file there.
# New inputs go to a scratch folder in the build tree, crash inputs to
# build/fuzz/artifacts/. Exits non-zero on a crash or a failed check.
set -eu
seconds="${1:-60}"
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
out="${GLINTRA_FUZZ_DIR:-$root/build/fuzz}"
mkdir -p "$out/artifacts" "$out/corpus"

clang++ -std=c++20 -g -O1 -Wall -Wextra \
    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I"$root" -I"$root/tests" \
    "$here/pref_fuzz.cpp" \
    "$root/settings/pref_file.cpp" "$root/settings/pref_storage_portable.cpp" \
    "$root/settings/preset_file.cpp" "$root/settings/light_settings.cpp" "$root/platform/file_access.cpp" \
    -o "$out/pref_fuzz"

"$out/pref_fuzz" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$out/artifacts/" \
    "$out/corpus" "$here/corpus"
