// image.cpp - storage and pixel access of Image (see image.h).
#include "display/image.h"

#include <algorithm>

namespace glintra {

Image::Image(int width, int height, int bitsPerPixel) {
    Reset(width, height, bitsPerPixel);
}

std::size_t Image::StrideFor(int width, int bitsPerPixel) {
    if (width <= 0) return 0;
    const std::size_t rowBytes = std::size_t(width) * std::size_t(bitsPerPixel / 8);
    // Rounds up to a multiple of 4: 5 pixels of 24 bits take 15 bytes, giving 16, while 4 pixels
    // take 12 and stay 12.
    return (rowBytes + 3) & ~std::size_t(3);
}

void Image::Reset(int width, int height, int bitsPerPixel) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    // Any depth other than 32 becomes 24, so a pixel has either 3 or 4 bytes.
    bitsPerPixel_ = bitsPerPixel == 32 ? 32 : 24;
    stride_ = StrideFor(width_, bitsPerPixel_);
    bytes_.assign(stride_ * std::size_t(height_), 0);
}

void Image::ReshapeForOverwrite(int width, int height, int bitsPerPixel) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    bitsPerPixel_ = bitsPerPixel == 32 ? 32 : 24;
    stride_ = StrideFor(width_, bitsPerPixel_);
    // Growth adds zero bytes, but those already held keep their old values, padding positions
    // included.
    bytes_.resize(stride_ * std::size_t(height_));
    const std::size_t rowBytes = std::size_t(width_) * std::size_t(BytesPerPixel());
    // Rows without padding, such as all 32-bit ones, need no clearing.
    if (rowBytes == stride_) return;
    for (int i = 0; i < height_; ++i) {
        // Equality compares the whole storage, so stale padding would make two images with the
        // same pixels differ.
        std::fill(StorageRow(i) + rowBytes, StorageRow(i) + stride_, std::uint8_t(0));
    }
}

std::uint8_t* Image::ReshapeAsScratch(int width, int height, int bitsPerPixel, std::size_t bytes) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    bitsPerPixel_ = bitsPerPixel == 32 ? 32 : 24;
    stride_ = StrideFor(width_, bitsPerPixel_);
    // The larger size wins, so the final image fits even when fewer scratch bytes are asked for.
    bytes_.resize(std::max(bytes, stride_ * std::size_t(height_)));
    return bytes_.data();
}

Colour Image::Pixel(int x, int y) const {
    // Row turns y from top-down to the bottom-up storage; x and y must lie inside the image.
    const std::uint8_t* p = Row(y) + std::size_t(x) * std::size_t(BytesPerPixel());
    const unsigned alpha = bitsPerPixel_ == 32 ? p[3] : 255u;
    return ComposeColour(p[2], p[1], p[0], alpha);
}

void Image::SetPixel(int x, int y, Colour c) {
    std::uint8_t* p = Row(y) + std::size_t(x) * std::size_t(BytesPerPixel());
    p[0] = std::uint8_t(BlueOf(c));
    p[1] = std::uint8_t(GreenOf(c));
    p[2] = std::uint8_t(RedOf(c));
    // In a 24-bit image p[3] would belong to the next pixel or the padding.
    if (bitsPerPixel_ == 32) p[3] = std::uint8_t(AlphaOf(c));
}

}  // namespace glintra
