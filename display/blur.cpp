// blur.cpp - the visibility blur (see blur.h).
//
// The picture is inverted into blurSource once; columnSums then holds, per
// column, the sums of the rows that the box covers for the current row, and
// slides down one row at a time (one row leaves, one enters). Along a row a
// running sum over columnSums slides the same way, so every pixel costs a
// fixed number of additions whatever the box size. All lanes follow the
// stored byte order blue, green, red, alpha.
#include "display/blur.h"

#include <algorithm>
#include <cstring>

namespace glintra {

namespace {

constexpr int kLanes = 4;

// Adds (add) or subtracts (!add) the inverted bytes of one stored row
// to or from the column sums.
void AccumulateRow(const std::uint32_t* source, std::uint32_t* sums, int width, bool add) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(source);
    const int lanes = width * kLanes;
    if (add) {
        for (int i = 0; i < lanes; ++i) sums[i] += bytes[i];
    } else {
        for (int i = 0; i < lanes; ++i) sums[i] -= bytes[i];
    }
}

// Slides a window of q columns, reaching half columns to the left, along one
// row of column sums and records the window's sums at every column.
void SlideAlongRow(const std::uint32_t* sums, std::uint32_t* windowSums, int width, int q) {
    const int half = q / 2;
    std::uint32_t run[kLanes] = {0, 0, 0, 0};
    for (int m = 0; m < std::min(q - half, width); ++m) {
        for (int c = 0; c < kLanes; ++c) run[c] += sums[m * kLanes + c];
    }
    for (int l = 0; l < width; ++l) {
        for (int c = 0; c < kLanes; ++c) windowSums[l * kLanes + c] = run[c];
        const int leaving = l - half;
        const int entering = leaving + q;
        if (leaving >= 0) {
            for (int c = 0; c < kLanes; ++c) run[c] -= sums[leaving * kLanes + c];
        }
        if (entering < width) {
            for (int c = 0; c < kLanes; ++c) run[c] += sums[entering * kLanes + c];
        }
    }
}

// Writes 255 - floor(S / D) for every window sum S. S + 0.5 lies at least
// 0.5 away from every multiple of D, far beyond the error of single
// precision for S < 2^18, so the truncated product is exactly floor(S / D).
void WriteRow(const std::uint32_t* windowSums, std::uint8_t* out, int width, int divisor) {
    const float inverse = 1.0f / float(divisor);
    const int lanes = width * kLanes;
    for (int i = 0; i < lanes; ++i) {
        const int quotient = int((float(windowSums[i]) + 0.5f) * inverse);
        out[i] = std::uint8_t(255 - quotient);
    }
}

}  // namespace

BlurBox BlurBoxFor(std::int64_t blur) {
    const int b = int(std::clamp<std::int64_t>(blur, 1, 255));
    BlurBox box;
    box.q = (b + 9) / 10;
    box.v = std::max(((b + 9) % 10) / 2 + box.q - 2, 1);
    box.d = box.q * box.v;
    return box;
}

void BlurBuffers::Allocate(int w, int h) {
    width = std::max(w, 0);
    height = std::max(h, 0);
    const std::size_t pixels = std::size_t(width) * std::size_t(height);
    blurSource.assign(pixels, 0);
    columnSums.assign(std::size_t(width) * kLanes, 0);
    rowSums.assign(std::size_t(width) * kLanes, 0);
}

void VisibilityBlur(Image& work, std::int64_t blur, BlurBuffers& buffers) {
    const int width = work.Width();
    const int height = work.Height();
    const std::size_t pixels = std::size_t(width) * std::size_t(height);
    if (blur <= 0 || work.Empty() || work.BitsPerPixel() != 32 || width != buffers.width ||
        height != buffers.height || buffers.blurSource.size() != pixels ||
        buffers.columnSums.size() != std::size_t(width) * kLanes ||
        buffers.rowSums.size() != std::size_t(width) * kLanes) {
        return;
    }
    const BlurBox box = BlurBoxFor(blur);
    const int down = box.v / 2;  // storage rows above the pixel's row that the box reaches back
    std::uint32_t* source = buffers.blurSource.data();
    std::uint32_t* sums = buffers.columnSums.data();
    std::uint32_t* windowSums = buffers.rowSums.data();

    std::memcpy(source, work.Data(), pixels * 4);
    for (std::size_t i = 0; i < pixels; ++i) source[i] = ~source[i];

    std::fill(buffers.columnSums.begin(), buffers.columnSums.end(), 0u);
    for (int row = 0; row < std::min(box.v - down, height); ++row) {
        AccumulateRow(source + std::size_t(row) * std::size_t(width), sums, width, true);
    }
    for (int i = 0; i < height; ++i) {
        SlideAlongRow(sums, windowSums, width, box.q);
        WriteRow(windowSums, work.StorageRow(i), width, box.d);
        const int leaving = i - down;
        const int entering = i + box.v - down;
        if (leaving >= 0) {
            AccumulateRow(source + std::size_t(leaving) * std::size_t(width), sums, width, false);
        }
        if (entering < height) {
            AccumulateRow(source + std::size_t(entering) * std::size_t(width), sums, width, true);
        }
    }
}

}  // namespace glintra
