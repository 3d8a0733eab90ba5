// halftone.h - the GDI halftone stretch behind SmoothResize.
//
// StretchHalftone reduces (or enlarges) an image with StretchBlt in HALFTONE
// mode, brush origin (0, 0), SRCCOPY, into a new 24-bit image. The platform
// installs it with SetHalftoneStretch (display/resize.h) at start-up.
#pragma once

#include "display/image.h"

namespace glintra::win32 {

bool StretchHalftone(const Image& source, Image& out, int width, int height);

}  // namespace glintra::win32
