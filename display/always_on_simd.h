// always_on_simd.h - the vector paths of the always-on check's frame step
// (always_on.cpp).
//
// A frame goes through the check one row at a time in two passes: the first
// marks each pixel lit or dark (a mask of all ones or 0) and sums the row's
// luminance; the second extends or ends each pixel's run from those masks
// alone. The functions here do the same as the plain loops in always_on.cpp,
// with the same masks, sums and runs: LightRowAvx2 does the leading pixels of
// a row eight at a time and returns how many it did, ExtendRunsSse2 and
// ExtendRunsAvx2 do a whole row. Each exists only in builds with
// GLINTRA_HAVE_SSE2 / GLINTRA_HAVE_AVX2 (simd.h) and must only be called when
// ActiveSimdLevel allows it.
#pragma once

#include <cstdint>

#include "display/simd.h"

namespace glintra::simd_aod {

// Each channel value's weighted linear light in billionths of white; 0 for 0.
struct LuminanceTables {
    std::uint32_t red[256], green[256], blue[256];
};

// One row's per-pixel runs and what extends them.
struct RowRuns {
    std::uint32_t* run;
    std::uint32_t* ended;  // the lit time of the runs that have ended
    std::uint8_t* over;
    const std::uint32_t* lit;  // all ones where the pixel is lit, else 0
    std::uint32_t durationMs;
    std::uint32_t limit;
};

// The row's lit pixels and its longest run after the frame.
struct RowFigures {
    std::uint32_t lit = 0;
    std::uint32_t longest = 0;
};

// Extends the runs of pixels from..end-1 of a row by the frame's duration
// where lit and ends them elsewhere, adding each run that ends to `ended`;
// `figures` holds what pixels before `from` gave. The plain loop, which the
// vector paths end with.
RowFigures ExtendRuns(const RowRuns& r, int from, int end, RowFigures figures);

// What the first pass gives for the pixels it did.
struct RowLight {
    int done = 0;                 // how many leading pixels were done
    std::uint64_t luminance = 0;  // their luminance
    std::uint32_t any = 0;        // nonzero when one of them is lit
};

#if GLINTRA_HAVE_SSE2
RowFigures ExtendRunsSse2(const RowRuns& r, int width);
#endif

#if GLINTRA_HAVE_AVX2
// Marks lit[x] for the leading pixels of a row of `width` pixels of
// `bytesPerPixel` (3 or 4) bytes at `row` and sums their luminance.
RowLight LightRowAvx2(const LuminanceTables& t, const std::uint8_t* row, int bytesPerPixel,
                      int width, std::uint32_t* lit);
RowFigures ExtendRunsAvx2(const RowRuns& r, int width);
#endif

}  // namespace glintra::simd_aod
