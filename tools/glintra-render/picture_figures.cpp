// picture_figures.cpp - lit share, luminance and colour count (see
// picture_figures.h).
#include "tools/glintra-render/picture_figures.h"

#include <bit>
#include <vector>

#include "display/always_on.h"

namespace glintra::render {
namespace {

PictureFigures FiguresOf(const Image& image) {
    PictureFigures figures;
    const LightShare share = MeasureLightShare(image);
    // Widened before the multiplication, so that a large picture does not overflow int.
    const std::int64_t pixels = std::int64_t(image.Width()) * image.Height();
    figures.litPercent = LitPercent(share.litPixels, pixels);
    figures.meanLuminancePercent = LuminancePercent(share.luminance, pixels);
    return figures;
}

}  // namespace

PictureFigures MeasurePicture(const Image& image) {
    PictureFigures figures = FiguresOf(image);
    if (image.Empty()) return figures;
    // One bit for each of the 2^24 colours.
    std::vector<std::uint64_t> seen(std::size_t(1) << 18, 0);
    const int bytes = image.BytesPerPixel();
    for (int y = 0; y < image.Height(); ++y) {
        const std::uint8_t* p = image.Row(y);
        for (int x = 0; x < image.Width(); ++x, p += bytes) {
            // The order of the channels in the key does not matter, as long as each colour gives
            // one key of 24 bits. A fourth byte, if present, is not read.
            const std::uint32_t key =
                p[2] | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[0]) << 16);
            // The upper 18 bits choose the word and the lower 6 the bit in it: key 65 sets bit 1
            // of word 1. A repeated colour sets the same bit again, so the popcount below counts
            // it once.
            seen[key >> 6] |= std::uint64_t(1) << (key & 63);
        }
    }
    for (std::uint64_t word : seen) figures.colours += std::popcount(word);
    return figures;
}

PictureFigures MeasureLight(const Image& image) {
    return FiguresOf(image);
}

}  // namespace glintra::render
