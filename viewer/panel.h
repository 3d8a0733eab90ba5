// panel.h - the shortcut list that F1 shows over the picture.
//
// DrawPanel draws a translucent white sheet with the heading, nineteen
// shortcut lines in seven groups and, when there is room above the bar, a
// summary of the slider values. Each line goes through DrawPanelLine, which
// centres it, falls back to a short form or the next smaller font when it
// is too wide, and leaves out lines that would come too close to the bar.
//
// The choices are made by PlanPanelLine and PlanPanel, which only measure
// text; the Draw functions carry the plan out in a drawing pass.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "display/draw.h"
#include "display/font.h"
#include "display/image.h"
#include "display/light_settings.h"
#include "viewer/loop_state.h"

namespace glintra {

// Measures a text in a font slot.
using MeasureFn = std::function<TextSize(int slot, std::string_view text)>;

// One line as it is drawn: the form chosen, its font slot and top-left corner.
struct PanelText {
    int slot = 0;
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::string text;
    friend bool operator==(const PanelText&, const PanelText&) = default;
};

struct PanelLinePlan {
    std::optional<PanelText> shown;  // empty when the line is left out
    std::int64_t nextY = 0;          // y + 42 - 8 * slot, whether shown or not
};

// The full form (every '|' a space) and the short form (the key field, plus
// a space and the third field when that is not empty) of a panel text.
std::string PanelFullForm(std::string_view text);
std::string PanelShortForm(std::string_view text);

PanelLinePlan PlanPanelLine(const MeasureFn& measure, const CanvasGeometry& geometry, int slot,
                            std::int64_t y, std::string_view text);

struct PanelPlan {
    bool icon = false;  // BadgeIcon at its own size at (iconX, iconY)
    std::int64_t iconX = 0;
    std::int64_t iconY = 0;
    std::vector<PanelText> lines;  // heading, shortcut lines and summary, in drawing order
};

PanelPlan PlanPanel(const MeasureFn& measure, const CanvasGeometry& geometry,
                    const LightSettings& settings);

// Draws one line (or nothing, near the bar) and returns the y of the next line.
std::int64_t DrawPanelLine(DrawPass& pass, const CanvasGeometry& geometry, int slot, std::int64_t y,
                           std::string_view text);

// Draws the whole panel. Leaves the alpha-blend mode selected.
void DrawPanel(DrawPass& pass, const CanvasGeometry& geometry, const LightSettings& settings,
               const Image& badgeIcon);

}  // namespace glintra
