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

#if GLINTRA_HAVE_AVX2
// Reads and writes only the `width` pixels from `row` on.
void MapRowAvx2(std::uint8_t* row, int width, int bytesPerPixel, const VisionMatrix& matrix);
#endif

}  // namespace glintra::simd_vision
