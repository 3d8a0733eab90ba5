// panel.cpp - layout and drawing of the shortcut list (see panel.h).
#include "viewer/panel.h"

#include <array>
#include <charconv>
#include <utility>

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
constexpr std::array<std::string_view, 5> kGroup6 = {
    "[Ctrl][C]  copy|image|to clipboard", "[Ctrl][S]  save|image|as PNG",
    "[Ctrl][Alt][S]  save raw|capture|as PNG", "[Ctrl][Shift][S]  record|captures|on/off",
    "[O]/[Shift][O] |always-on|meter, heat map"};
constexpr std::array<std::string_view, 4> kGroup7 = {"[B]  blue filter", "[L]  LED color mode",
                                                     "[V] |set|color vision",
                                                     "[Alt][slider,+,-] |vision|severity"};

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

// "Filter: I%, Scale: S%, Blur: B%" into `out`, whose storage is reused.
void AssignSummaryText(const LightSettings& s, std::string& out) {
    out.clear();
    const std::pair<std::string_view, std::int64_t> parts[] = {
        {"Filter: ", s.Intensity()}, {"%, Scale: ", s.Scale()}, {"%, Blur: ", s.Blur()}};
    for (const auto& [label, value] : parts) {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, Percent(value)).ptr;
        out.append(label);
        out.append(digits, end);
    }
    out.push_back('%');
}

void AssignFullForm(std::string_view text, std::string& out) {
    out.assign(text);
    for (char& c : out) {
        if (c == kSeparator) c = ' ';
    }
}

void AssignShortForm(std::string_view text, std::string& out) {
    const std::size_t first = text.find(kSeparator);
    if (first == std::string_view::npos) {
        out.assign(text);
        return;
    }
    out.assign(text.substr(0, first));
    const std::size_t second = text.find(kSeparator, first + 1);
    if (second != std::string_view::npos) {
        const std::string_view third = text.substr(second + 1);
        const std::string_view tail = third.substr(0, third.find(kSeparator));
        if (!tail.empty()) {
            out += ' ';
            out += tail;
        }
    }
}

// Plans one line into `shown`, reusing its text's storage; false when the
// line is left out (too close to the bar).
bool PlanLineInto(const MeasureFn& measure, const CanvasGeometry& g, int slot, std::int64_t y,
                  std::string_view text, PanelText& shown) {
    if (y >= g.barTop - kLineStopAboveBar) return false;
    const std::int64_t room = g.width - 2 * kSheetMargin;
    shown.slot = slot;
    shown.y = y;
    AssignFullForm(text, shown.text);
    std::int64_t w = measure(slot, shown.text).width;
    if (w >= room) {
        if (text.find(kSeparator) == std::string_view::npos) {
            shown.slot = slot + 1;
        } else {
            AssignShortForm(text, shown.text);
            w = measure(slot, shown.text).width;
            if (w >= room) shown.slot = slot + 1;
        }
        if (shown.slot != slot) w = measure(shown.slot, shown.text).width;
    }
    shown.x = (g.width - w) / 2;
    return true;
}

// Fills a plan line by line, reusing the lines (and their texts) that the
// plan already holds, so that planning the same panel again allocates nothing.
class PanelPlanner {
  public:
    PanelPlanner(const MeasureFn& measure, const CanvasGeometry& g, PanelPlan& plan)
        : measure_(measure), g_(g), plan_(plan) {}

    // Plans a line at y and returns the y of the next one.
    std::int64_t Add(int slot, std::int64_t y, std::string_view text) {
        if (used_ == plan_.lines.size()) plan_.lines.emplace_back();
        if (PlanLineInto(measure_, g_, slot, y, text, plan_.lines[used_])) ++used_;
        return y + LineAdvance(slot);
    }

    // Adds the lines of one group, each at the y the previous one returned.
    template <std::size_t N>
    std::int64_t AddGroup(const std::array<std::string_view, N>& group, std::int64_t y) {
        for (std::string_view text : group) y = Add(kLineSlot, y, text);
        return y;
    }

    // Drops the lines of an earlier plan that this one did not fill.
    void Finish() { plan_.lines.resize(used_); }

  private:
    const MeasureFn& measure_;
    const CanvasGeometry& g_;
    PanelPlan& plan_;
    std::size_t used_ = 0;
};

// The panel's layout into `plan` (see PlanPanel); `scratch` holds the summary.
void FillPanelPlan(const MeasureFn& measure, const CanvasGeometry& g, const LightSettings& settings,
                   PanelPlan& plan, std::string& scratch) {
    plan.icon = false;
    plan.iconX = 0;
    plan.iconY = 0;
    std::int64_t headingY = kHeadingTopSmall;
    if (g.width > 400 && g.height > 400) {
        plan.icon = true;
        plan.iconX = g.width / 2 - kIconHalfWidth;
        plan.iconY = kIconTop;
        headingY = g.panelTop;
    }

    PanelPlanner planner(measure, g, plan);
    std::int64_t y = planner.Add(kHeadingSlot, headingY, kHeading);
    if (g.height > 800) {
        y = planner.Add(kSubheadingSlot, y + kSubheadingGap, kSubheading) + kSubheadingGap;
    }

    y = planner.AddGroup(kGroup1, y) + g.panelLineGap;
    y = planner.AddGroup(kGroup2, y) + g.panelLineGap;
    y = planner.AddGroup(kGroup3, y) + g.panelLineGap;
    y = planner.AddGroup(kGroup4, y) + g.panelLineGap;
    y = planner.AddGroup(kGroup5, y) + g.panelLineGap;
    y = planner.AddGroup(kGroup6, y) + g.panelLineGap;
    const std::int64_t yEnd = planner.AddGroup(kGroup7, y);

    if (yEnd < g.barTop - kSummaryRoomAboveBar) {
        const int slot = g.width < 400 ? kLineSlot : kSubheadingSlot;
        AssignSummaryText(settings, scratch);
        planner.Add(slot, (3 * g.barTop - 240 + yEnd) / 4, scratch);
    }
    planner.Finish();
}

}  // namespace

std::string PanelFullForm(std::string_view text) {
    std::string full;
    AssignFullForm(text, full);
    return full;
}

std::string PanelShortForm(std::string_view text) {
    std::string shortForm;
    AssignShortForm(text, shortForm);
    return shortForm;
}

PanelLinePlan PlanPanelLine(const MeasureFn& measure, const CanvasGeometry& g, int slot,
                            std::int64_t y, std::string_view text) {
    PanelLinePlan plan;
    plan.nextY = y + LineAdvance(slot);
    PanelText shown;
    if (PlanLineInto(measure, g, slot, y, text, shown)) plan.shown = std::move(shown);
    return plan;
}

PanelPlan PlanPanel(const MeasureFn& measure, const CanvasGeometry& g,
                    const LightSettings& settings) {
    PanelPlan plan;
    std::string summary;
    FillPanelPlan(measure, g, settings, plan, summary);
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

    // The plan and the summary text are kept from frame to frame, so an open
    // panel allocates nothing once it has been drawn.
    thread_local PanelPlan plan;
    thread_local std::string summary;
    FillPanelPlan(PassMeasure(pass), g, settings, plan, summary);
    if (plan.icon) pass.DrawImage(badgeIcon, int(plan.iconX), int(plan.iconY));
    for (const PanelText& line : plan.lines) DrawPanelText(pass, line);
}

}  // namespace glintra
