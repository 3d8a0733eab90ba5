// frame_tables.cpp - the per-frame palette and AMOLED level table (see frame_tables.h).
#include "display/frame_tables.h"

#include <algorithm>

namespace glintra {

namespace {

constexpr std::int64_t kMaxFilterMode = kLightPresetCount - 1;
constexpr std::int64_t kMaxIntensity = 255;
constexpr std::int64_t kMaxBlueFilter = 5;
// Interpolation weight per level step between two MIP levels (a quarter of 256).
constexpr unsigned kLevelStepWeight = 64;
// Red below this is dark enough to skip the brightness shift.
constexpr unsigned kShiftThreshold = 16;
// Largest brightness-shift step: 255/32 + 255/16 + 255/32.
constexpr unsigned kMaxShift = 29;

unsigned BlueFilterLevel(std::int64_t blueFilter) {
    return unsigned(std::clamp<std::int64_t>(blueFilter, 0, kMaxBlueFilter));
}

// The MIP colour j with the blue filter applied: red steps shrink and blue
// steps grow with the filter level.
Colour BlueFilteredBase(unsigned j, unsigned blueFilter) {
    return ComposeColour(((j >> 4) & 3) * (85 - blueFilter), ((j >> 2) & 3) * 85,
                         (j & 3) * (blueFilter / 2 + 83));
}

// One channel (selected by shift) of the colour `level` quarter steps from
// `low` towards `high`; level 0 is low's channel unchanged.
unsigned InterpolatedChannel(Colour low, Colour high, unsigned level, unsigned shift) {
    const Colour c = level == 0 ? low : ChannelBlend(low, high, kLevelStepWeight * level);
    return (c >> shift) & 0xFFu;
}

}  // namespace

void BuildFramePalette(const ColourTables& c, std::int64_t filterMode, std::int64_t intensity,
                       std::int64_t blueFilter, FrameTables& out) {
    const std::size_t preset = std::size_t(std::clamp<std::int64_t>(filterMode, 0, kMaxFilterMode));
    const unsigned weight = unsigned(std::clamp<std::int64_t>(intensity, 0, kMaxIntensity));
    const unsigned filter = BlueFilterLevel(blueFilter);
    for (unsigned j = 0; j < kMipColourCount; ++j) {
        const Colour light = c.lightTable[kLightPresetCount * j + preset];
        out.framePalette[j] = ChannelBlend(BlueFilteredBase(j, filter), light, weight);
    }
}

void BuildLevelLut(std::int64_t blueFilter, FrameTables& out) {
    const unsigned divisor = 18 - BlueFilterLevel(blueFilter);
    // The red drop of every possible shift step, so the loop below divides by constants only.
    std::array<unsigned, kMaxShift + 1> redDrop{};
    for (unsigned s = 0; s <= kMaxShift; ++s) redDrop[s] = 6 * s / divisor;

    const auto& p = out.framePalette;
    unsigned n = 0;
    for (unsigned b = 0; b < kAmoledLevels; ++b) {
        for (unsigned g = 0; g < kAmoledLevels; ++g) {
            for (unsigned r = 0; r < kAmoledLevels; ++r, ++n) {
                // The MIP colour at or just below the three levels, and how far above it each is.
                const unsigned k = 16 * (r / 4) + 4 * (g / 4) + b / 4;
                const unsigned rStep = r % 4, gStep = g % 4, bStep = b % 4;
                unsigned red = InterpolatedChannel(p[k], rStep ? p[k + 16] : 0, rStep, 0);
                unsigned green = InterpolatedChannel(p[k], gStep ? p[k + 4] : 0, gStep, 8);
                unsigned blue = InterpolatedChannel(p[k], bStep ? p[k + 1] : 0, bStep, 16);
                if (red >= kShiftThreshold) {
                    const unsigned s = red / 32 + green / 16 + blue / 32;
                    red -= redDrop[s];
                    green = std::min(green + s / 3, 255u);
                    blue = std::min(blue + s / 2, 255u);
                }
                out.levelLut[n] = ComposeColour(red, green, blue);
            }
        }
    }
}

}  // namespace glintra
