// palettes.h - the constant colour tables of the simulated screens.
//
// A memory-in-pixel (MIP) screen shows 64 colours, two bits per channel; the
// MIP colour index i holds the red level in bits 4-5, green in bits 2-3 and
// blue in bits 0-1, each level k standing for the channel value 85 k.
// LightTable tells how each of those colours looks under each of the four
// lighting presets (0 bright sun, 1 dawn, 2 cloudy, 3 icy): the colour i
// under preset p is cell 4 i + p. Both tables are built once at start-up
// and only read afterwards.
//
//   ColourTables tables;
//   BuildColourTables(tables);
//   Colour dawnWhite = tables.lightTable[4 * 63 + 1];
#pragma once

#include <array>
#include <cstdint>

#include "display/colour.h"

namespace glintra {

inline constexpr int kMipColourCount = 64;
inline constexpr int kLightPresetCount = 4;

// The measured look of the 64 MIP colours under bright sun (entries 0..63)
// and at dawn (64..127), in MIP-index order. Each entry is written red-high,
// 0x00RRGGBB, as colours are usually noted; BuildColourTables swaps red and
// blue to reach the colour-value layout.
extern const std::array<std::uint32_t, 128> StoredLightColours;

// The tint mixed into every colour of the "icy" preset: the green of the
// usual black-body colour approximation at 1000 K, with red 0 and blue 255.
Colour IcyTint();

struct ColourTables {
    std::array<Colour, kMipColourCount> mipPalette{};
    std::array<Colour, kMipColourCount * kLightPresetCount> lightTable{};  // cell 4*i+p
};

// Fills mipPalette and lightTable. Every entry has alpha 0.
void BuildColourTables(ColourTables& tables);

}  // namespace glintra
