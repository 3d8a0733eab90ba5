// frame_tables.cpp - the per-frame palette and AMOLED level table (see frame_tables.h).
#include "display/frame_tables.h"

#include <algorithm>

#include "display/light_settings.h"

namespace glintra {

namespace {

constexpr std::int64_t kMaxFilterMode = kLightPresetCount - 1;
constexpr std::int64_t kMaxIntensity = SettingLimits[kIntensity];
constexpr std::int64_t kMaxBlueFilter = SettingLimits[kBlueFilter];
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

// One channel (selected by shift) of the colour `step` quarter steps from
// `low` towards `high`; step 0 is low's channel unchanged.
unsigned InterpolatedChannel(Colour low, Colour high, unsigned step, unsigned shift) {
    const Colour c = step == 0 ? low : ChannelBlend(low, high, kLevelStepWeight * step);
    return (c >> shift) & 0xFFu;
}

// The interpolated value of one channel for each of its 13 levels, for each
// of the 16 combinations of the other two channels' MIP levels. `along` is
// the palette-index stride of this channel (16 red, 4 green, 1 blue), `first`
// and `second` those of the other two.
using ChannelLevels = std::array<std::array<std::uint8_t, kAmoledLevels>, 16>;

void FillChannelLevels(const std::array<Colour, kMipColourCount>& p, unsigned along, unsigned first,
                       unsigned second, unsigned shift, ChannelLevels& out) {
    for (unsigned a = 0; a < 4; ++a) {
        for (unsigned b = 0; b < 4; ++b) {
            for (unsigned level = 0; level < kAmoledLevels; ++level) {
                const unsigned k = along * (level / 4) + first * a + second * b;
                const unsigned step = level % 4;
                out[4 * a + b][level] =
                    std::uint8_t(InterpolatedChannel(p[k], step ? p[k + along] : 0, step, shift));
            }
        }
    }
}

}  // namespace

void BuildFramePalette(const ColourTables& c, Lighting light, std::int64_t intensity,
                       std::int64_t blueFilter, FrameTables& out) {
    const std::size_t preset =
        std::size_t(std::clamp<std::int64_t>(std::int64_t(light), 0, kMaxFilterMode));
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

    // Each channel is interpolated along its own axis only, so it depends on
    // its own level and the MIP levels of the other two: 13 x 16 values each.
    ChannelLevels reds, greens, blues;
    FillChannelLevels(out.framePalette, 16, 4, 1, 0, reds);
    FillChannelLevels(out.framePalette, 4, 16, 1, 8, greens);
    FillChannelLevels(out.framePalette, 1, 16, 4, 16, blues);

    unsigned n = 0;
    for (unsigned b = 0; b < kAmoledLevels; ++b) {
        for (unsigned g = 0; g < kAmoledLevels; ++g) {
            for (unsigned r = 0; r < kAmoledLevels; ++r, ++n) {
                unsigned red = reds[4 * (g / 4) + b / 4][r];
                unsigned green = greens[4 * (r / 4) + b / 4][g];
                unsigned blue = blues[4 * (r / 4) + g / 4][b];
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
