// halftone.h - the GDI halftone stretch behind Resizer::SmoothResize.
//
// StretchHalftone reduces (or enlarges) an image with StretchBlt in HALFTONE
// mode, brush origin (0, 0), SRCCOPY, into a new 24-bit image. The platform
// hands it to the viewer's display simulation (display/resize.h).
#pragma once

#include "display/image.h"

namespace glintra::win32 {

bool StretchHalftone(const Image& source, Image& out, int width, int height);

}  // namespace glintra::win32
