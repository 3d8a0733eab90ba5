// frame_tables.h - the lookup tables of one frame.
//
// framePalette holds the 64 MIP colours as this frame shows them (lighting
// preset, intensity and blue filter applied); levelLut holds 13 x 13 x 13
// colours for the AMOLED channel levels, interpolated between the palette
// colours, at index 169 b + 13 g + r. Both are rebuilt on every frame that
// maps colours, palette first:
//
//   FrameTables frame;
//   BuildFramePalette(colourTables, settings.Light(), intensity, blueFilter, frame);
//   BuildLevelLut(blueFilter, frame);
#pragma once

#include <array>
#include <cstdint>

#include "display/colour.h"
#include "display/light_settings.h"
#include "display/palettes.h"

namespace glintra {

inline constexpr int kAmoledLevels = 13;
inline constexpr int kLevelLutSize = kAmoledLevels * kAmoledLevels * kAmoledLevels;  // 2197

struct FrameTables {
    std::array<Colour, kMipColourCount> framePalette{};
    std::array<Colour, kLevelLutSize> levelLut{};
};

// Fills out.framePalette from the column of c for `light`,
// mixed in with weight intensity (0..255) over the blue-filtered (0..5) MIP
// colours. Values outside those ranges are held at the nearest bound.
void BuildFramePalette(const ColourTables& c, Lighting light, std::int64_t intensity,
                       std::int64_t blueFilter, FrameTables& out);

// Fills out.levelLut from out.framePalette (built before, for the same frame).
void BuildLevelLut(std::int64_t blueFilter, FrameTables& out);

}  // namespace glintra
