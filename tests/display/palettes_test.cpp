// Tests of the colour model's mix and the constant palettes.
#include <gtest/gtest.h>

#include "display/colour.h"
#include "display/palettes.h"

namespace glintra {
namespace {

// The two weights are 255 - w and w. They add up to 255 but the sum is shifted down by 8, so white
// mixed with white gives 254, never 255.
TEST(ChannelBlend, DividesBy256AndDropsAlpha) {
    struct Case {
        Colour a;
        Colour b;
        unsigned w;
        Colour expected;
    };
    // In the last row red is 255 * 191 >> 8 = 190 (0xBE) and blue 255 * 64 >> 8 = 63 (0x3F), which
    // gives 0x3F00BE with red in the low byte.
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
        // So 255 becomes 254 and 1 becomes 0, while 0 stays 0. The second colour must leave no
        // trace at this weight.
        EXPECT_EQ(ChannelBlend(ComposeColour(v, v, v), 0xABCDEF, 0),
                  ComposeColour(255 * v >> 8, 255 * v >> 8, 255 * v >> 8))
            << v;
    }
}

// The value is blue-high: red 0, green 68, blue 255, the same tint the cell test below mixes in.
TEST(Palettes, IcyTintComesFromTheLogarithmFormula) {
    EXPECT_EQ(IcyTint(), 0xFF4400u);
}

// A palette index holds two bits per channel with red on top and blue lowest, while a Colour keeps
// red in its low byte. Index 3 is therefore full blue, 0xFF0000, and 0b100110 is red 2, green 1,
// blue 2, or 170, 85, 170.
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

// Literal cells that do not depend on the mixing arithmetic repeated in the test further down.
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
        // Each MIP colour owns four neighbouring cells: bright sun, dawn, cloudy, icy.
        const Colour* cell = &tables.lightTable[std::size_t(4 * r.colour)];
        EXPECT_EQ(cell[0], r.sun) << "colour " << r.colour;
        EXPECT_EQ(cell[1], r.dawn) << "colour " << r.colour;
        EXPECT_EQ(cell[2], r.cloudy) << "colour " << r.colour;
        EXPECT_EQ(cell[3], r.icy) << "colour " << r.colour;
    }
}

// The measured colours of the 64 MIP colours under bright sun and at dawn,
// red-high (0x00RRGGBB) and in MIP-index order, as the screen was measured;
// typed here on their own so that a changed entry in the program's copy shows.
constexpr std::uint32_t kMeasured[128] = {
    // bright sun
    0x130306, 0x00165A, 0x002E8C, 0x0044B8, 0x345427, 0x246F61, 0x077E91, 0x0080B3,  // 0
    0x599B58, 0x45AC8D, 0x3EB4A4, 0x2EB8BE, 0x68BF63, 0x59CA8B, 0x4FD0AE, 0x44D2BB,  // 8
    0x811240, 0x7B2662, 0x6F368D, 0x6944AC, 0x8B5329, 0x866869, 0x857894, 0x7879B1,  // 16
    0xABA561, 0xA5A98B, 0xA1AEAA, 0x8BB5C9, 0xA2BA64, 0xA4C28F, 0x9AC7A6, 0x88CBC0,  // 24
    0xB51C24, 0xB5336A, 0xAB3E91, 0x9D4BB0, 0xB95531, 0xB8676E, 0xBA7797, 0xAB7EB6,  // 32
    0xD29C62, 0xCFA28C, 0xC8ABAF, 0xBBB1C3, 0xC8B55A, 0xC7BF87, 0xC3C2A7, 0xBAC2BF,  // 40
    0xDB2B36, 0xDD366F, 0xD04894, 0xCE4EB8, 0xD95736, 0xD86872, 0xDA7497, 0xD07CB5,  // 48
    0xEC9C72, 0xEDA28A, 0xE8AAB3, 0xE3B0C8, 0xE3B166, 0xE6B987, 0xE2BBA6, 0xD9BDBF,  // 56
    // dawn
    0x503A56, 0x425287, 0x3B6096, 0x3B679E, 0x59716B, 0x517E96, 0x4885A8, 0x4A8AA4,  // 0
    0x6A937A, 0x5E968F, 0x5E9F9E, 0x5EA4A4, 0x739E78, 0x6CA693, 0x6AADA0, 0x67B1A6,  // 8
    0x7A5070, 0x765F88, 0x6F6695, 0x6D6FA2, 0x8D7972, 0x8A8999, 0x7F8EA3, 0x7798AD,  // 16
    0x8D9282, 0x829899, 0x81A0A7, 0x81A6AD, 0x9CA180, 0x94AC9D, 0x8FADA9, 0x8BB3AF,  // 24
    0x95556E, 0x8D638E, 0x8B739B, 0x8D7CA1, 0x9D7E7B, 0x9E8D93, 0x9A95A3, 0x909AAD,  // 32
    0xAC9C86, 0xA59F96, 0xA0A6A9, 0xA0AAAE, 0xB0A586, 0xAFAE9E, 0xAAB3AE, 0xA4B8B4,  // 40
    0xA55C75, 0x9C6A91, 0x9B749E, 0x9980A1, 0xAD867E, 0xAD9798, 0xAF9DA3, 0xA79FA9,  // 48
    0xB69F88, 0xB2A49A, 0xB0A9A8, 0xAEADAC, 0xBBAB8A, 0xBDB3A0, 0xB9B9AE, 0xB3B9B2,  // 56
};

