// overlay.cpp - the close cross, bottom bar, mode dot, badges, slider and
// status line drawn over every frame (see overlay.h).
//
// The bar's zones are the ones the pointer hit test assumes: the mode dot
// centred at x 30, the slider track from x 75 over width - 90 pixels, and the
// close cross in the top right corner.
#include "viewer/overlay.h"

#include <array>
#include <cstdint>

#include "viewer/panel.h"
#include "viewer/slider.h"
#include "viewer/status_line.h"

namespace glintra {
namespace {

constexpr Colour kBlack = 0x000000;
constexpr Colour kWhite = 0xFFFFFF;
constexpr Colour kRed = 0x0000FF;
constexpr Colour kAmber = 0x40A0D0;

constexpr int kCrossSize = 40;
constexpr int kModeDotX = 30;
constexpr int kModeDotRimRadius = 14;
constexpr int kModeDotRadius = 12;
constexpr Colour kModeDotRim = 0x606060;

// The mode dot's colour for each lighting preset: bright sun, dawn, cloudy, icy.
constexpr std::array<Colour, kLightingCount> kModeDotColours = {0x00FFFF, 0x619EFF, 0xD0D0D0,
                                                                0xCCBA8E};

constexpr int kBadgeFontSlot = 1;
constexpr Colour kBadgeHalo = 0x60FFFFFF;    // white at alpha 0x60
constexpr Colour kBadgeLetter = 0xD0000000;  // black at alpha 0xD0
constexpr Colour kClearWhite = 0xFFFFFF;     // back colour of alpha 0: no text background

// The marks between the mode dot and the slider: a red dot in the upper half
// while a recording runs, two red bars in its place while the recording is
// paused (auto update off: no captures, so no frames) ...
constexpr int kMarkX = 60;
constexpr int kRecordingMarkDy = 14;
constexpr int kRecordingMarkRadius = 5;
constexpr Colour kRecordingMark = kRed;
constexpr int kPauseBarWidth = 4;
constexpr int kPauseBarGap = 3;
// ... and the chosen colour vision's initial (P, D, T or M) in the lower half.
constexpr int kVisionMarkFontSlot = 3;
constexpr int kVisionMarkTopDy = 27;
constexpr Colour kVisionMarkColour = 0xFF000000;  // opaque black

constexpr Colour kTrackEdge = 0x808080;
constexpr Colour kTrackGroove = 0xD0D0D0;
constexpr int kKnobWidth = 10;

struct KnobColours {
    Colour light;
    Colour dark;
    Colour face;
};
// Orange for intensity, blue for scale, green for blur, purple for the
// colour vision's severity: in the order of SliderTarget.
constexpr std::array<KnobColours, 4> kKnobColours = {{
    {0x658AE9, 0x2C4EA5, 0x426BD3},
    {0xE7A04E, 0xAE640A, 0xC48138},
    {0xA4E34E, 0x6BA70A, 0x81C438},
    {0xE88AC8, 0x8C286E, 0xC850A0},
}};

// The always-on meter's line: a strip just above the bar (the status line,
// when shown, goes above it), white text, red once a rule is broken.
constexpr int kMeterHeight = 20;
constexpr Colour kMeterStrip = 0xB8000000;  // black at alpha 0xB8
constexpr int kMeterFontSlot = 4;
constexpr Colour kMeterTextColour = 0xFFFFFFFF;
constexpr Colour kMeterBrokenColour = 0xFF4040FF;  // opaque light red

// numerator / denominator (denominator > 0) rounded to the nearest integer,
// halves to the even neighbour.
std::int64_t RoundHalfEven(std::int64_t numerator, std::int64_t denominator) {
    std::int64_t q = numerator / denominator;
    std::int64_t r = numerator % denominator;
    if (r < 0) {
        q -= 1;
        r += denominator;
    }
    if (2 * r > denominator || (2 * r == denominator && q % 2 != 0)) q += 1;
    return q;
}

void DrawCloseCross(DrawPass& pass, int width, bool hover) {
    const Colour stroke = hover ? kAmber : kRed;
    for (int x0 = width - 56; x0 <= width - 54; ++x0) {
        for (int y0 = 14; y0 <= 16; ++y0) {
            pass.Line(x0, y0, x0 + kCrossSize, y0 + kCrossSize, stroke);
            pass.Line(x0, y0 + kCrossSize, x0 + kCrossSize, y0, stroke);
        }
    }
    const Colour centre = hover ? kRed : kBlack;
    pass.Line(width - 55, 15, width - 15, 55, centre);
    pass.Line(width - 55, 55, width - 15, 15, centre);
}

void DrawBar(DrawPass& pass, int width, int barTop) {
    pass.Line(0, barTop - 1, width, barTop - 1, kBlack);
    pass.FillBox(0, barTop, width, int(CanvasGeometry::kBarHeight), kWhite);
}

void DrawModeDot(DrawPass& pass, int barTop, Lighting light) {
    const int cy = barTop + 25;
    pass.SetMode(DrawMode::Outline);
    pass.Circle(kModeDotX, cy, kModeDotRimRadius, kModeDotRim);
    pass.SetMode(DrawMode::Default);
    const std::size_t index = std::size_t(light) < kModeDotColours.size() ? std::size_t(light) : 0;
    pass.Circle(kModeDotX, cy, kModeDotRadius, kModeDotColours[index]);
}

// An "A" centred over the mode dot with a soft white halo: the letter's box
// is centred on x 30 and its top sits 0.57 of its height above the dot's centre.
void DrawAutoUpdateBadge(DrawPass& pass, int barTop) {
    pass.SelectFont(kBadgeFontSlot);
    pass.SetMode(DrawMode::AlphaBlend);
    const TextSize size = pass.MeasureText("A");
    const int x = int(RoundHalfEven(2 * kModeDotX - size.width, 2));
    const int y = int(RoundHalfEven(100 * (std::int64_t(barTop) + 25) - 57 * size.height, 100));
    for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) pass.Text(x + dx, y + dy, "A", kBadgeHalo, kClearWhite);
    }
    pass.Text(x, y, "A", kBadgeLetter, kClearWhite);
    pass.SetMode(DrawMode::Default);
}

