// Tests of the MIP and AMOLED pixel mapping.
#include <gtest/gtest.h>

#include <random>

#include "display/draw.h"
#include "display/pixel_map.h"
#include "tests/support/test_images.h"

namespace glintra {
namespace {

TEST(PixelMap, MipIndexKeepsTheTopTwoBitsOfEachChannel) {
    struct Case {
        Colour c;
        unsigned index;
    };
    const Case cases[] = {
        {0x3F3F3F, 0},        {0x404040, 21}, {0x0000FF, 48},
        {0xFF0000, 3},        {0xFFFFFF, 63}, {0xFF00FF00, 12},  // alpha ignored
        {0x7F80BF, 0b101001},                                    // blue 127, green 128, red 191
    };
    for (const Case& c : cases) EXPECT_EQ(MipIndex(c.c), c.index) << std::hex << c.c;
}

TEST(PixelMap, AmoledLevelRanges) {
    // Lowest value of every level 0..12, then one past the last.
    const unsigned firstOfLevel[] = {0,   19,  40,  62,  83,  104, 125,
                                     147, 168, 189, 210, 232, 253, 256};
    for (unsigned level = 0; level < 13; ++level) {
        for (unsigned v = firstOfLevel[level]; v < firstOfLevel[level + 1]; ++v) {
            EXPECT_EQ(AmoledLevel(v), level) << "value " << v;
        }
    }
}

TEST(PixelMap, LevelIndexOfPureColours) {
    EXPECT_EQ(LevelIndex(0x000000), 0u);
    EXPECT_EQ(LevelIndex(0xFFFFFF), 2196u);
    EXPECT_EQ(LevelIndex(0x0000FF), 12u);
    EXPECT_EQ(LevelIndex(0xFF0000), 2028u);
    EXPECT_EQ(LevelIndex(0x00FF00), 156u);
    EXPECT_EQ(LevelIndex(0x121313), 14u);  // 19 is level 1, 18 level 0
}

// Tables whose every entry is distinct, with stray high bits that a filter must mask off.
FrameTables DistinctTables() {
    FrameTables t;
    std::mt19937 rng(7);
    for (std::size_t i = 0; i < t.framePalette.size(); ++i) {
        t.framePalette[i] =
            ComposeColour(unsigned(i), unsigned(rng() & 0xFF), unsigned(i * 3 & 0xFF));
    }
    for (std::size_t i = 0; i < t.levelLut.size(); ++i) {
        t.levelLut[i] = Colour(i) | (Colour(rng() & 0xFF) << 16);
    }
    return t;
}

TEST(PixelMap, FiltersKeepAlphaAndReplaceTheColour) {
    const FrameTables t = DistinctTables();
    const Colour target = 0x80FF0040;  // alpha 0x80, blue 255, red 0x40
    const Colour mip = MipFilter(&t, 3, 4, 0x12345678, target);
    EXPECT_EQ(mip, 0x80000000u | t.framePalette[MipIndex(target)]);
    const Colour amoled = AmoledFilter(&t, 0, 0, 0, target);
    EXPECT_EQ(amoled, 0x80000000u | t.levelLut[LevelIndex(target)]);
}

// The per-pixel reading of the mapping, as a custom-filter box fill does it:
// read the pixel as a colour (alpha 255 without an alpha byte), call the
// filter, store red, green, blue and, in a 32-bit image, alpha.
Image MapPixelByPixel(const Image& in, const FrameTables& t, std::int64_t displayMode) {
    Image out = in;
    const PixelFilter filter = displayMode == 0 ? MipFilter : AmoledFilter;
    for (int y = 0; y < in.Height(); ++y) {
        for (int x = 0; x < in.Width(); ++x)
            out.SetPixel(x, y, filter(&t, x, y, 0, in.Pixel(x, y)));
    }
    return out;
}

TEST(PixelMap, WholeImageMappingEqualsThePerPixelFilter) {
    const FrameTables t = DistinctTables();
    std::mt19937 rng(11);
    struct Case {
        int width, height, bits;
    };
    // Odd widths give 24-bit rows padding bytes, which must stay as they are.
    const Case cases[] = {{256, 40, 24}, {256, 40, 32}, {61, 37, 24}, {1, 1, 24},
                          {1, 3, 32},    {255, 2, 24},  {454, 3, 32}};
    for (const Case& c : cases) {
        const Image source = NoiseImage(c.width, c.height, c.bits, rng);
        for (std::int64_t mode : {0, 1, 7}) {
            Image fast = source;
            ApplyColourFilter(fast, t, DisplayKind(mode));
            EXPECT_EQ(fast, MapPixelByPixel(source, t, mode))
                << c.width << "x" << c.height << "x" << c.bits << " mode " << mode;
        }
    }
}

TEST(PixelMap, EveryChannelValueMapsThroughItsLevel) {
    const FrameTables t = DistinctTables();
    // Row k sweeps channel k over 0..255 with the other two channels held at 100.
    Image sweep(256, 3, 32);
    for (int x = 0; x < 256; ++x) {
        const unsigned v = unsigned(x);
        sweep.SetPixel(x, 0, ComposeColour(v, 100, 100, 0x80));
        sweep.SetPixel(x, 1, ComposeColour(100, v, 100, 0x80));
        sweep.SetPixel(x, 2, ComposeColour(100, 100, v, 0x80));
    }
    Image mip = sweep, amoled = sweep;
    ApplyColourFilter(mip, t, DisplayKind::Mip);
    ApplyColourFilter(amoled, t, DisplayKind::Amoled);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 256; ++x) {
            const Colour in = sweep.Pixel(x, y);
            EXPECT_EQ(mip.Pixel(x, y), 0x80000000u | WithoutAlpha(t.framePalette[MipIndex(in)]))
                << x << "," << y;
            EXPECT_EQ(amoled.Pixel(x, y), 0x80000000u | WithoutAlpha(t.levelLut[LevelIndex(in)]))
                << x << "," << y;
        }
    }
}

}  // namespace
}  // namespace glintra
