// dib_image.cpp - Win32 implementation of the GDI views of an Image (see dib_image.h).
#include "platform/win32/dib_image.h"

#include <cstdlib>
#include <cstring>

namespace glintra::win32 {

// Bridges an Image and GDI: one header layout serves both the direct blit and the section's
// bitmap. A section is built in order, bitmap, then DC, then selection, and its copy methods do
// nothing unless both it and the byte count fit.
BITMAPINFO BitmapInfoFor(int width, int height, int bitsPerPixel) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = WORD(bitsPerPixel);
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

void BlitImage(HDC dc, const Image& image) {
    if (image.Empty()) return;
    const BITMAPINFO info = BitmapInfoFor(image.Width(), image.Height(), image.BitsPerPixel());
    SetDIBitsToDevice(dc, 0, 0, DWORD(image.Width()), DWORD(image.Height()), 0, 0, 0,
                      UINT(image.Height()), image.Data(), &info, DIB_RGB_COLORS);
}

DibSection::DibSection(int width, int height, int bitsPerPixel) {
    if (width <= 0 || height == 0) return;
    const BITMAPINFO info = BitmapInfoFor(width, height, bitsPerPixel);
    bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
    if (bitmap_ == nullptr) {
        bits_ = nullptr;
        return;
    }
    dc_ = CreateCompatibleDC(nullptr);
    if (dc_ == nullptr) return;
    previous_ = SelectObject(dc_, bitmap_);
    // A negative height only marks top-down rows, so its absolute value counts them.
    size_ = Image::StrideFor(width, bitsPerPixel) * std::size_t(std::abs(height));
}

DibSection::~DibSection() {
    if (dc_ != nullptr) {
        // GDI does not delete a bitmap that is still selected into a DC, so the original object
        // goes back first.
        SelectObject(dc_, previous_);
        DeleteDC(dc_);
    }
    if (bitmap_ != nullptr) DeleteObject(bitmap_);
}

void DibSection::CopyFrom(const Image& image) {
    if (!Valid() || image.SizeBytes() != size_) return;
    // GDI may batch drawing calls; flushing keeps a pending one from landing on top of the bytes
    // copied in.
    GdiFlush();
    std::memcpy(bits_, image.Data(), size_);
}

void DibSection::CopyTo(Image& image) const {
    if (!Valid() || image.SizeBytes() != size_) return;
    // Without the flush, drawing still in the batch could be absent from the copy.
    GdiFlush();
    std::memcpy(image.Data(), bits_, size_);
}

}  // namespace glintra::win32
