// png_codec.h - PNG files in and out of glintra-render.
//
// DecodePng reads a PNG of any common kind (8 or 16 bits, grey, palette, RGB
// or RGBA) into a 24-bit Image, the depth of a capture; alpha is dropped, as
// a capture has none. EncodePng writes an Image as an 8-bit RGB PNG.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "display/image.h"

namespace glintra::render {

// True when the bytes begin with the PNG signature.
bool LooksLikePng(const std::vector<std::uint8_t>& bytes);

// Decodes a PNG no larger than maxWidth x maxHeight into a 24-bit image.
// Returns false with a short reason ("not a PNG file", "image is ... pixels
// (allowed up to ...)", ...) in `error`.
bool DecodePng(const std::vector<std::uint8_t>& bytes, int maxWidth, int maxHeight, Image& out,
               std::string& error);

// The PNG file of the image (red, green, blue; alpha is not written).
// Empty when encoding failed.
std::vector<std::uint8_t> EncodePng(const Image& image);

}  // namespace glintra::render
