// simd.cpp - the run-time choice of vector instructions (see simd.h).
#include "display/simd.h"

#include <atomic>
#include <cstdlib>

#if GLINTRA_HAVE_SSE2
#if defined(_MSC_VER) && !defined(__clang__)
#include <immintrin.h>
#include <intrin.h>
#else
#include <cpuid.h>
#endif
#endif

namespace glintra {
namespace {

// The widest level whose functions this build carries.
constexpr SimdLevel BuildSimdLevel() {
#if GLINTRA_HAVE_AVX2
    return SimdLevel::Avx2;
#elif GLINTRA_HAVE_SSSE3
    return SimdLevel::Ssse3;
#elif GLINTRA_HAVE_SSE2
    return SimdLevel::Sse2;
#else
    return SimdLevel::Plain;
#endif
}

// Relies on the enum's numeric order, in which a higher level includes the ones below it.
SimdLevel Lower(SimdLevel a, SimdLevel b) {
    return int(a) < int(b) ? a : b;
}

#if GLINTRA_HAVE_SSE2
// CPUID leaf 1: SSE2 is EDX bit 26; SSSE3 ECX bit 9, FMA bit 12, OSXSAVE bit
// 27, AVX bit 28. Leaf 7: AVX2 is EBX bit 5. XCR0 bits 1 and 2: the system
// saves the XMM and YMM registers.
CpuFeatures ReadCpuFeatures() {
    CpuFeatures f;
    // Zeroed so that, when leaf 1 is not available, every flag tested below comes out false.
    unsigned regs[4] = {0, 0, 0, 0};  // EAX, EBX, ECX, EDX
#if defined(_MSC_VER) && !defined(__clang__)
    int r[4];
    __cpuid(r, 0);
    const unsigned maxLeaf = unsigned(r[0]);
    __cpuid(r, 1);
    for (int i = 0; i < 4; ++i) regs[i] = unsigned(r[i]);
#else
    const unsigned maxLeaf = __get_cpuid_max(0, nullptr);
    if (maxLeaf >= 1) __get_cpuid(1, &regs[0], &regs[1], &regs[2], &regs[3]);
#endif
    f.sse2 = (regs[3] & (1u << 26)) != 0;
    f.ssse3 = (regs[2] & (1u << 9)) != 0;
    f.fma = (regs[2] & (1u << 12)) != 0;
    f.osxsave = (regs[2] & (1u << 27)) != 0;
    f.avx = (regs[2] & (1u << 28)) != 0;
    // XGETBV raises an invalid-opcode fault unless the system has enabled XSAVE, so this test must
    // come before the read.
    if (f.osxsave) {
#if defined(_MSC_VER) && !defined(__clang__)
        const unsigned long long xcr0 = _xgetbv(0);
#else
        unsigned eax = 0, edx = 0;
        // ECX = 0 selects XCR0, which comes back split over EDX (high half) and EAX (low half).
        __asm__ volatile("xgetbv" : "=a"(eax), "=d"(edx) : "c"(0));
        const unsigned long long xcr0 = (static_cast<unsigned long long>(edx) << 32) | eax;
#endif
        // Both bits must be set: an XCR0 of 7 passes, while 3 (no YMM state) fails.
        f.ymmStateSaved = (xcr0 & 6) == 6;
    }
    // A leaf above the processor's maximum can return unrelated data, which could pass for an AVX2
    // bit.
    if (maxLeaf >= 7) {
#if defined(_MSC_VER) && !defined(__clang__)
        __cpuidex(r, 7, 0);
        f.avx2 = (unsigned(r[1]) & (1u << 5)) != 0;
#else
        unsigned a = 0, b = 0, c = 0, d = 0;
        __cpuid_count(7, 0, a, b, c, d);
        f.avx2 = (b & (1u << 5)) != 0;
#endif
    }
    return f;
}
#endif

SimdLevel DetectLevel() {
    // A processor with AVX2 running a GLINTRA_SIMD_BASELINE build gets Sse2 here.
    return Lower(SimdLevelFor(MachineCpuFeatures()), BuildSimdLevel());
}

// Lies outside the values of SimdLevel (0 to 3), so it cannot be mistaken for a chosen level.
constexpr int kUnset = -1;
// Relaxed order is enough, as no other data is published through this number.
std::atomic<int> g_active{kUnset};

}  // namespace

CpuFeatures MachineCpuFeatures() {
#if GLINTRA_HAVE_SSE2
    return ReadCpuFeatures();
#else
    return CpuFeatures{};
#endif
}

// Each test presumes the ones before it: a processor with AVX2 but no FMA ends at Ssse3, and one
// without SSE2 at Plain whatever else it reports.
SimdLevel SimdLevelFor(const CpuFeatures& cpu) {
    if (!cpu.sse2) return SimdLevel::Plain;
    if (!cpu.ssse3) return SimdLevel::Sse2;
    // The AVX2 paths also use FMA and the 256-bit registers, which only work
    // when the system saves them on a task switch.
    const bool avx2 = cpu.avx2 && cpu.fma && cpu.avx && cpu.osxsave && cpu.ymmStateSaved;
    return avx2 ? SimdLevel::Avx2 : SimdLevel::Ssse3;
}

SimdLevel CappedSimdLevel(SimdLevel machine, const char* environmentValue) {
    SimdLevel cap = SimdLevel::Avx2;
    if (environmentValue == nullptr || !ParseSimdLevel(environmentValue, cap)) return machine;
    // The cap can only lower: "ssse3" turns Avx2 into Ssse3, while "avx2" leaves an Sse2 machine
    // at Sse2.
    return Lower(machine, cap);
}

SimdLevel MachineSimdLevel() {
    // Detected once, on the first call; the language makes this initialisation thread-safe.
    static const SimdLevel machine = DetectLevel();
    return machine;
}

SimdLevel ActiveSimdLevel() {
    int level = g_active.load(std::memory_order_relaxed);
    if (level == kUnset) {
        // The environment is read only while no level is set, so later changes to GLINTRA_SIMD
        // have no effect.
        level = int(CappedSimdLevel(MachineSimdLevel(), std::getenv("GLINTRA_SIMD")));
        g_active.store(level, std::memory_order_relaxed);
    }
    return SimdLevel(level);
}

SimdLevel SetActiveSimdLevel(SimdLevel level) {
    // Only the machine's level limits the request; GLINTRA_SIMD is not consulted, so this can
    // raise the level above that cap.
    const SimdLevel used = Lower(level, MachineSimdLevel());
    g_active.store(int(used), std::memory_order_relaxed);
    return used;
}

std::string_view SimdLevelName(SimdLevel level) {
    switch (level) {
        case SimdLevel::Plain:
            return "plain";
        case SimdLevel::Sse2:
            return "sse2";
        case SimdLevel::Ssse3:
            return "ssse3";
        case SimdLevel::Avx2:
            return "avx2";
    }
    // Reached only by a value outside the enum.
    return "plain";
}

// The match is exact and case-sensitive, so "AVX2" is refused; `level` is written only on success.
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
