// clip_image.h - the picture that Ctrl+C exports, as a CF_DIB block.
//
// MakeClipImage copies the last frame's work image, reduces it to the size
// the `scale` setting shows it at (the same rule as the reduced picture on
// screen) and applies the chosen colour vision, so the copy is the picture
// the viewer shows. PackDib lays an image out as CF_DIB wants it: a 40-byte
// BITMAPINFOHEADER with a positive height (rows bottom-up), 24 or 32 bits per
// pixel, BI_RGB, no colour table, then the pixel rows. The platform layer
// only opens the clipboard, empties it and sets these bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "display/frame.h"
#include "display/image.h"
#include "display/vision.h"

namespace glintra {

// The clip image for `work` at `scale` through `vision`, reduced and seen
// with the memory of `sim` (and its halftone stretch); false when `work` is
// empty.
bool MakeClipImage(DisplaySimulation& sim, const Image& work, std::int64_t scale, Image& clip,
                   Vision vision = {});

// The CF_DIB bytes of `image`.
std::vector<std::uint8_t> PackDib(const Image& image);

}  // namespace glintra