void DrawFiltersOffSlash(DrawPass& pass, int barTop) {
    for (int d = -1; d <= 1; ++d) {
        pass.Line(15 + d, barTop + 40 + d, 45 + d, barTop + 10 + d, kBlack);
        pass.Line(16 + d, barTop + 40 + d, 45 + d, barTop + 11 + d, kBlack);
    }
}

void DrawRecordingMark(DrawPass& pass, int barTop, bool paused) {
    const int cy = barTop + kRecordingMarkDy;
    if (!paused) {
        pass.Circle(kMarkX, cy, kRecordingMarkRadius, kRecordingMark);
        return;
    }
    // The bars fill the dot's square: 11 x 11 about its centre.
    const int top = cy - kRecordingMarkRadius;
    const int height = 2 * kRecordingMarkRadius + 1;
    const int left = kMarkX - kRecordingMarkRadius;
    pass.FillBox(left, top, kPauseBarWidth, height, kRecordingMark);
    pass.FillBox(left + kPauseBarWidth + kPauseBarGap, top, kPauseBarWidth, height, kRecordingMark);
}

void DrawVisionMark(DrawPass& pass, int barTop, VisionKind kind) {
    const char name = VisionName(kind)[0];
    const char initial[2] = {char(name - 'a' + 'A'), '\0'};
    pass.SelectFont(kVisionMarkFontSlot);
    pass.SetMode(DrawMode::AlphaBlend);
    const TextSize size = pass.MeasureText(initial);
    pass.Text(kMarkX - size.width / 2, barTop + kVisionMarkTopDy, initial, kVisionMarkColour,
              kClearWhite);
    pass.SetMode(DrawMode::Default);
}

void DrawSlider(DrawPass& pass, const CanvasGeometry& g, SliderTarget target, std::int64_t value) {
    const int left = int(g.sliderLeft);
    const int length = int(g.sliderLength);
    const int barTop = int(g.barTop);
    pass.FillBox(left - 1, barTop + 19, length, 8, kTrackEdge);
    pass.FillBox(left, barTop + 20, length, 8, kTrackGroove);

    const KnobColours& c = kKnobColours[std::size_t(target)];
    const int x = int(g.sliderLeft + (g.sliderLength - kKnobWidth) * value / 256);
    pass.FillBox(x - 1, barTop + 9, 12, 30, c.light);
    pass.FillBox(x, barTop + 10, 11, 29, c.dark);
    pass.FillBox(x, barTop + 10, 10, 28, c.face);
}

void DrawMeterLine(DrawPass& pass, int width, int barTop, const LoopState& loop) {
    pass.SetMode(DrawMode::AlphaBlend);
    pass.FillBox(0, barTop - kMeterHeight, width, kMeterHeight, kMeterStrip);
    pass.SelectFont(kMeterFontSlot);
    const TextSize size = pass.MeasureText(loop.meterLine);
    const Colour text = loop.meterBroken ? kMeterBrokenColour : kMeterTextColour;
    pass.Text((width - size.width) / 2, barTop - kMeterHeight + (kMeterHeight - size.height) / 2,
              loop.meterLine, text, 0);
    pass.SetMode(DrawMode::Default);
}

}  // namespace

void DrawOverlay(DrawPass& pass, const CanvasGeometry& geometry, const LoopState& loop,
                 const LightSettings& settings, const Image& badgeIcon) {
    const int width = int(geometry.width);
    const int barTop = int(geometry.barTop);
    DrawCloseCross(pass, width, loop.closeHover);
    DrawBar(pass, width, barTop);
    DrawModeDot(pass, barTop, settings.Light());
    if (settings.AutoUpdate()) DrawAutoUpdateBadge(pass, barTop);
    if (settings.FiltersOff()) DrawFiltersOffSlash(pass, barTop);
    if (loop.recording) DrawRecordingMark(pass, barTop, !settings.AutoUpdate());
    if (loop.vision.kind != VisionKind::None) DrawVisionMark(pass, barTop, loop.vision.kind);
    DrawSlider(pass, geometry, loop.sliderTarget, SliderValue(loop, settings));
    if (loop.meter) DrawMeterLine(pass, width, barTop, loop);
    if (loop.statusCountdown != 0) {
        // With the meter's strip on the bar, the status line stands on it.
        CanvasGeometry above = geometry;
        if (loop.meter) above.barTop -= kMeterHeight;
        DrawStatusLine(pass, above, loop.statusText, badgeIcon);
    }
    if (loop.panelVisible) DrawPanel(pass, geometry, settings, badgeIcon);
}

}  // namespace glintra
