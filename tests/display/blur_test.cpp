// Tests of the visibility blur.
#include <gtest/gtest.h>

#include <random>

#include "display/blur.h"
#include "tests/support/test_images.h"

namespace glintra {
namespace {

// Integer division lets neighbouring settings share one box, so each case gives an inclusive range
// of settings. Setting 85 gives q = 94 / 10 = 9 and v = 4 / 2 + 9 - 2 = 9, hence d = 81.
TEST(BlurBox, SizesForTellingSettings) {
    struct Case {
        int blurFirst, blurLast, q, v, d;
    };
    const Case cases[] = {
        {1, 6, 1, 1, 1},         {7, 8, 1, 2, 2},         {9, 10, 1, 3, 3},
        {11, 12, 2, 1, 2},       {20, 20, 2, 4, 8},       {21, 21, 3, 1, 3},
        {85, 85, 9, 9, 81},      {170, 170, 17, 19, 323}, {249, 250, 25, 27, 675},
        {255, 255, 26, 26, 676},
    };
    for (const Case& c : cases) {
        for (int blur = c.blurFirst; blur <= c.blurLast; ++blur) {
            const BlurBox box = BlurBoxFor(blur);
            EXPECT_EQ(box.q, c.q) << "blur " << blur;
            EXPECT_EQ(box.v, c.v) << "blur " << blur;
            EXPECT_EQ(box.d, c.d) << "blur " << blur;
        }
    }
}

// The blur as the window-sum definition reads, in picture coordinates (y = 0
// the top row): each byte is 255 - floor(S / D), S summing 255 - v over the
// window's pixels inside the picture.
Image WindowSumBlur(const Image& in, int blur) {
    const int q = (blur + 9) / 10;
    // The floor of 1 matters for small settings: blur 1 gives 0 / 2 + 1 - 2 = -1 and blur 11 gives
    // 0. Without it the window would have no rows, and at blur 11 the division by d below would be
    // by 0.
    const int v = std::max(((blur + 9) % 10) / 2 + q - 2, 1);
    const int d = q * v;
    Image out = in;
    for (int y = 0; y < in.Height(); ++y) {
        for (int x = 0; x < in.Width(); ++x) {
            for (int byte = 0; byte < 4; ++byte) {
                int s = 0;
                // With even sides the window leans down and left: at q = v = 26 it covers rows y -
                // 12 to y + 13 and columns x - 13 to x + 12.
                for (int wy = y - (v - 1 - v / 2); wy <= y + v / 2; ++wy) {
                    for (int wx = x - q / 2; wx <= x - q / 2 + q - 1; ++wx) {
                        // Skipped pixels add nothing to s while d stays the full box area, so
                        // everything beyond the edge counts as 255 and the borders fade to white.
                        if (wx < 0 || wy < 0 || wx >= in.Width() || wy >= in.Height()) continue;
                        s += 255 - in.Row(wy)[4 * wx + byte];
                    }
                }
                // s is at most 255 * d, so the result stays within a byte. Flooring the part that
                // is subtracted rounds the mean up.
                out.Row(y)[4 * x + byte] = std::uint8_t(255 - s / d);
            }
        }
    }
    return out;
}

// Works on a copy with buffers allocated to its size, because VisibilityBlur changes its picture
// in place and the tests compare against the untouched input.
Image Blurred(const Image& in, int blur) {
    BlurBuffers buffers;
    buffers.Allocate(in.Width(), in.Height());
    Image out = in;
    VisibilityBlur(out, blur, buffers);
    return out;
}

TEST(VisibilityBlur, EqualsTheWindowSumForEverySetting) {
    std::mt19937 rng(2024);
    std::uniform_int_distribution<int> side(1, 40);
    // Sides of 1..40 pixels, so the larger boxes often overhang the whole picture.
    for (int blur = 1; blur <= 255; ++blur) {
        const Image in = NoiseImage(side(rng), side(rng), 32, rng);
        ASSERT_EQ(Blurred(in, blur), WindowSumBlur(in, blur))
            << "blur " << blur << " on " << in.Width() << "x" << in.Height();
    }
}

TEST(VisibilityBlur, EqualsTheWindowSumWithBuffersReusedAcrossRuns) {
    std::mt19937 rng(99);
    BlurBuffers buffers;
    buffers.Allocate(71, 53);
    // 85 runs a second time after the largest boxes have used the buffers, so anything left over
    // from an earlier run would show as a difference.
    for (int blur : {7, 20, 85, 170, 249, 255, 85}) {
        const Image in = NoiseImage(71, 53, 32, rng);
        Image out = in;
        VisibilityBlur(out, blur, buffers);
        ASSERT_EQ(out, WindowSumBlur(in, blur)) << "blur " << blur;
    }
}

TEST(VisibilityBlur, OpaqueBlackFadesToWhiteAtTheCorners) {
    Image black(60, 45, 32);
    for (int y = 0; y < 45; ++y) {
        for (int x = 0; x < 60; ++x) black.SetPixel(x, y, 0xFF000000);
    }
    const Image out = Blurred(black, 255);
    EXPECT_EQ(out.Pixel(0, 0), 0xFFBBBBBBu);    // 187: 13 x 14 of the box inside
    EXPECT_EQ(out.Pixel(59, 0), 0xFFB6B6B6u);   // 182: 14 x 14
    EXPECT_EQ(out.Pixel(0, 44), 0xFFC0C0C0u);   // 192: 13 x 13
    EXPECT_EQ(out.Pixel(59, 44), 0xFFBBBBBBu);  // 187: 14 x 13
    EXPECT_EQ(out.Pixel(30, 22), 0xFF000000u);  // inner pixels keep their colour
}

TEST(VisibilityBlur, InnerMeansRoundUp) {
    // blur 7: a 1 x 2 window, this row and the one below.
    Image in(1, 4, 32);
    const unsigned values[] = {10, 11, 11, 200};
    for (int y = 0; y < 4; ++y)
        in.SetPixel(0, y, ComposeColour(values[y], values[y], values[y], 255));
    const Image out = Blurred(in, 7);
    // S = 245 + 244 = 489, and 489 / 2 floors to 244, so the byte is 255 - 244 = 11.
    EXPECT_EQ(RedOf(out.Pixel(0, 0)), 11u);   // mean 10.5
    EXPECT_EQ(RedOf(out.Pixel(0, 2)), 106u);  // mean 105.5
}

TEST(VisibilityBlur, LeavesPicturesItCannotBlurAlone) {
    std::mt19937 rng(5);
    BlurBuffers buffers;
    buffers.Allocate(20, 20);

    Image deep24(20, 20, 24);
    for (std::size_t i = 0; i < deep24.SizeBytes(); ++i) deep24.Data()[i] = std::uint8_t(rng());
    const Image before24 = deep24;
    VisibilityBlur(deep24, 255, buffers);
    EXPECT_EQ(deep24, before24);

    // One column wider than the buffers but equally high, so the width alone has to rule the
    // picture out.
    Image wrongSize = NoiseImage(21, 20, 32, rng);
    const Image beforeWrong = wrongSize;
    VisibilityBlur(wrongSize, 255, buffers);
    EXPECT_EQ(wrongSize, beforeWrong);

    Image clear = NoiseImage(20, 20, 32, rng);
    const Image beforeClear = clear;
    // Setting 0 has no usable box: the window-sum formula gives q = 9 / 10 = 0 and so d = 0.
    VisibilityBlur(clear, 0, buffers);
    EXPECT_EQ(clear, beforeClear);

    BlurBuffers none;
    Image unallocated = NoiseImage(20, 20, 32, rng);
    const Image beforeUnallocated = unallocated;
    VisibilityBlur(unallocated, 100, none);
    EXPECT_EQ(unallocated, beforeUnallocated);
}

}  // namespace
}  // namespace glintra
