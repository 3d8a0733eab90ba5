// clipboard_formats.h - the forms the clipboard's picture is offered in.
//
// The core hands over a CF_DIB block (display/clip_image.h, PackDib): the
// X11 clipboard offers the same picture as image/png and image/bmp. These
// turn the block back into its picture and into a BMP file (a 14-byte file
// header before the block, unchanged).
#pragma once

#include <cstdint>
#include <vector>

#include "display/image.h"

namespace glintra::x11 {

// The picture of a block as PackDib lays it out (40-byte header, bottom-up
// rows of 24 or 32 bits); false, `out` untouched, for any other block.
bool ImageOfDib(const std::vector<std::uint8_t>& dib, Image& out);

// A BMP file of the block.
std::vector<std::uint8_t> BmpFileOf(const std::vector<std::uint8_t>& dib);

}  // namespace glintra::x11
