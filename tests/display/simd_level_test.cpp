// The choice of vector level: a pure function of the processor's features,
// capped by GLINTRA_SIMD, and a forced level is the level the stages then see.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "display/simd.h"

namespace glintra {
namespace {

CpuFeatures Features(bool sse2, bool ssse3, bool fma, bool avx, bool osxsave, bool ymm, bool avx2) {
    CpuFeatures f;
    f.sse2 = sse2;
    f.ssse3 = ssse3;
    f.fma = fma;
    f.avx = avx;
    f.osxsave = osxsave;
    f.ymmStateSaved = ymm;
    f.avx2 = avx2;
    return f;
}

TEST(SimdLevelChoice, FollowsTheProcessorAndTheSystem) {
    struct Case {
        const char* what;
        CpuFeatures cpu;
        SimdLevel level;
    };
    const Case cases[] = {
        {"nothing at all", Features(false, false, false, false, false, false, false),
         SimdLevel::Plain},
        {"SSE2 only", Features(true, false, false, false, false, false, false), SimdLevel::Sse2},
        {"SSSE3", Features(true, true, false, false, false, false, false), SimdLevel::Ssse3},
        {"SSSE3 bit without SSE2", Features(false, true, true, true, true, true, true),
         SimdLevel::Plain},
        {"FMA without AVX2", Features(true, true, true, true, true, true, false), SimdLevel::Ssse3},
        {"AVX2 without FMA", Features(true, true, false, true, true, true, true), SimdLevel::Ssse3},
        {"AVX2 without the AVX bit", Features(true, true, true, false, true, true, true),
         SimdLevel::Ssse3},
        {"AVX2 without OS support (no OSXSAVE)",
         Features(true, true, true, true, false, true, true), SimdLevel::Ssse3},
        {"AVX2 with YMM state not saved", Features(true, true, true, true, true, false, true),
         SimdLevel::Ssse3},
        {"AVX2 with FMA and OS support", Features(true, true, true, true, true, true, true),
         SimdLevel::Avx2},
        {"AVX2 and FMA but no SSSE3 bit", Features(true, false, true, true, true, true, true),
         SimdLevel::Sse2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SimdLevelFor(c.cpu), c.level) << c.what;
    }
}

TEST(SimdLevelChoice, TheEnvironmentOnlyLowersTheLevel) {
    struct Case {
        SimdLevel machine;
        const char* value;
        SimdLevel level;
    };
    const Case cases[] = {
        {SimdLevel::Avx2, nullptr, SimdLevel::Avx2},  {SimdLevel::Avx2, "sse2", SimdLevel::Sse2},
        {SimdLevel::Avx2, "plain", SimdLevel::Plain}, {SimdLevel::Avx2, "ssse3", SimdLevel::Ssse3},
        {SimdLevel::Sse2, "avx2", SimdLevel::Sse2},   {SimdLevel::Ssse3, "AVX2", SimdLevel::Ssse3},
        {SimdLevel::Avx2, "", SimdLevel::Avx2},       {SimdLevel::Avx2, "sse", SimdLevel::Avx2},
        {SimdLevel::Plain, "avx2", SimdLevel::Plain},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CappedSimdLevel(c.machine, c.value), c.level)
            << SimdLevelName(c.machine) << " with " << (c.value ? c.value : "(unset)");
    }
}

// The flags the Linux kernel lists for the first processor, or an empty set.
std::set<std::string> KernelCpuFlags() {
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("flags", 0) != 0) continue;
        std::istringstream words(line.substr(line.find(':') + 1));
        std::set<std::string> flags;
        for (std::string w; words >> w;) flags.insert(w);
        return flags;
    }
    return {};
}

// The kernel reads the same CPUID bits, and lists avx only when it saves the
// YMM registers, so its flags are an outside check of what this build reads.
TEST(SimdLevelChoice, TheMachinesFeaturesAreThoseTheKernelLists) {
#if !defined(__linux__) || !defined(__x86_64__) || defined(GLINTRA_NO_SIMD)
    GTEST_SKIP() << "needs Linux on x86-64";
#else
    const std::set<std::string> flags = KernelCpuFlags();
    ASSERT_TRUE(flags.count("sse2")) << "no flags read from /proc/cpuinfo";
    const auto has = [&](const char* f) { return flags.count(f) == 1; };
    const CpuFeatures cpu = MachineCpuFeatures();
    EXPECT_EQ(cpu.sse2, has("sse2"));
    EXPECT_EQ(cpu.ssse3, has("ssse3"));
    // A kernel that does not save the YMM registers hides avx and what
    // builds on it, whatever CPUID says.
    const bool ymm = cpu.osxsave && cpu.ymmStateSaved;
    EXPECT_EQ(cpu.avx && ymm, has("avx"));
    EXPECT_EQ(cpu.fma && ymm, has("fma"));
    EXPECT_EQ(cpu.avx2 && ymm, has("avx2"));
#if !defined(GLINTRA_SIMD_BASELINE)
    EXPECT_EQ(MachineSimdLevel(), SimdLevelFor(cpu));
#endif
#endif
}

// Run once plainly and once with GLINTRA_SIMD set (scripts/test.sh does both):
// the level in use is the machine's, capped by the environment.
TEST(SimdLevelChoice, TheLevelInUseIsTheMachinesCappedByTheEnvironment) {
    EXPECT_EQ(ActiveSimdLevel(), CappedSimdLevel(MachineSimdLevel(), std::getenv("GLINTRA_SIMD")));
}

TEST(SimdLevelChoice, AForcedLevelIsTheLevelInUse) {
    const SimdLevel before = ActiveSimdLevel();
    for (SimdLevel l : {SimdLevel::Plain, SimdLevel::Sse2, SimdLevel::Ssse3, SimdLevel::Avx2}) {
        const SimdLevel expected = int(l) <= int(MachineSimdLevel()) ? l : MachineSimdLevel();
        EXPECT_EQ(SetActiveSimdLevel(l), expected) << SimdLevelName(l);
        EXPECT_EQ(ActiveSimdLevel(), expected) << SimdLevelName(l);
    }
    SetActiveSimdLevel(before);
}

}  // namespace
}  // namespace glintra
