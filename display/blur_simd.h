// blur_simd.h - the vector paths of the visibility blur (blur.cpp).
//
// Each function does the leading part of a step of the blur in whole
// vectors and returns how far it got; the caller does the rest with the
// plain loop. The SSE2 forms start at `from` (where an AVX2 form stopped,
// or 0). Lanes follow the stored byte order blue, green, red, alpha, four
// to a pixel. The functions exist only in builds with GLINTRA_HAVE_SSE2 /
// GLINTRA_HAVE_AVX2 (simd.h) and must only be called when ActiveSimdLevel
// allows them.
//
//   std::size_t i = 0;
//   if (level >= SimdLevel::Avx2) i = simd_blur::CopyInvertedAvx2(pixels, out, bytes);
//   if (level >= SimdLevel::Sse2) i = simd_blur::CopyInvertedSse2(pixels, out, i, bytes);
//   for (; i < bytes; ++i) out[i] = std::uint8_t(~pixels[i]);
#pragma once

#include <cstddef>
#include <cstdint>

#include "display/simd.h"

namespace glintra::simd_blur {

// Stored bytes per pixel, one lane each.
inline constexpr int kLanes = 4;

#if GLINTRA_HAVE_SSE2
// Copies bytes from..bytes of `pixels` into `out`, every byte inverted, 16
// at a time.
std::size_t CopyInvertedSse2(const std::uint8_t* pixels, std::uint8_t* out, std::size_t from,
                             std::size_t bytes);

// Adds the bytes of `in` to the 16-bit column sums and subtracts those of
// `out` (either may be null), lanes from..lanes, 16 at a time.
int UpdateColumnSumsSse2(std::uint16_t* sums, const std::uint8_t* in, const std::uint8_t* out,
                         int from, int lanes);

// The window's running sum `run` (one per lane) slid along the row, four
// pixels at a time: each pixel gets 255 - floor((S + 0.5) / D) per lane,
// then the columns at `entering` are added and those at `leaving`
// subtracted. Leaves `run` where the plain loop goes on.
int BlurRowSse2(const std::uint16_t* entering, const std::uint16_t* leaving, std::uint8_t* row,
                int width, float inverse, std::uint32_t run[kLanes]);
#endif

#if GLINTRA_HAVE_AVX2
std::size_t CopyInvertedAvx2(const std::uint8_t* pixels, std::uint8_t* out, std::size_t bytes);
int UpdateColumnSumsAvx2(std::uint16_t* sums, const std::uint8_t* in, const std::uint8_t* out,
                         int lanes);

// The whole row from the column sums at `sums` (column 0, padded on both
// sides) for a box q columns wide, by differences of running sums kept in
// `running` (width + q + 1 pixels of lanes). Returns width.
int BlurRowAvx2(const std::uint16_t* sums, std::uint8_t* row, int width, int q, float inverse,
                std::uint32_t* running);
#endif

}  // namespace glintra::simd_blur
