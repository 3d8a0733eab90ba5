// colour_difference.h - how far apart two colours look: CIELAB and CIEDE2000.
//
// LabFromColour takes an sRGB colour to CIELAB: each channel decoded with the
// exact sRGB curve, to XYZ through the sRGB matrix (rows 0.412453 0.357580
// 0.180423 / 0.212671 0.715160 0.072169 / 0.019334 0.119193 0.950227) and
// against the D65 white (0.95047, 1, 1.08883). Ciede2000 is the colour
// difference of Sharma, Wu and Dalal (2005) with kL = kC = kH = 1: about 1 is
// just noticeable side by side, 10 and more is plainly another colour.
//
//   double d = Ciede2000(LabFromColour(0x0000FF), LabFromColour(0x00FF00));
#pragma once

#include "display/colour.h"

namespace glintra {

struct Lab {
    double L, a, b;
};

// Alpha is ignored.
Lab LabFromColour(Colour colour);

double Ciede2000(const Lab& first, const Lab& second);

}  // namespace glintra
