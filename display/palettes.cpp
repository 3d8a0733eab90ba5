// palettes.cpp - the constant colour tables (see palettes.h).
#include "display/palettes.h"

#include <algorithm>
#include <cmath>

namespace glintra {

// Rows of eight in MIP-index order; each comment gives the MIP index of the row's first entry.
const std::array<std::uint32_t, 128> StoredLightColours = {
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

namespace {

// Exchanges bytes 0 and 2: a red-high 0x00RRGGBB entry becomes a colour value.
constexpr Colour SwapRedAndBlue(std::uint32_t stored) {
    return ComposeColour((stored >> 16) & 0xFFu, (stored >> 8) & 0xFFu, stored & 0xFFu);
}

constexpr unsigned kMipLevelStep = 85;
constexpr unsigned kCloudyWeight = 128;  // half dawn, half bright sun
constexpr unsigned kIcyWeight = 50;      // weight of the tint over the MIP colour

}  // namespace

Colour IcyTint() {
    // Green of the black-body approximation at 1000 K (temperature / 100 = 10).
    const double green = 99.4708025861 * std::log(10.0) - 161.1195681661;
    const double clamped = std::clamp(green, 0.0, 255.0);
    return ComposeColour(0, unsigned(std::lround(clamped)), 255);
}

void BuildColourTables(ColourTables& tables) {
    for (unsigned i = 0; i < kMipColourCount; ++i) {
        tables.mipPalette[i] =
            ComposeColour(kMipLevelStep * ((i >> 4) & 3), kMipLevelStep * ((i >> 2) & 3),
                          kMipLevelStep * (i & 3));
    }
    const Colour icy = IcyTint();
    for (std::size_t i = 0; i < kMipColourCount; ++i) {
        const Colour brightSun = SwapRedAndBlue(StoredLightColours[i]);
        const Colour dawn = SwapRedAndBlue(StoredLightColours[kMipColourCount + i]);
        Colour* row = &tables.lightTable[kLightPresetCount * i];
        row[0] = brightSun;
        row[1] = dawn;
        row[2] = ChannelBlend(brightSun, dawn, kCloudyWeight);
        row[3] = ChannelBlend(tables.mipPalette[i], icy, kIcyWeight);
    }
}

}  // namespace glintra
