// simd.cpp - the run-time choice of vector instructions (see simd.h).
#include "display/simd.h"

#include <atomic>
#include <cstdlib>

#if defined(_MSC_VER) && !defined(__clang__) && GLINTRA_HAVE_SSE2
#include <immintrin.h>
#include <intrin.h>
#endif

namespace glintra {
namespace {

#if GLINTRA_HAVE_AVX2 && defined(_MSC_VER) && !defined(__clang__)
// CPUID and XGETBV: SSSE3 is leaf 1 ECX bit 9, FMA bit 12; AVX2 is leaf 7
// EBX bit 5 and needs the system to save the YMM registers (OSXSAVE, then
// XCR0 bits 1-2). The AVX2 level also needs FMA.
SimdLevel DetectLevel() {
    int regs[4];
    __cpuid(regs, 0);
    const int maxLeaf = regs[0];
    __cpuid(regs, 1);
    const bool ssse3 = (regs[2] & (1 << 9)) != 0;
    const bool osxsave = (regs[2] & (1 << 27)) != 0;
    const bool avx = (regs[2] & (1 << 28)) != 0;
    const bool fma = (regs[2] & (1 << 12)) != 0;
    bool avx2 = false;
    if (maxLeaf >= 7 && osxsave && avx && fma && (_xgetbv(0) & 6) == 6) {
        __cpuidex(regs, 7, 0);
        avx2 = (regs[1] & (1 << 5)) != 0;
    }
    if (avx2) return SimdLevel::Avx2;
    return ssse3 ? SimdLevel::Ssse3 : SimdLevel::Sse2;
}
#elif GLINTRA_HAVE_AVX2
// The compiler's own check also makes sure the system saves the YMM
// registers. The AVX2 level also needs FMA.
SimdLevel DetectLevel() {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) return SimdLevel::Avx2;
    if (__builtin_cpu_supports("ssse3")) return SimdLevel::Ssse3;
    return SimdLevel::Sse2;
}
#elif GLINTRA_HAVE_SSE2
SimdLevel DetectLevel() {
    return SimdLevel::Sse2;
}
#else
SimdLevel DetectLevel() {
    return SimdLevel::Plain;
}
#endif

// The cap from GLINTRA_SIMD; an unset or unknown value caps nothing.
SimdLevel EnvironmentCap() {
    const char* text = std::getenv("GLINTRA_SIMD");
    SimdLevel level = SimdLevel::Avx2;
    if (text == nullptr || !ParseSimdLevel(text, level)) return SimdLevel::Avx2;
    return level;
}

SimdLevel Lower(SimdLevel a, SimdLevel b) {
    return int(a) < int(b) ? a : b;
}

constexpr int kUnset = -1;
std::atomic<int> g_active{kUnset};

}  // namespace

SimdLevel MachineSimdLevel() {
    static const SimdLevel machine = DetectLevel();
    return machine;
}

SimdLevel ActiveSimdLevel() {
    int level = g_active.load(std::memory_order_relaxed);
    if (level == kUnset) {
        level = int(Lower(MachineSimdLevel(), EnvironmentCap()));
        g_active.store(level, std::memory_order_relaxed);
    }
    return SimdLevel(level);
}

SimdLevel SetActiveSimdLevel(SimdLevel level) {
    const SimdLevel used = Lower(level, MachineSimdLevel());
    g_active.store(int(used), std::memory_order_relaxed);
    return used;
}

std::string_view SimdLevelName(SimdLevel level) {
    switch (level) {
        case SimdLevel::Plain: return "plain";
        case SimdLevel::Sse2: return "sse2";
        case SimdLevel::Ssse3: return "ssse3";
        case SimdLevel::Avx2: return "avx2";
    }
    return "plain";
}

bool ParseSimdLevel(std::string_view name, SimdLevel& level) {
    for (SimdLevel l : {SimdLevel::Plain, SimdLevel::Sse2, SimdLevel::Ssse3, SimdLevel::Avx2}) {
        if (name == SimdLevelName(l)) {
            level = l;
            return true;
        }
    }
    return false;
}

}  // namespace glintra
