// Tests of the per-frame palette and the AMOLED level table.
#include <gtest/gtest.h>

#include "display/frame_tables.h"
#include "display/palettes.h"

namespace glintra {
namespace {

class FrameTablesTest : public ::testing::Test {
  protected:
    // The colour tables don't depend on the settings, so one build before each test serves every
    // Build call in it.
    void SetUp() override { BuildColourTables(colours_); }

    // BuildLevelLut is given no colour tables, only the frame, so it works from the palette
    // already stored there; the palette has to be built first, and with the same blueFilter. The
    // cast to Lighting checks nothing, which lets a test hand the builders a mode such as 9.
    FrameTables Build(std::int64_t filterMode, std::int64_t intensity, std::int64_t blueFilter) {
        FrameTables frame;
        BuildFramePalette(colours_, Lighting(filterMode), intensity, blueFilter, frame);
        BuildLevelLut(blueFilter, frame);
        return frame;
    }

    ColourTables colours_;
};

// Colours hold red in the low byte and blue in the third. Pure red is palette entry 48 and level
// entry 12: 0x1B15EC has red 236, green 21, blue 27, so s = 7 + 1 + 0 = 8, and the level entry
// gets red 236 - 48/18 = 234, green 21 + 2 and blue 27 + 4, which is 0x1F17EA.
TEST_F(FrameTablesTest, KnownEntriesForSeveralSettings) {
    enum Table { kPalette, kLut };
    struct Case {
        std::int64_t filterMode, intensity, blueFilter;
        Table table;
        int index;
        Colour expected;
    };
    // The last case is pure green at intensity 40, whose red is exactly 16 and
    // so shifts: s = 15, red 16 - 5, green 244 + 5, blue 15 + 7.
    const Case cases[] = {
        {0, 128, 0, kPalette, 0, 0x030109},  {0, 128, 0, kPalette, 48, 0x1B15EC},
        {0, 128, 0, kPalette, 63, 0xDBDDEB}, {0, 128, 0, kLut, 0, 0x030109},
        {0, 128, 0, kLut, 12, 0x1F17EA},     {0, 128, 0, kLut, 1, 0x030121},
        {0, 128, 0, kLut, 1098, 0x838789},   {0, 128, 0, kLut, 2196, 0xE8E5E3},
        {0, 0, 0, kPalette, 63, 0xF8FEFE},   {0, 0, 0, kLut, 2196, 0xFFFFF5},
        {1, 128, 5, kPalette, 0, 0x2B1D28},  {1, 128, 5, kLut, 0, 0x2C1E27},
        {3, 255, 5, kPalette, 0, 0x300C00},  {3, 255, 5, kPalette, 63, 0xFDD8CB},
        {3, 255, 5, kLut, 2196, 0xFFE0BF},   {0, 40, 0, kLut, 156, 0x16F90B},
    };
    for (const Case& c : cases) {
        const FrameTables frame = Build(c.filterMode, c.intensity, c.blueFilter);
        const Colour got = c.table == kPalette ? frame.framePalette[std::size_t(c.index)]
                                               : frame.levelLut[std::size_t(c.index)];
        EXPECT_EQ(got, c.expected)
            << (c.table == kPalette ? "palette" : "lut") << "[" << c.index << "] mode "
            << c.filterMode << " intensity " << c.intensity << " blue " << c.blueFilter;
    }
}

TEST_F(FrameTablesTest, BlueFilterNarrowsRedAndWidensBlue) {
    // At intensity 0 the palette is the base colour with v -> (255 v) >> 8.
    const unsigned redAtLevel3[] = {255, 252, 249, 246, 243, 240};
    // Blue rises by 3 on every second step, while red drops by 3 on each one.
    const unsigned blueAtLevel3[] = {249, 249, 252, 252, 255, 255};
    for (int blueFilter = 0; blueFilter <= 5; ++blueFilter) {
        const FrameTables frame = Build(2, 0, blueFilter);
        const unsigned red = redAtLevel3[blueFilter];
        const unsigned blue = blueAtLevel3[blueFilter];
        EXPECT_EQ(frame.framePalette[48], ComposeColour(255 * red >> 8, 0, 0)) << blueFilter;
        EXPECT_EQ(frame.framePalette[3], ComposeColour(0, 0, 255 * blue >> 8)) << blueFilter;
        // Green at level 3 stays 255 whatever the filter, and 255 * 255 >> 8 gives 254.
        EXPECT_EQ(frame.framePalette[12], ComposeColour(0, 254, 0)) << blueFilter;
    }
}

// Every level that is a multiple of 4 is its palette colour, apart from the
// brightness shift (here with the divisor 18 - 3 = 15).
TEST_F(FrameTablesTest, LevelLutMatchesThePaletteAtMipLevels) {
    for (std::int64_t mode = 0; mode < 4; ++mode) {
        const FrameTables frame = Build(mode, 200, 3);
        for (unsigned j = 0; j < 64; ++j) {
            // The palette index keeps red in its highest two bits, but the level index keeps red
            // as its lowest base-13 digit. Colour 48 is therefore level entry 12, and colour 3
            // (full blue) is entry 169 * 12 = 2028.
            const unsigned r = 4 * ((j >> 4) & 3), g = 4 * ((j >> 2) & 3), b = 4 * (j & 3);
            const Colour p = frame.framePalette[j];
            const Colour lut = frame.levelLut[169 * b + 13 * g + r];
            if (RedOf(p) < 16) {
                EXPECT_EQ(lut, p) << "mode " << mode << " colour " << j;
            } else {
                // The sum comes from the unshifted palette colour, since all three channels shift
                // by the same s.
                const unsigned s = RedOf(p) / 32 + GreenOf(p) / 16 + BlueOf(p) / 32;
                EXPECT_EQ(RedOf(lut), RedOf(p) - 6 * s / 15) << "mode " << mode << " " << j;
                EXPECT_EQ(GreenOf(lut), std::min(GreenOf(p) + s / 3, 255u)) << mode << " " << j;
                EXPECT_EQ(BlueOf(lut), std::min(BlueOf(p) + s / 2, 255u)) << mode << " " << j;
            }
        }
        for (Colour c : frame.levelLut) EXPECT_EQ(AlphaOf(c), 0u);
    }
}

// The level table read straight off the rule, entry by entry.
Colour LevelEntry(const FrameTables& frame, unsigned n, unsigned blueFilter) {
    const auto& p = frame.framePalette;
    const unsigned r = n % 13, g = n / 13 % 13, b = n / 169;
    // k is the palette colour at or below the entry on each axis; level 12 gives 3, the last
    // palette step.
    const unsigned k = 16 * (r / 4) + 4 * (g / 4) + b / 4;
    unsigned red = RedOf(p[k]), green = GreenOf(p[k]), blue = BlueOf(p[k]);
    // A remainder means r is at most 11, so k + 16 stays inside the 64 entries; level 12 has no
    // upper neighbour and takes the palette value directly. Each channel blends along its own axis
    // only, in quarters: entry 1 mixes the reds of p[0] and p[16] with weight 64.
    if (r % 4) red = RedOf(ChannelBlend(p[k], p[k + 16], 64 * (r % 4)));
    if (g % 4) green = GreenOf(ChannelBlend(p[k], p[k + 4], 64 * (g % 4)));
    if (b % 4) blue = BlueOf(ChannelBlend(p[k], p[k + 1], 64 * (b % 4)));
    // The threshold looks at the interpolated red, not at the palette corner's.
    if (red >= 16) {
        const unsigned s = red / 32 + green / 16 + blue / 32;
        // This can't wrap below zero: s is at most 7 + 15 + 7 = 29, and with the smallest divisor,
        // 13, that takes off 13 from a red of at least 16.
        red -= 6 * s / (18 - blueFilter);
        green = std::min(green + s / 3, 255u);
        blue = std::min(blue + s / 2, 255u);
    }
    return ComposeColour(red, green, blue);
}

TEST_F(FrameTablesTest, EveryLevelEntryFollowsTheInterpolationRule) {
    struct Setting {
        std::int64_t filterMode, intensity, blueFilter;
    };
    const Setting settings[] = {{0, 128, 0}, {1, 255, 5}, {2, 37, 2}, {3, 200, 4}, {1, 0, 1}};
    for (const Setting& s : settings) {
        const FrameTables frame = Build(s.filterMode, s.intensity, s.blueFilter);
        for (unsigned n = 0; n < 2197; ++n) {
            // ASSERT stops at the first wrong entry, so a broken rule doesn't report up to 2197
            // failures per setting.
            ASSERT_EQ(frame.levelLut[n], LevelEntry(frame, n, unsigned(s.blueFilter)))
                << "entry " << n << " mode " << s.filterMode << " intensity " << s.intensity
                << " blue " << s.blueFilter;
        }
    }
}

TEST_F(FrameTablesTest, OutOfRangeSettingsActAsTheNearestBound) {
    // Both builders receive the raw blueFilter, so each has to limit it itself; comparing the
    // level tables as well as the palettes covers the second one, where 40 would otherwise push
    // the divisor 18 - blueFilter below zero.
    const FrameTables high = Build(9, 999, 40);
    const FrameTables top = Build(3, 255, 5);
    EXPECT_EQ(high.framePalette, top.framePalette);
    EXPECT_EQ(high.levelLut, top.levelLut);
    const FrameTables low = Build(-2, -7, -1);
    const FrameTables bottom = Build(0, 0, 0);
    EXPECT_EQ(low.framePalette, bottom.framePalette);
    EXPECT_EQ(low.levelLut, bottom.levelLut);
}

}  // namespace
}  // namespace glintra
