// picture_figures.cpp - lit share, luminance and colour count (see
// picture_figures.h).
#include "tools/glintra-render/picture_figures.h"

#include <array>
#include <bit>
#include <cmath>
#include <vector>

namespace glintra::render {
namespace {

// The Rec. 709 weights of red, green and blue in relative luminance.
constexpr double kRedWeight = 0.2126;
constexpr double kGreenWeight = 0.7152;
constexpr double kBlueWeight = 0.0722;

struct LuminanceTables {
    std::array<double, 256> red, green, blue;
};

const LuminanceTables& Tables() {
    static const LuminanceTables tables = [] {
        LuminanceTables t{};
        for (int v = 0; v < 256; ++v) {
            const double linear = LinearFromSrgb(std::uint8_t(v));
            t.red[std::size_t(v)] = kRedWeight * linear;
            t.green[std::size_t(v)] = kGreenWeight * linear;
            t.blue[std::size_t(v)] = kBlueWeight * linear;
        }
        return t;
    }();
    return tables;
}

// Lit share and mean luminance of the image; `visit` sees every pixel's
// colour as red | green << 8 | blue << 16.
template <typename Visit>
PictureFigures MeasureRows(const Image& image, Visit visit) {
    PictureFigures figures;
    if (image.Empty()) return figures;
    const LuminanceTables& t = Tables();
    const int bytes = image.BytesPerPixel();
    std::int64_t lit = 0;
    double luminance = 0;
    for (int y = 0; y < image.Height(); ++y) {
        const std::uint8_t* p = image.Row(y);
        double rowLuminance = 0;
        for (int x = 0; x < image.Width(); ++x, p += bytes) {
            const std::uint32_t blue = p[0], green = p[1], red = p[2];
            const std::uint32_t key = red | (green << 8) | (blue << 16);
            visit(key);
            lit += key != 0 ? 1 : 0;
            rowLuminance += t.red[red] + t.green[green] + t.blue[blue];
        }
        luminance += rowLuminance;
    }
    const double pixels = double(image.Width()) * double(image.Height());
    figures.litPercent = 100.0 * double(lit) / pixels;
    figures.meanLuminancePercent = 100.0 * luminance / pixels;
    return figures;
}

}  // namespace

double LinearFromSrgb(std::uint8_t value) {
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

PictureFigures MeasurePicture(const Image& image) {
    // One bit for each of the 2^24 colours.
    std::vector<std::uint64_t> seen(std::size_t(1) << 18, 0);
    PictureFigures figures = MeasureRows(
        image, [&seen](std::uint32_t key) { seen[key >> 6] |= std::uint64_t(1) << (key & 63); });
    for (std::uint64_t word : seen) figures.colours += std::popcount(word);
    return figures;
}

PictureFigures MeasureLight(const Image& image) {
    return MeasureRows(image, [](std::uint32_t) {});
}

}  // namespace glintra::render
