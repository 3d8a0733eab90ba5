// heat_colours.h - the colours of the always-on heat map and luminance map.
//
// A heat map shows per pixel the share of the time it was lit. Shares run
// through viridis, a perceptual colour map (even steps of the share look like
// even steps of colour, also to most colour-blind eyes, and it stays readable
// in grey): dark purple for a pixel lit a moment, through blue and green, to
// yellow for one lit all the time. Black is a pixel never lit, and a pixel
// lit longer than the time limit gets the flag colour, pure red, which the
// map never comes near.
//
// The luminance map of one frame runs through the same colours: per lit
// pixel its luminance as a share of white's.
//
//   Colour c = HeatMapColours()[HeatStep(litMs, totalMs)];   // not yet flagged
#pragma once

#include <array>
#include <cstdint>

#include "display/colour.h"

namespace glintra {

inline constexpr int kHeatSteps = 256;

// The map's colours, from a share just above 0 (entry 0) to all the time
// (entry 255).
const std::array<Colour, kHeatSteps>& HeatMapColours();

// A pixel never lit.
inline constexpr Colour kNeverLitColour = ComposeColour(0, 0, 0);
// A pixel lit longer than the time limit in one run.
inline constexpr Colour kOverTimeLimitColour = ComposeColour(255, 0, 0);

// The map's entry for `part` of `whole` (a pixel lit litMs of totalMs, or
// its luminance of white's): share x 255, truncated, so only the whole
// reaches 255; a part at or above the whole, or a whole of 0, gives 255.
int HeatStep(std::uint64_t part, std::uint64_t whole);

}  // namespace glintra
