// panel.cpp - layout and drawing of the shortcut list (see panel.h).
#include "overlay/panel.h"

#include <array>

namespace glintra {
namespace {

constexpr char kSeparator = '|';
constexpr Colour kFrameColour = 0x808080;
constexpr Colour kSheetColour = 0xE0FFFFFF;  // white at alpha 0xE0
constexpr Colour kTextColour = 0xFF000000;   // opaque black
constexpr Colour kNoBackground = 0;

constexpr int kHeadingSlot = 0;
constexpr int kSubheadingSlot = 1;
constexpr int kLineSlot = 2;

constexpr std::string_view kHeading = "Glintra Light V1.3|by Quillborne";
constexpr std::string_view kSubheading = "Shortcut List";

// The shortcut lines, group by group. A text holds up to three fields split
// at '|': the key, a middle part the short form leaves out, and a tail.
constexpr std::array<std::string_view, 5> kGroup1 = {
    "[A] |toggle|automatic screen updates", "[D] |toggle|screen updates",
    "[M] |set|color filter mode", "[slider,+,-] |filter|intensity", "[R]  refresh update"};
constexpr std::array<std::string_view, 2> kGroup2 = {"[Space]  synchronize|window position",
                                                     "[Escape]  quit program"};
constexpr std::array<std::string_view, 1> kGroup3 = {"[Ctrl][1-9]  save/load preset"};
constexpr std::array<std::string_view, 2> kGroup4 = {"[Ctrl][Shift][F,G,H] |full/golden/half|size",
                                                     "[Ctrl][Shift][slider,+,-] |size|scaling"};
constexpr std::array<std::string_view, 2> kGroup5 = {"[Ctrl][Shift][C,V,B,N]  clearness|presets",
                                                     "[Ctrl][Alt][slider,+,-]  blur|images"};
constexpr std::array<std::string_view, 1> kGroup6 = {"[Ctrl][C]  copy|image|to clipboard"};
constexpr std::array<std::string_view, 2> kGroup7 = {"[B]  blue filter", "[L]  LED color mode"};

// Lines stop this far above the bar; the summary needs a little more room.
constexpr std::int64_t kLineStopAboveBar = 70;
constexpr std::int64_t kSummaryRoomAboveBar = 80;
constexpr std::int64_t kSheetMargin = 40;
constexpr std::int64_t kIconTop = 100;
constexpr std::int64_t kIconHalfWidth = 34;
constexpr std::int64_t kHeadingTopSmall = 40;
constexpr std::int64_t kSubheadingGap = 8;

std::int64_t LineAdvance(int slot) {
    return 42 - 8 * std::int64_t(slot);
}

std::int64_t Percent(std::int64_t value) {
    return value * 100 / 255;
}

std::string SummaryText(const LightSettings& s) {
    return "Filter: " + std::to_string(Percent(s[kIntensity])) +
           "%, Scale: " + std::to_string(Percent(s[kScale])) +
           "%, Blur: " + std::to_string(Percent(s[kBlur])) + "%";
}

// Adds the lines of one group, each at the y the previous one returned.
template <std::size_t N>
std::int64_t PlanGroup(const MeasureFn& measure, const CanvasGeometry& g,
                       const std::array<std::string_view, N>& group, std::int64_t y,
                       std::vector<PanelText>& lines) {
    for (std::string_view text : group) {
        PanelLinePlan line = PlanPanelLine(measure, g, kLineSlot, y, text);
        if (line.shown) lines.push_back(std::move(*line.shown));
        y = line.nextY;
    }
    return y;
}

}  // namespace

std::string PanelFullForm(std::string_view text) {
    std::string full(text);
    for (char& c : full) {
        if (c == kSeparator) c = ' ';
    }
    return full;
}

std::string PanelShortForm(std::string_view text) {
    const std::size_t first = text.find(kSeparator);
    if (first == std::string_view::npos) return std::string(text);
    std::string shortForm(text.substr(0, first));
    const std::size_t second = text.find(kSeparator, first + 1);
    if (second != std::string_view::npos) {
        const std::string_view third = text.substr(second + 1);
        const std::string_view tail = third.substr(0, third.find(kSeparator));
        if (!tail.empty()) {
            shortForm += ' ';
            shortForm += tail;
        }
    }
    return shortForm;
}

PanelLinePlan PlanPanelLine(const MeasureFn& measure, const CanvasGeometry& g, int slot,
                            std::int64_t y, std::string_view text) {
    PanelLinePlan plan;
    plan.nextY = y + LineAdvance(slot);
    if (y >= g.barTop - kLineStopAboveBar) return plan;

    const std::int64_t room = g.width - 2 * kSheetMargin;
    PanelText shown;
    shown.slot = slot;
    shown.y = y;
    shown.text = PanelFullForm(text);
    std::int64_t w = measure(slot, shown.text).width;
    if (w >= room) {
        if (text.find(kSeparator) == std::string_view::npos) {
            shown.slot = slot + 1;
        } else {
            shown.text = PanelShortForm(text);
            w = measure(slot, shown.text).width;
            if (w >= room) shown.slot = slot + 1;
        }
        if (shown.slot != slot) w = measure(shown.slot, shown.text).width;
    }
    shown.x = (g.width - w) / 2;
    plan.shown = std::move(shown);
    return plan;
}

PanelPlan PlanPanel(const MeasureFn& measure, const CanvasGeometry& g,
                    const LightSettings& settings) {
    PanelPlan plan;
    std::int64_t headingY = kHeadingTopSmall;
    if (g.width > 400 && g.height > 400) {
        plan.icon = true;
        plan.iconX = g.width / 2 - kIconHalfWidth;
        plan.iconY = kIconTop;
        headingY = g.panelTop;
    }

    auto add = [&](int slot, std::int64_t y, std::string_view text) {
        PanelLinePlan line = PlanPanelLine(measure, g, slot, y, text);
        if (line.shown) plan.lines.push_back(std::move(*line.shown));
        return line.nextY;
    };

    std::int64_t y = add(kHeadingSlot, headingY, kHeading);
    if (g.height > 800) y = add(kSubheadingSlot, y + kSubheadingGap, kSubheading) + kSubheadingGap;

    y = PlanGroup(measure, g, kGroup1, y, plan.lines) + g.panelLineGap;
    y = PlanGroup(measure, g, kGroup2, y, plan.lines) + g.panelLineGap;
    y = PlanGroup(measure, g, kGroup3, y, plan.lines) + g.panelLineGap;
    y = PlanGroup(measure, g, kGroup4, y, plan.lines) + g.panelLineGap;
    y = PlanGroup(measure, g, kGroup5, y, plan.lines) + g.panelLineGap;
    y = PlanGroup(measure, g, kGroup6, y, plan.lines) + g.panelLineGap;
    const std::int64_t yEnd = PlanGroup(measure, g, kGroup7, y, plan.lines);

    if (yEnd < g.barTop - kSummaryRoomAboveBar) {
        const int slot = g.width < 400 ? kLineSlot : kSubheadingSlot;
        add(slot, (3 * g.barTop - 240 + yEnd) / 4, SummaryText(settings));
    }
    return plan;
}

namespace {

MeasureFn PassMeasure(DrawPass& pass) {
    return [&pass](int slot, std::string_view text) {
        pass.SelectFont(slot);
        return pass.MeasureText(text);
    };
}

void DrawPanelText(DrawPass& pass, const PanelText& line) {
    pass.SelectFont(line.slot);
    pass.Text(int(line.x), int(line.y), line.text, kTextColour, kNoBackground);
}

}  // namespace

std::int64_t DrawPanelLine(DrawPass& pass, const CanvasGeometry& g, int slot, std::int64_t y,
                           std::string_view text) {
    const PanelLinePlan plan = PlanPanelLine(PassMeasure(pass), g, slot, y, text);
    if (plan.shown) DrawPanelText(pass, *plan.shown);
    return plan.nextY;
}

void DrawPanel(DrawPass& pass, const CanvasGeometry& g, const LightSettings& settings,
               const Image& badgeIcon) {
    const int w = int(g.width);
    const int h = int(g.height);
    const int m = int(kSheetMargin);
    pass.SetMode(DrawMode::Outline);
    pass.FillBox(m, m, w - 2 * m, h - 120, kFrameColour);
    pass.SetMode(DrawMode::AlphaBlend);
    pass.FillBox(m + 1, m + 1, w - 2 * m - 2, h - 122, kSheetColour);

    const PanelPlan plan = PlanPanel(PassMeasure(pass), g, settings);
    if (plan.icon) pass.DrawImage(badgeIcon, int(plan.iconX), int(plan.iconY));
    for (const PanelText& line : plan.lines) DrawPanelText(pass, line);
}

}  // namespace glintra
