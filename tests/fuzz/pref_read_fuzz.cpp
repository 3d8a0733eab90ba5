// pref_read_fuzz.cpp - libFuzzer target for the preference file's reading path alone (the
// fast one; pref_fuzz.cpp adds the save-and-read-back round trip). The property lives in
// pref_fuzz_checks.h; a failed one aborts, so libFuzzer keeps the input. Built and run by
// run-fuzz.sh with ASan and UBSan.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "pref_fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const std::string why = glintra::test_support::CheckPrefReading(
        std::string_view(reinterpret_cast<const char*>(bytes), size));
    if (!why.empty()) {
        std::fprintf(stderr, "pref_read_fuzz: %s\n", why.c_str());
        std::abort();
    }
    return 0;
}