// Red, green and blue of a red-high entry.
struct Rgb {
    unsigned r, g, b;
};
// Splits an entry whose red is in bits 16 to 23. Together with Value it swaps the byte order:
// 0x130306 comes out as the Colour 0x060313.
Rgb RedHigh(std::uint32_t v) {
    return {(v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF};
}
// Nothing is masked here, so each channel must already be at most 255. The mixes below keep to
// that, as their weights sum to 255 over 256.
Colour Value(Rgb c) {
    return c.r | c.g << 8 | c.b << 16;
}

TEST(Palettes, EveryCellFollowsTheMeasuredColours) {
    ColourTables tables;
    BuildColourTables(tables);
    const Rgb tint{0, 68, 255};
    for (unsigned i = 0; i < 64; ++i) {
        const Rgb sun = RedHigh(kMeasured[i]);
        // The dawn half of the table starts 64 entries after bright sun.
        const Rgb dawn = RedHigh(kMeasured[64 + i]);
        // Cloudy: dawn weighs 128, bright sun 127, over 256.
        const Rgb cloudy{(dawn.r * 128 + sun.r * 127) >> 8, (dawn.g * 128 + sun.g * 127) >> 8,
                         (dawn.b * 128 + sun.b * 127) >> 8};
        // Icy: the tint weighs 50 over the plain MIP colour's 205.
        const Rgb mip{85 * (i >> 4 & 3), 85 * (i >> 2 & 3), 85 * (i & 3)};
        // For index 3, plain blue, this gives blue (255 * 50 + 255 * 205) >> 8 = 254, green 68 *
        // 50 >> 8 = 13 and red 0, the cell 0xFE0D00.
        const Rgb icy{(tint.r * 50 + mip.r * 205) >> 8, (tint.g * 50 + mip.g * 205) >> 8,
                      (tint.b * 50 + mip.b * 205) >> 8};
        const Colour* cell = &tables.lightTable[4 * i];
        EXPECT_EQ(cell[0], Value(sun)) << "colour " << i;
        EXPECT_EQ(cell[1], Value(dawn)) << "colour " << i;
        EXPECT_EQ(cell[2], Value(cloudy)) << "colour " << i;
        EXPECT_EQ(cell[3], Value(icy)) << "colour " << i;
        EXPECT_EQ(tables.mipPalette[i], Value(mip)) << "colour " << i;
    }
}

}  // namespace
}  // namespace glintra
