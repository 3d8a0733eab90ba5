// png_palette.h - a picture of few colours as palette indices, so that it
// can be written as an indexed PNG (one byte a pixel instead of three, the
// same pixels).
//
//   IndexedPicture indexed;
//   if (IndexColours(image, indexed)) { ... write PLTE from indexed.palette
//                                       and the rows of indexed.indices ... }
#pragma once

#include <cstdint>
#include <vector>

#include "display/image.h"

namespace glintra::render {

inline constexpr int kMaxPaletteColours = 256;

struct IndexedPicture {
    // Red, green, blue of each entry, in the order the colours first occur
    // (top row first, left to right).
    std::vector<std::uint8_t> palette;
    // One index a pixel, rows top first, width bytes each.
    std::vector<std::uint8_t> indices;
    int ColourCount() const { return int(palette.size() / 3); }
};

// Fills `out` when the image (24 or 32 bits; alpha is not looked at) has at
// most 256 distinct colours; false, with `out` unspecified, when it has more.
bool IndexColours(const Image& image, IndexedPicture& out);

}  // namespace glintra::render
