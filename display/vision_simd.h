// vision_simd.h - the AVX2 path of the colour-vision stage (vision.cpp).
//
// MapRowAvx2 maps a whole row of 24- or 32-bit pixels in single precision,
// eight pixels at a time, and redoes exactly every pixel that a channel of
// lies too near a rounding edge for single precision to be sure of; the
// bytes are those of the exact path. It exists only in builds with
// GLINTRA_HAVE_AVX2 (simd.h) and must only be called when ActiveSimdLevel
// allows it.
#pragma once

#include <cstdint>

#include "display/simd.h"
#include "display/vision.h"

namespace glintra::simd_vision {

// The exact path (vision.cpp): maps `count` pixels of `bytesPerPixel` bytes
// in place through `matrix` in double precision.
void MapPixelsExact(std::uint8_t* px, int count, int bytesPerPixel, const VisionMatrix& matrix);

// The cache of colours already seen (vision.cpp): 1 << kCacheBits entries,
// each a colour as stored (0xRRGGBB, blue low) in its low half and what the
// vision makes of it in its high half, at the slot CacheSlot gives the
// colour. An empty entry holds kNoColour, which no colour equals.
inline constexpr int kCacheBits = 14;
inline constexpr std::uint32_t kCacheHash =
    0x9E3779B1u;  // the slot is the top bits of colour x this
inline constexpr std::uint32_t kNoColour = 0xFFFFFFFFu;
inline std::uint32_t CacheSlot(std::uint32_t colour) {
    return (colour * kCacheHash) >> (32 - kCacheBits);
}

#if GLINTRA_HAVE_AVX2
// Looks up the 8 x `blocks` pixels at px in the cache `entries`: each one
// found is replaced by its mapped colour (alpha kept), every other is left as
// it was and its index appended to missAt, which must have room for
// 8 x `blocks` indices. Returns how many were missed.
int LookUpBlocksAvx2(std::uint8_t* px, int blocks, int bytesPerPixel, const std::uint64_t* entries,
                     std::uint16_t* missAt);

// Reads and writes only the `width` pixels from `row` on.
void MapRowAvx2(std::uint8_t* row, int width, int bytesPerPixel, const VisionMatrix& matrix);
#endif

}  // namespace glintra::simd_vision
