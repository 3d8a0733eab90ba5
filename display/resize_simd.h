// resize_simd.h - the vector paths of the smooth resize (resize.cpp), and
// what they share with its plain loops.
//
// Both passes of the Mitchell-Netravali resampling read the taps of their
// axis (AxisTaps) and must give the bytes of the double-precision sum,
// tap by tap in order, rounded (ExactByte). The vector passes sum in single
// precision, four bytes per SSE2 register or eight per AVX2 one, and redo
// in double precision every byte whose rounding that could change. They
// exist only in builds with GLINTRA_HAVE_SSE2 (simd.h) and must only be
// called when ActiveSimdLevel allows SSE2; they take the AVX2 forms where
// `level` allows those.
//
//   if (level >= SimdLevel::Sse2) {
//       simd_resize::VerticalPassVector(sourceRows, targetRows, rowBytes, taps, buffers, level);
//   }
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "display/simd.h"

namespace glintra::simd_resize {

// The taps of one axis: target pixel i reads `count` source pixels from
// first[i] on, with weights[i * count ...].
struct AxisTaps {
    std::vector<int> first;
    std::vector<double> weights;
    int count = 0;  // taps per target pixel; unused ones weigh 0 and repeat a valid pixel
    // The weights in single precision, four copies of each (a register's
    // worth), and how far a single-precision sum may lie from the double one
    // (see RoundFour).
    std::vector<float> singleWeights;
    float margin = 0.5f;
    // For the AVX2 pass, the taps two by two: for target pixel i at
    // (i (count + 1) / 2 + j) 8, four copies of the weights of taps 2 j and
    // 2 j + 1 (0 past the last tap).
    std::vector<float> tapPairWeights;
};

// A sum that is exactly a half in exact arithmetic (common at simple size
// ratios, where the weights are ratios of small numbers) can come out a few
// units in the last place below it; the tolerance lets it round up, as
// halves do, while lying far below any error that could matter otherwise.
constexpr double kHalfTolerance = 1e-9;

// floor(v + 0.5), halves upwards, clamped to 0..255.
inline std::uint8_t RoundToByte(double v) {
    const double r = std::floor(v + 0.5 + kHalfTolerance);
    return std::uint8_t(std::clamp(r, 0.0, 255.0));
}

// The double-precision sum of one byte over the taps, rounded: the result
// every faster form must reproduce.
inline std::uint8_t ExactByte(const double* w, int count, const std::uint8_t* v, int step) {
    double acc = 0.0;
    for (int t = 0; t < count; ++t) acc += w[t] * v[t * step];
    return RoundToByte(acc);
}

// The exact byte at b of a target row: the same byte of every tap row, in
// tap order, gathered into `column`.
inline std::uint8_t ExactColumnByte(const std::uint8_t* const* rows, const double* w, int count,
                                    int b, std::uint8_t* column) {
    for (int t = 0; t < count; ++t) column[t] = rows[t][b];
    return ExactByte(w, count, column, 1);
}

// The buffers the passes keep from one resize to the next; every element
// is written before it is read.
struct PassBuffers {
    std::vector<float> row;            // a source row as floats (horizontal pass)
    std::vector<float> ring;           // the tap rows as floats (vertical pass)
    std::vector<int> ringRow;          // which source row each ring slot holds
    std::vector<std::uint8_t> column;  // one byte of every tap row (exact sums)
};

#if GLINTRA_HAVE_SSE2
// Resamples each source row along x into the target row of the same index,
// from pixels of `inBytes` bytes to pixels of `outBytes` (4 to 3 drops the
// alpha byte, which is then not filtered). Uses buffers.row.
void HorizontalPassVector(const std::vector<const std::uint8_t*>& source,
                          const std::vector<std::uint8_t*>& target, int sourceWidth,
                          int targetWidth, int inBytes, int outBytes, const AxisTaps& taps,
                          PassBuffers& buffers, SimdLevel level);

// Resamples along y: every byte of a target row is the weighted sum of the
// same byte in the tap rows. Uses buffers.ring, ringRow and column.
void VerticalPassVector(const std::vector<const std::uint8_t*>& source,
                        const std::vector<std::uint8_t*>& target, int rowBytes,
                        const AxisTaps& taps, PassBuffers& buffers, SimdLevel level);
#endif

}  // namespace glintra::simd_resize
