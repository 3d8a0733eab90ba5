// The choice of vector level: a pure function of the processor's features,
// capped by GLINTRA_SIMD, and a forced level is the level the stages then see.
#include <gtest/gtest.h>

#include <cstdlib>

#include "display/simd.h"

namespace glintra {
namespace {

// Hand-built feature sets go to SimdLevelFor and level/text pairs to CappedSimdLevel, so those
// tables give the same answers on any machine. The remaining tests read the real processor and
// environment through MachineSimdLevel and ActiveSimdLevel, and the last one also changes the
// level in use for the whole process. The seven adjacent bools convert silently if swapped, so the
// rows below depend on this parameter order.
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
    // Each level needs the ones beneath it: with SSE2 missing the answer is Plain even when the
    // other six flags are set. Avx2 needs all seven, and five rows each clear one of fma, avx,
    // osxsave, ymm or avx2 and drop to Ssse3.
    const Case cases[] = {
        {"nothing at all", Features(false, false, false, false, false, false, false), SimdLevel::Plain},
        {"SSE2 only", Features(true, false, false, false, false, false, false), SimdLevel::Sse2},
        {"SSSE3", Features(true, true, false, false, false, false, false), SimdLevel::Ssse3},
        {"SSSE3 bit without SSE2", Features(false, true, true, true, true, true, true), SimdLevel::Plain},
        {"FMA without AVX2", Features(true, true, true, true, true, true, false), SimdLevel::Ssse3},
        {"AVX2 without FMA", Features(true, true, false, true, true, true, true), SimdLevel::Ssse3},
        {"AVX2 without the AVX bit", Features(true, true, true, false, true, true, true), SimdLevel::Ssse3},
        {"AVX2 without OS support (no OSXSAVE)", Features(true, true, true, true, false, true, true),
         SimdLevel::Ssse3},
        {"AVX2 with YMM state not saved", Features(true, true, true, true, true, false, true),
         SimdLevel::Ssse3},
        {"AVX2 with FMA and OS support", Features(true, true, true, true, true, true, true), SimdLevel::Avx2},
        {"AVX2 and FMA but no SSSE3 bit", Features(true, false, true, true, true, true, true), SimdLevel::Sse2},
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
    // The lower of the two levels wins, so "avx2" on an Sse2 machine stays Sse2. A null, empty or
    // unknown value such as "sse" sets no cap.
    const Case cases[] = {
        {SimdLevel::Avx2, nullptr, SimdLevel::Avx2},     {SimdLevel::Avx2, "sse2", SimdLevel::Sse2},
        {SimdLevel::Avx2, "plain", SimdLevel::Plain},    {SimdLevel::Avx2, "ssse3", SimdLevel::Ssse3},
        {SimdLevel::Sse2, "avx2", SimdLevel::Sse2},      {SimdLevel::Ssse3, "AVX2", SimdLevel::Ssse3},
        {SimdLevel::Avx2, "", SimdLevel::Avx2},          {SimdLevel::Avx2, "sse", SimdLevel::Avx2},
        {SimdLevel::Plain, "avx2", SimdLevel::Plain},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CappedSimdLevel(c.machine, c.value), c.level)
            << SimdLevelName(c.machine) << " with " << (c.value ? c.value : "(unset)");
    }
}

// Run once plainly and once with GLINTRA_SIMD set (scripts/test.sh does both):
// the level in use is the machine's, capped by the environment.
TEST(SimdLevelChoice, TheLevelInUseIsTheMachinesCappedByTheEnvironment) {
    // getenv returns null when the variable is unset, which means no cap. This equality holds only
    // while no other test has left a forced level behind.
    EXPECT_EQ(ActiveSimdLevel(), CappedSimdLevel(MachineSimdLevel(), std::getenv("GLINTRA_SIMD")));
}

TEST(SimdLevelChoice, AForcedLevelIsTheLevelInUse) {
    const SimdLevel before = ActiveSimdLevel();
    for (SimdLevel l : {SimdLevel::Plain, SimdLevel::Sse2, SimdLevel::Ssse3, SimdLevel::Avx2}) {
        // The int comparison relies on the enumerators rising from Plain to Avx2. On an Ssse3
        // machine, asking for Avx2 yields Ssse3, while the three lower requests are granted as
        // asked. GLINTRA_SIMD plays no part in this limit.
        const SimdLevel expected = int(l) <= int(MachineSimdLevel()) ? l : MachineSimdLevel();
        EXPECT_EQ(SetActiveSimdLevel(l), expected) << SimdLevelName(l);
        EXPECT_EQ(ActiveSimdLevel(), expected) << SimdLevelName(l);
    }
    // Puts back the starting level, so tests that run later in this process do not inherit the
    // last forced one.
    SetActiveSimdLevel(before);
}

}  // namespace
}  // namespace glintra
