#!/bin/sh
# run-fuzz.sh [seconds] - builds the fuzz targets with clang, ASan and UBSan (no recovery)
# and runs each for the given time (default 60) on its seed corpus:
#   pref_read_fuzz  the preference file's reading path (corpus/)
#   png_fuzz        glintra-render's PNG reader over libspng and libdeflate (png-corpus/)
#   pref_fuzz       the preference file's save-and-read-back round trip (corpus/), for
#                   half the time: it is the slow one
# Put a crash input into corpus/ or png-corpus/ to keep it: the unit tests replay every
# file there. New inputs go to scratch folders in the build tree, crash inputs to
# build/fuzz/artifacts/. Exits non-zero on a crash or a failed check. Run longer with
# e.g. `tests/fuzz/run-fuzz.sh 3600`, or one target alone with GLINTRA_FUZZ_ONLY=png_fuzz.
set -eu
seconds="${1:-60}"
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
out="${GLINTRA_FUZZ_DIR:-$root/build/fuzz}"
only="${GLINTRA_FUZZ_ONLY:-}"
mkdir -p "$out/artifacts"

flags="-std=c++20 -g -O1 -Wall -Wextra -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all"
pref_sources="$root/settings/pref_file.cpp $root/settings/pref_storage_portable.cpp
    $root/settings/preset_file.cpp $root/settings/light_settings.cpp $root/files/file_access.cpp"

# libspng from its source (fetched by scripts/install-deps.sh fuzz), so that the fuzzer
# sees its branches too; the system's library otherwise.
spng_src="$root/build/deps/libspng/spng/spng.c"
if [ -f "$spng_src" ]; then
    clang -c -g -O1 -w -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all \
        -DSPNG_STATIC "$spng_src" -o "$out/spng.o"
    spng="$out/spng.o -I$(dirname "$spng_src") -DSPNG_STATIC"
else
    spng="-lspng"
fi

# The reading target leaves out comparison tracing, which costs it half its speed; the
# dictionary gives it the file's words instead. -O2 makes it about a fifth faster still.
# shellcheck disable=SC2086
clang++ $flags -O2 -fno-sanitize-coverage=trace-cmp -I"$root" -I"$root/tests" \
    "$here/pref_read_fuzz.cpp" $pref_sources -o "$out/pref_read_fuzz"
# shellcheck disable=SC2086
clang++ $flags -I"$root" -I"$root/tests" "$here/pref_fuzz.cpp" $pref_sources -o "$out/pref_fuzz"
# shellcheck disable=SC2086
clang++ $flags -I"$root" "$here/png_fuzz.cpp" "$root/tools/glintra-render/png_decode.cpp" \
    "$root/tools/glintra-render/png_encode.cpp" "$root/display/image.cpp" $spng -ldeflate -lz \
    -o "$out/png_fuzz"

run() {
    target="$1" time="$2" seeds="$3"
    shift 3
    [ -z "$only" ] || [ "$only" = "$target" ] || return 0
    echo "--- $target for ${time} s"
    mkdir -p "$out/corpus-$target"
    "$out/$target" -max_total_time="$time" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$out/artifacts/$target-" "$@" \
        "$out/corpus-$target" "$seeds"
}
run pref_read_fuzz "$seconds" "$here/corpus" -dict="$here/pref.dict"
run png_fuzz "$seconds" "$here/png-corpus"
run pref_fuzz "$(( (seconds + 1) / 2 ))" "$here/corpus"
