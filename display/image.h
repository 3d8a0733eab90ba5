// image.h - an image in the stored device-independent-bitmap layout.
//
// Pixels are 24 or 32 bits deep; each pixel's bytes lie in memory as blue,
// green, red (and alpha); rows are stored bottom-up (the first row in memory
// is the bottom row of the picture); 24-bit rows are padded to a multiple of
// 4 bytes, 32-bit rows follow one another without gaps. This is exactly what
// a Windows DIB section holds, so the Win32 layer can hand the bytes to GDI
// unchanged.
//
//   Image img(416, 416, 24);            // all bytes 0
//   img.SetPixel(x, y, colour);          // y = 0 is the top row
//   uint8_t* bottom = img.StorageRow(0); // raw access in memory order
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "display/colour.h"

namespace glintra {

class Image {
  public:
    Image() = default;
    // A new image with every byte 0 (transparent black). bitsPerPixel is 24 or 32.
    Image(int width, int height, int bitsPerPixel);

    // Re-shapes the image, keeping the allocation when it is large enough.
    // Every byte is 0 afterwards.
    void Reset(int width, int height, int bitsPerPixel);

    // As Reset, for a caller that then writes every pixel: only the row
    // padding is cleared, the pixel bytes are left as they were (stale
    // content of the old shape), which saves a pass over the image.
    void ReshapeForOverwrite(int width, int height, int bitsPerPixel);

    // For a caller that fills the storage in a layout of its own before the
    // image's (a decoder's rows): re-shapes the image with at least `bytes`
    // bytes of storage and returns them: the caller writes every byte it
    // reads. EndScratch
    // then trims the storage to the image's size, keeping the allocation.
    std::uint8_t* ReshapeAsScratch(int width, int height, int bitsPerPixel, std::size_t bytes);
    void EndScratch() { bytes_.resize(stride_ * std::size_t(height_)); }

    bool Empty() const { return width_ <= 0 || height_ <= 0; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    int BitsPerPixel() const { return bitsPerPixel_; }
    int BytesPerPixel() const { return bitsPerPixel_ / 8; }
    std::size_t Stride() const { return stride_; }
    std::size_t SizeBytes() const { return bytes_.size(); }

    std::uint8_t* Data() { return bytes_.data(); }
    const std::uint8_t* Data() const { return bytes_.data(); }

    // Row i in memory order (0 = the picture's bottom row).
    std::uint8_t* StorageRow(int i) { return bytes_.data() + std::size_t(i) * stride_; }
    const std::uint8_t* StorageRow(int i) const { return bytes_.data() + std::size_t(i) * stride_; }

    // Picture row y (0 = the top row).
    std::uint8_t* Row(int y) { return StorageRow(height_ - 1 - y); }
    const std::uint8_t* Row(int y) const { return StorageRow(height_ - 1 - y); }

    // The pixel at (x, y) as a colour value; alpha is 255 for a 24-bit image.
    Colour Pixel(int x, int y) const;
    // Writes red, green, blue and, in a 32-bit image, alpha.
    void SetPixel(int x, int y, Colour c);

    // The stride of a row of the given width and depth.
    static std::size_t StrideFor(int width, int bitsPerPixel);

    friend bool operator==(const Image& a, const Image& b) = default;

  private:
    int width_ = 0;
    int height_ = 0;
    int bitsPerPixel_ = 24;
    std::size_t stride_ = 0;
    std::vector<std::uint8_t> bytes_;
};

}  // namespace glintra
