// picture_figures.h - how much of a screen a picture lights.
//
// AMOLED watches keep their always-on mode only while a face lights little of
// the screen; these are the figures to hold a face against that rule:
//   - litPercent: the share of pixels with any channel above 0;
//   - meanLuminancePercent: the mean relative luminance of all pixels, the
//     luminance share of the always-on rules (display/always_on.h), so white
//     is 100 %;
//   - colours: the number of distinct colours (red, green, blue).
// Alpha is not looked at.
//
//   PictureFigures f = MeasurePicture(image);
#pragma once

#include <cstdint>

#include "display/image.h"

namespace glintra::render {

struct PictureFigures {
    double litPercent = 0;
    double meanLuminancePercent = 0;
    std::int64_t colours = 0;
};

// The figures of a 24- or 32-bit image; all 0 for an empty one.
PictureFigures MeasurePicture(const Image& image);

// The lit share and mean luminance alone (colours left 0), without the cost
// of counting colours: for many frames in a row.
PictureFigures MeasureLight(const Image& image);

}  // namespace glintra::render
