// halftone.cpp - Win32 implementation of the halftone stretch (see halftone.h).
#include "platform/win32/halftone.h"

#include "platform/win32/dib_image.h"

namespace glintra::win32 {

// Stretches through two temporary sections: the source is copied into one, GDI scales it into a
// 24-bit second, and that is copied out. Empty sources and non-positive target sizes are refused.
bool StretchHalftone(const Image& source, Image& out, int width, int height) {
    if (source.Empty() || width <= 0 || height <= 0) return false;
    DibSection from(source.Width(), source.Height(), source.BitsPerPixel());
    DibSection to(width, height, 24);
    if (!from.Valid() || !to.Valid()) return false;
    from.CopyFrom(source);
    SetStretchBltMode(to.Dc(), HALFTONE);
    // Windows requires the brush origin to be set after choosing HALFTONE, or brushes misalign.
    SetBrushOrgEx(to.Dc(), 0, 0, nullptr);
    if (!StretchBlt(to.Dc(), 0, 0, width, height, from.Dc(), 0, 0, source.Width(), source.Height(),
                    SRCCOPY)) {
        return false;
    }
    // Reached only after a successful stretch, so a failure leaves out untouched.
    out.Reset(width, height, 24);
    to.CopyTo(out);
    return true;
}

}  // namespace glintra::win32
