// resize.h - the smooth resize of an image.
//
// A Resizer picks the method the way the viewer does on Windows: a 24-bit
// image whose sides both exceed 80 pixels goes to the halftone stretch that
// the platform layer hands in (GDI StretchBlt in HALFTONE mode); everything
// else, and every image when it was given no halftone stretch (Linux, the
// command-line renderer), is resampled with the separable Mitchell-Netravali
// cubic filter (B = C = 1/3, support widened by the reduction factor).
//
//   Resizer resizer(platform.Halftone());      // once; nullptr: the cubic filter only
//   resizer.SmoothResize(picture, 227, 227, reduced);   // per frame
//
// The Resizer keeps its working memory (the picture between the two passes,
// the taps of the last few sizes) from one resize to the next: a frame
// reduces to the same size every time, so after the first nothing is
// allocated. One Resizer serves one thread at a time.
#pragma once

#include <memory>

#include "display/image.h"

namespace glintra {

// Fills `out` (already shaped to the target size and source depth, or left
// to be shaped by the callee) with the halftone stretch of `source`.
// Returns false when the stretch failed.
using HalftoneStretch = bool (*)(const Image& source, Image& out, int width, int height);

class Resizer {
  public:
    explicit Resizer(HalftoneStretch halftone = nullptr);
    ~Resizer();
    Resizer(Resizer&&) noexcept;
    Resizer& operator=(Resizer&&) noexcept;

    // True when SmoothResize would use the halftone stretch for this image.
    bool UsesHalftoneStretch(const Image& source) const;

    // The image resized to width x height (each >= 1) with the same depth.
    // Returns false, leaving `out` untouched, when the resize failed.
    bool SmoothResize(const Image& source, int width, int height, Image& out);

    // The Mitchell-Netravali resampling alone, into an image of the same depth.
    void MitchellResize(const Image& source, int width, int height, Image& out);

    // The red, green and blue of MitchellResize's result as a 24-bit image,
    // for a picture whose alpha is not wanted (drawn onto a 24-bit image). A
    // 32-bit source's alpha byte is then not filtered at all, which leaves a
    // quarter of the work out.
    void MitchellResizeWithoutAlpha(const Image& source, int width, int height, Image& out);

    struct Memory;  // the buffers and taps, kept between resizes

  private:
    Memory& Buffers();

    HalftoneStretch halftone_;
    std::unique_ptr<Memory> memory_;  // made on first use
};

// Resizer().MitchellResize for a single picture: its working memory is given
// back at the end. A caller that resizes again and again keeps a Resizer.
void MitchellResize(const Image& source, int width, int height, Image& out);
void MitchellResizeWithoutAlpha(const Image& source, int width, int height, Image& out);

}  // namespace glintra
