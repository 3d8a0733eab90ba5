// png_codec.h - PNG files in and out of glintra-render.
//
// DecodePng reads a PNG of any standard kind (1 to 16 bits, grey, palette,
// RGB, with or without alpha, interlaced or not) into a 24-bit Image, the
// depth of a capture; alpha is dropped, as a capture has none, and 16-bit
// channels are rounded to 8 bits. The input is treated as hostile: the
// declared size is checked against the caller's limits before any pixel
// memory is taken, every chunk checksum is checked, image data that inflates
// to more than the header declares is refused, and so is a palette index
// outside the palette. Memory stays within the decoded picture plus one row
// (plus a copy of the decoded rows for an interlaced file).
//
// EncodePng writes an Image losslessly and small: with a palette of 1, 2, 4 or
// 8 bits per pixel when it has at most 256 colours (a MIP picture has at most
// 64 unless the blur or a reduction mixes them), as 8-bit RGB otherwise; zlib level 9, and for RGB a filter chosen per row.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "display/image.h"

namespace glintra::render {

// True when the bytes begin with the PNG signature.
bool LooksLikePng(const std::vector<std::uint8_t>& bytes);

// Decodes a PNG of at least 1 x 1 and at most maxWidth x maxHeight pixels into
// a 24-bit image. Returns false with a short reason in `error`: "not a PNG
// file", "image is W x H pixels (allowed 1 x 1 up to MW x MH)" or
// "damaged PNG file (what is wrong)"; `out` is then empty.
bool DecodePng(const std::vector<std::uint8_t>& bytes, int maxWidth, int maxHeight, Image& out,
               std::string& error);

// The PNG file of the image (its colours; alpha is not written). Empty when
// encoding failed.
std::vector<std::uint8_t> EncodePng(const Image& image);

}  // namespace glintra::render
