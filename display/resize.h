// resize.h - the smooth resize of an image.
//
// SmoothResize picks the method the way the viewer does on Windows: a 24-bit
// image whose sides both exceed 80 pixels goes to the halftone stretch that
// the platform layer installs (GDI StretchBlt in HALFTONE mode); everything
// else, and every image when no halftone stretch is installed (Linux, the
// command-line renderer), is resampled with the separable Mitchell-Netravali
// cubic filter (B = C = 1/3, support widened by the reduction factor).
#pragma once

#include "display/image.h"

namespace glintra {

// Fills `out` (already shaped to the target size and source depth, or left
// to be shaped by the callee) with the halftone stretch of `source`.
// Returns false when the stretch failed.
using HalftoneStretch = bool (*)(const Image& source, Image& out, int width, int height);

// Installs the platform's halftone stretch (nullptr removes it).
void SetHalftoneStretch(HalftoneStretch stretch);

// True when SmoothResize would use the halftone stretch for this image.
bool UsesHalftoneStretch(const Image& source);

// The image resized to width x height (each >= 1) with the same depth.
// Returns false, leaving `out` untouched, when the resize failed.
bool SmoothResize(const Image& source, int width, int height, Image& out);

// The Mitchell-Netravali resampling alone, into an image of the same depth.
void MitchellResize(const Image& source, int width, int height, Image& out);

// The red, green and blue of MitchellResize's result as a 24-bit image, for
// a picture whose alpha is not wanted (drawn onto a 24-bit image). A 32-bit
// source's alpha byte is then not filtered at all, which leaves a quarter of
// the work out.
void MitchellResizeWithoutAlpha(const Image& source, int width, int height, Image& out);

}  // namespace glintra
