// dib_image.h - GDI views of the portable Image.
//
// An Image already lies in memory as a bottom-up DIB (see display/image.h),
// so a BITMAPINFO describing it is all SetDIBitsToDevice needs. DibSection
// is a GDI bitmap with its own memory DC for the operations that need one
// (PrintWindow, StretchBlt, text rendering); its bytes copy to and from an
// Image of the same size and depth unchanged.
#pragma once

#include <windows.h>

#include "display/image.h"

namespace glintra::win32 {

// Header of a BI_RGB bitmap of the image's size and depth; a positive height
// means bottom-up rows, a negative one top-down rows.
BITMAPINFO BitmapInfoFor(int width, int height, int bitsPerPixel);

// Blits the whole image to (0, 0) of the device context, unscaled.
void BlitImage(HDC dc, const Image& image);

class DibSection {
  public:
    // A zero-filled (black) bitmap selected into a fresh memory DC; height
    // below 0 makes the rows top-down.
    DibSection(int width, int height, int bitsPerPixel);
    ~DibSection();
    DibSection(const DibSection&) = delete;
    DibSection& operator=(const DibSection&) = delete;

    bool Valid() const { return dc_ != nullptr && bits_ != nullptr; }
    HDC Dc() const { return dc_; }
    std::uint8_t* Bits() const { return static_cast<std::uint8_t*>(bits_); }
    std::size_t SizeBytes() const { return size_; }

    // Copies all bytes from or to an Image of the same shape (bottom-up sections only).
    void CopyFrom(const Image& image);
    void CopyTo(Image& image) const;

  private:
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ previous_ = nullptr;
    void* bits_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace glintra::win32
