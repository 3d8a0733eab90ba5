// png_fuzz.cpp - libFuzzer target for glintra-render's PNG input path (its reader over
// libspng and libdeflate). The properties live in png_fuzz_checks.h; a failed one aborts, so
// libFuzzer keeps the input. Built and run by run-fuzz.sh with ASan and UBSan, libspng
// instrumented with it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "png_fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const std::string why =
        glintra::test_support::CheckPngInput(std::vector<std::uint8_t>(bytes, bytes + size));
    if (!why.empty()) {
        std::fprintf(stderr, "png_fuzz: %s\n", why.c_str());
        std::abort();
    }
    return 0;
}
