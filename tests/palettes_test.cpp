// Tests of the colour model's mix and the constant palettes.
#include <gtest/gtest.h>

#include "display/colour.h"
#include "display/palettes.h"

namespace glintra {
namespace {

// The expected values follow (a * (255 - w) + b * w) >> 8 on each channel. The weights sum to 255
// but the shift divides by 256, so two whites give 255 * 255 >> 8 = 254, 0xFE, at each weight
// tried. For 0x10 and 0x40 at 128: (16 * 127 + 64 * 128) >> 8 = 39, 0x27.
TEST(ChannelBlend, DividesBy256AndDropsAlpha) {
    struct Case {
        Colour a;
        Colour b;
        unsigned w;
        Colour expected;
    };
    const Case cases[] = {
        {0xFFFFFF, 0xFFFFFF, 0, 0xFEFEFE},       {0xFFFFFF, 0xFFFFFF, 128, 0xFEFEFE},
        {0xFFFFFF, 0xFFFFFF, 255, 0xFEFEFE},     {0x000000, 0xFFFFFF, 255, 0xFEFEFE},
        {0x102030, 0x000000, 0, 0x0F1F2F},       {0x000000, 0x804020, 128, 0x402010},
        {0xFF102030, 0xFF405060, 128, 0x273747},  // alpha in, alpha 0 out
        {0x0000FF, 0xFF0000, 64, 0x3F00BE},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChannelBlend(c.a, c.b, c.w), c.expected)
            << std::hex << c.a << " " << c.b << " w " << std::dec << c.w;
    }
    // Weight 0 passes every channel value v through (255 v) >> 8.
    for (unsigned v = 0; v < 256; ++v) {
        // The second colour has no zero channel, so a share of it leaking in at weight 0 could
        // show.
        EXPECT_EQ(ChannelBlend(ComposeColour(v, v, v), 0xABCDEF, 0),
                  ComposeColour(255 * v >> 8, 255 * v >> 8, 255 * v >> 8))
            << v;
    }
}

TEST(Palettes, IcyTintComesFromTheLogarithmFormula) {
    EXPECT_EQ(IcyTint(), 0xFF4400u);
}

// The index holds three two-bit levels, the lowest pair for the channel at 0xFF0000. 0b100110 thus
// has levels 2, 1 and 2 from the low end, which give 170, 85 and 170.
TEST(Palettes, MipPaletteStepsBy85PerLevel) {
    ColourTables tables;
    BuildColourTables(tables);
    EXPECT_EQ(tables.mipPalette[0], 0x000000u);
    EXPECT_EQ(tables.mipPalette[3], 0xFF0000u);
    EXPECT_EQ(tables.mipPalette[12], 0x00FF00u);
    EXPECT_EQ(tables.mipPalette[48], 0x0000FFu);
    EXPECT_EQ(tables.mipPalette[63], 0xFFFFFFu);
    EXPECT_EQ(tables.mipPalette[0b100110], ComposeColour(170, 85, 170));
}

TEST(Palettes, LightTableSampleRows) {
    ColourTables tables;
    BuildColourTables(tables);
    struct Row {
        int colour;
        Colour sun, dawn, cloudy, icy;
    };
    const Row rows[] = {
        {0, 0x060313, 0x563A50, 0x2D1E31, 0x310D00},  {3, 0xB84400, 0x9E673B, 0xAA551D, 0xFE0D00},
        {12, 0x63BF68, 0x789E73, 0x6DAD6D, 0x31D900}, {48, 0x362BDB, 0x755CA5, 0x5543BF, 0x310DCC},
        {63, 0xBFBDD9, 0xB2B9B3, 0xB7BAC5, 0xFED9CC},
    };
    for (const Row& r : rows) {
        // Four cells in a row belong to one colour, so colour 3 starts at cell 12.
        const Colour* cell = &tables.lightTable[std::size_t(4 * r.colour)];
        EXPECT_EQ(cell[0], r.sun) << "colour " << r.colour;
        EXPECT_EQ(cell[1], r.dawn) << "colour " << r.colour;
        EXPECT_EQ(cell[2], r.cloudy) << "colour " << r.colour;
        EXPECT_EQ(cell[3], r.icy) << "colour " << r.colour;
    }
}

TEST(Palettes, EveryStoredColourLandsSwappedInItsCell) {
    ColourTables tables;
    BuildColourTables(tables);
    for (std::size_t i = 0; i < 128; ++i) {
        const std::uint32_t stored = StoredLightColours[i];
        ASSERT_EQ(stored >> 24, 0u) << i;
        const Colour expected =
            ComposeColour((stored >> 16) & 0xFF, (stored >> 8) & 0xFF, stored & 0xFF);
        // The 128 stored colours fill the first two cells of each group of four: entry 3 goes to
        // cell 12, entry 67 to 4 * 3 + 1 = 13.
        EXPECT_EQ(tables.lightTable[4 * (i % 64) + i / 64], expected) << i;
    }
    for (Colour c : tables.lightTable) EXPECT_EQ(AlphaOf(c), 0u);
}

}  // namespace
}  // namespace glintra
