// blur.h - the visibility blur: a box filter that fades to white at the borders.
//
// The box grows with the blur setting (1..255). Each byte of a pixel becomes
// 255 - floor(S / D), S being the sum of (255 - v) over the box's pixels that
// lie inside the picture and D the full box area, so everything outside the
// picture counts as white and opaque. The work is done with running sums
// over the stored bytes, so it costs the same for every box size.
//
//   BlurBuffers buffers;
//   buffers.Allocate(width, height);          // once, for the picture size
//   VisibilityBlur(work32, blur, buffers);    // per frame
#pragma once

#include <cstdint>
#include <vector>

#include "display/image.h"

namespace glintra {

// Box width q, box height V and divisor D = q V of a blur setting (values
// outside 1..255 are held at the nearest bound).
struct BlurBox {
    int q = 1;
    int v = 1;
    int d = 1;
};
BlurBox BlurBoxFor(std::int64_t blur);

// The working memory of the blur, made once for one picture size.
struct BlurBuffers {
    int width = 0;
    int height = 0;
    // The picture's pixels, four stored bytes each (blue, green, red, alpha),
    // in storage order, every byte inverted.
    std::vector<std::uint32_t> blurSource;
    // Per column, the sums of the inverted bytes over the box's rows, one
    // lane per stored byte (blue, green, red, alpha). A lane never exceeds
    // 27 x 255, so 16 bits hold it. Zero columns pad both ends, so the box
    // can slide over the picture's edges without tests for the edge.
    std::vector<std::uint16_t> columnSums;
    // Along the row being written, the running sums of columnSums from the
    // box's first column on (used by the AVX2 form).
    std::vector<std::uint32_t> runningSums;

    void Allocate(int width, int height);
};

// Blurs a 32-bit image in place. An image of another depth or of a size
// other than the buffers', or a blur of 0 or less, leaves it unblurred.
void VisibilityBlur(Image& work, std::int64_t blur, BlurBuffers& buffers);

// True when VisibilityBlur can blur a width x height 32-bit image with these
// buffers.
bool BlurBuffersFit(const BlurBuffers& buffers, int width, int height);

// As VisibilityBlur, for a caller that has already written the picture,
// inverted, into buffers.blurSource (MapColoursIntoWords does that while it
// maps): `work` is only written, with the blurred picture. `work` must be a
// 32-bit image for which BlurBuffersFit holds; otherwise it is left alone.
void VisibilityBlurFromSource(Image& work, std::int64_t blur, BlurBuffers& buffers);

}  // namespace glintra
