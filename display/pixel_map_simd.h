// pixel_map_simd.h - the vector paths of the whole-image mapping (pixel_map.cpp).
//
// Each function maps the leading pixels of a run or a row in whole blocks
// (16 pixels with SSSE3, 32 with AVX2) and returns how many it mapped; the
// caller maps the rest with the plain loop. Words are stored pixels read as
// little-endian 32-bit values (blue in the low byte). For the word outputs,
// every mapped word is ORed with the source word's bits in `keep` and then
// XORed with `flip`. The functions exist only in builds with
// GLINTRA_HAVE_SSSE3 / GLINTRA_HAVE_AVX2 (simd.h) and must only be called
// when ActiveSimdLevel allows them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "display/simd.h"

namespace glintra::simd_map {

// The 64 MIP words as byte tables for a byte shuffle: bytes[c][k][j] and
// bytes[c][k][16 + j] are byte c (blue, green, red) of word 16 k + j.
struct MipPieces {
    std::uint8_t bytes[3][4][32];
};
void FillMipPieces(const std::uint32_t* words, MipPieces& pieces);

#if GLINTRA_HAVE_SSSE3
std::size_t MipWordsSsse3(const MipPieces& t, const std::uint8_t* in, std::uint32_t* out,
                          std::size_t count, std::uint32_t keep, std::uint32_t flip);
int MipRow24Ssse3(const MipPieces& t, std::uint8_t* row, int width);
int MipRow24ToWordsSsse3(const MipPieces& t, const std::uint8_t* row, int width,
                         std::uint32_t* words, std::uint32_t flip);
#endif

#if GLINTRA_HAVE_AVX2
std::size_t MipWordsAvx2(const MipPieces& t, const std::uint8_t* in, std::uint32_t* out,
                         std::size_t count, std::uint32_t keep, std::uint32_t flip);
int MipRow24Avx2(const MipPieces& t, std::uint8_t* row, int width);
int MipRow24ToWordsAvx2(const MipPieces& t, const std::uint8_t* row, int width,
                        std::uint32_t* words, std::uint32_t flip);

// AMOLED: `lut` is the 2197 level words (alpha 0) at 169 b + 13 g + r.
std::size_t AmoledWordsAvx2(const std::uint32_t* lut, const std::uint8_t* in, std::uint32_t* out,
                            std::size_t count, std::uint32_t keep, std::uint32_t flip);
int AmoledRow24Avx2(const std::uint32_t* lut, std::uint8_t* row, int width);
int AmoledRow24ToWordsAvx2(const std::uint32_t* lut, const std::uint8_t* row, int width,
                           std::uint32_t* words, std::uint32_t flip);
#endif

}  // namespace glintra::simd_map
