// simd.h - which vector instructions the display stages use, chosen at run time.
//
// The shipped programs are built for the x86-64 baseline (SSE2). Wider paths
// (SSSE3, and AVX2 with the fused multiply-add that comes with it) are compiled into the same
// binary with per-function target attributes and taken only when the processor and the operating
// system support them. Every path gives the same bytes as the plain C++ one.
//
//   if (ActiveSimdLevel() >= SimdLevel::Avx2) { ... }   // in a stage
//   SetActiveSimdLevel(SimdLevel::Plain);                 // tests: force a path
//
// The environment variable GLINTRA_SIMD (plain, sse2, ssse3 or avx2) caps the
// level, so a run can be forced onto the baseline; building with
// GLINTRA_SIMD_BASELINE defined caps it at SSE2 for good, and GLINTRA_NO_SIMD
// at the plain loops.
#pragma once

#include <string_view>

namespace glintra {

// Avx2 stands for AVX2 and FMA together.
enum class SimdLevel { Plain = 0, Sse2 = 1, Ssse3 = 2, Avx2 = 3 };

// What the processor and the operating system offer, as CPUID and XGETBV
// report it.
struct CpuFeatures {
    bool sse2 = false;
    bool ssse3 = false;
    bool fma = false;
    bool avx = false;
    bool osxsave = false;        // the system uses XSAVE, so XGETBV may be read
    bool ymmStateSaved = false;  // XCR0: the system saves the XMM and YMM registers
    bool avx2 = false;
};

// The widest level a processor with these features can run: Avx2 needs AVX2,
// FMA, AVX and the system's saving of the YMM registers; Ssse3 needs SSSE3;
// Sse2 needs SSE2. A pure function of its argument.
SimdLevel SimdLevelFor(const CpuFeatures& cpu);

// What this processor and system report (all false where the build carries
// no vector code, or off x86-64).
CpuFeatures MachineCpuFeatures();

// `machine` capped by the value of GLINTRA_SIMD (null when it is unset); a
// value that names no level caps nothing.
SimdLevel CappedSimdLevel(SimdLevel machine, const char* environmentValue);

// The widest level this build can take on this machine.
SimdLevel MachineSimdLevel();

// The level the stages use: MachineSimdLevel, capped by GLINTRA_SIMD when it
// is set, or by the last SetActiveSimdLevel.
SimdLevel ActiveSimdLevel();

// Makes the stages use `level`, or MachineSimdLevel if that is lower.
// Returns the level now in use.
SimdLevel SetActiveSimdLevel(SimdLevel level);

// "plain", "sse2", "ssse3" or "avx2".
std::string_view SimdLevelName(SimdLevel level);

// The level named by `name` (as SimdLevelName gives it); false for any other text.
bool ParseSimdLevel(std::string_view name, SimdLevel& level);

}  // namespace glintra

// GLINTRA_TARGET_SSSE3 / GLINTRA_TARGET_AVX2 mark a function that may use
// those instructions; GLINTRA_HAVE_SSSE3 / GLINTRA_HAVE_AVX2 say whether this
// build carries such functions. GCC and Clang compile them with target
// attributes. MSVC accepts every intrinsic without flags, so it compiles the
// same functions unmarked and the run-time check alone picks the path.
#if !defined(GLINTRA_NO_SIMD) && (defined(__x86_64__) || defined(_M_X64) || defined(_M_AMD64))
#define GLINTRA_HAVE_SSE2 1
#if !defined(GLINTRA_SIMD_BASELINE)
#define GLINTRA_HAVE_SSSE3 1
#define GLINTRA_HAVE_AVX2 1
#endif
#endif

// GLINTRA_UNROLL(n) unrolls the next loop fully where the compiler allows,
// so that arrays of registers stay registers.
#if defined(__clang__)
#define GLINTRA_TARGET_SSSE3 __attribute__((target("ssse3")))
#define GLINTRA_TARGET_AVX2 __attribute__((target("avx2,fma")))
#define GLINTRA_UNROLL(n) _Pragma("unroll")
#elif defined(__GNUC__)
#define GLINTRA_TARGET_SSSE3 __attribute__((target("ssse3")))
#define GLINTRA_TARGET_AVX2 __attribute__((target("avx2,fma")))
#define GLINTRA_UNROLL_TEXT(n) _Pragma(#n)
#define GLINTRA_UNROLL(n) GLINTRA_UNROLL_TEXT(GCC unroll n)
#else
#define GLINTRA_TARGET_SSSE3
#define GLINTRA_TARGET_AVX2
#define GLINTRA_UNROLL(n)
#endif
