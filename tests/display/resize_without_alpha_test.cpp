// Resampling without the alpha byte: the same red, green and blue as the
// full resampling, and the scaled drawing that uses it onto 24-bit targets.
#include <gtest/gtest.h>

#include <random>

#include "display/draw.h"
#include "display/resize.h"
#include "tests/support/test_images.h"

namespace glintra {
namespace {

// Dim bytes at simple ratios put many sums on a half, where the rounding
// is decided by the careful sum.
Image Dim(int width, int height, int bits, std::mt19937& rng) {
    Image image(width, height, bits);
    for (std::size_t i = 0; i < image.SizeBytes(); ++i) image.Data()[i] = std::uint8_t(rng() % 16);
    return image;
}

struct SizeCase {
    int width, height, toWidth, toHeight;
};

// Both pass orders, strong and mild reductions, enlargements, odd widths.
const SizeCase kSizes[] = {
    {454, 454, 340, 340}, {260, 260, 195, 195}, {30, 20, 50, 7}, {20, 30, 7, 50},
    {243, 81, 10, 200},   {13, 5, 9, 11},       {1, 1, 5, 3},    {9, 4, 4, 1},
};

TEST(MitchellResizeWithoutAlpha, GivesTheColoursOfTheFullResampling) {
    std::mt19937 rng(12);
    for (const SizeCase& c : kSizes) {
        for (int bits : {32, 24}) {
            for (const Image& source :
                 {NoiseImage(c.width, c.height, bits, rng), Dim(c.width, c.height, bits, rng)}) {
                Image full, colours;
                MitchellResize(source, c.toWidth, c.toHeight, full);
                MitchellResizeWithoutAlpha(source, c.toWidth, c.toHeight, colours);
                ASSERT_EQ(colours.BitsPerPixel(), 24);
                ASSERT_EQ(colours.Width(), c.toWidth);
                ASSERT_EQ(colours.Height(), c.toHeight);
                for (int y = 0; y < c.toHeight; ++y)
                    for (int x = 0; x < c.toWidth; ++x)
                        ASSERT_EQ(WithoutAlpha(colours.Pixel(x, y)), WithoutAlpha(full.Pixel(x, y)))
                            << c.width << "x" << c.height << "x" << bits << " to " << c.toWidth
                            << "x" << c.toHeight << " at " << x << "," << y;
            }
        }
    }
}

TEST(DrawImageScaled, OntoA24BitTargetShowsTheFullResamplingInEveryMode) {
    std::mt19937 rng(4);
    const Image picture = NoiseImage(61, 47, 32, rng);  // alpha of noise: the blend mode uses it
    Image full;
    MitchellResize(picture, 45, 35, full);
    for (DrawMode mode : {DrawMode::Default, DrawMode::AllChannels, DrawMode::AlphaBlend}) {
        Image canvas = NoiseImage(70, 50, 24, rng), expected = canvas;
        DrawPass pass(canvas), reference(expected);
        pass.SetMode(mode);
        reference.SetMode(mode);
        Resizer resizer;
        Image scaled;
        pass.DrawImageScaled(picture, 12, 7, 45, 35, resizer, scaled);
        reference.DrawImage(full, 12, 7);
        EXPECT_EQ(canvas, expected) << "mode " << int(mode);
    }
}

}  // namespace
}  // namespace glintra
