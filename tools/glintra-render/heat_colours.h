// heat_colours.h - the colours of the always-on check's heat map.
//
// A heat map shows per pixel the share of the time it was lit. Shares run
// through viridis, a perceptual colour map (even steps of the share look like
// even steps of colour, also to most colour-blind eyes, and it stays readable
// in grey): dark purple for a pixel lit a moment, through blue and green, to
// yellow for one lit all the time. Black is a pixel never lit, and a pixel
// lit longer than the time limit gets the flag colour, pure red, which the
// map never comes near.
//
//   Colour c = HeatColour(litMs, totalMs);   // not yet flagged
#pragma once

#include <array>
#include <cstdint>

#include "display/colour.h"

namespace glintra::render {

inline constexpr int kHeatSteps = 256;

// The map's colours, from a share just above 0 (entry 0) to all the time
// (entry 255).
const std::array<Colour, kHeatSteps>& HeatMapColours();

// A pixel never lit.
inline constexpr Colour kNeverLitColour = ComposeColour(0, 0, 0);
// A pixel lit longer than the time limit in one run.
inline constexpr Colour kOverTimeLimitColour = ComposeColour(255, 0, 0);

// The map's entry for a pixel lit litMs of totalMs (litMs <= totalMs, totalMs
// > 0): share x 255, truncated, so only a pixel lit all the time reaches 255.
int HeatStep(std::uint64_t litMs, std::uint64_t totalMs);

}  // namespace glintra::render
