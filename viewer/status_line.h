// status_line.h - the message strip right above the bottom bar.
//
// A status line is a dark translucent strip with the badge at its left and
// one message beside it. A message too wide for the room beside the badge is
// set in the next smaller font instead, as the shortcut panel does with its
// lines; still too wide, it is broken into lines of that font, at spaces
// where it can be and inside a word only where one word alone is too wide.
// A control character (a line break in a name or at the end of a system's
// reason) ends a line and is not drawn. The strip grows upwards as far as
// its lines need, so no part of a message is ever cut off at the window's
// edge: the reason at the end of "Screen not saved: ..." stays readable on
// the smallest watch.
//
// PlanStatusLine only measures; DrawStatusLine carries the plan out.
//
//   StatusLinePlan plan;
//   PlanStatusLine(measure, geometry, "Saved 'Glintra 2026-12-30 ...png'", plan);
//   for (const StatusLineText& line : plan.lines) ...text.substr(line.begin, line.length)
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "display/draw.h"
#include "display/image.h"
#include "viewer/loop_state.h"
#include "viewer/panel.h"

namespace glintra {

// One line of the message: a piece of the text and where its top-left corner goes.
struct StatusLineText {
    std::size_t begin = 0;
    std::size_t length = 0;
    std::int64_t x = 0;
    std::int64_t y = 0;
    friend bool operator==(const StatusLineText&, const StatusLineText&) = default;
};

struct StatusLinePlan {
    int slot = 3;  // the font slot of every line
    std::int64_t stripTop = 0;
    std::int64_t stripHeight = 0;
    std::int64_t iconX = 0;  // the badge reduced to its icon size, top-left corner
    std::int64_t iconY = 0;
    std::vector<StatusLineText> lines;  // top to bottom; none for an empty text
};

// The status line's layout on the canvas for `text`, into `plan` (whose line
// storage is reused, so planning the same message again allocates nothing).
void PlanStatusLine(const MeasureFn& measure, const CanvasGeometry& geometry, std::string_view text,
                    StatusLinePlan& plan);

// Draws the strip, the reduced badge and the text. Leaves the alpha-blend mode selected.
void DrawStatusLine(DrawPass& pass, const CanvasGeometry& geometry, std::string_view text,
                    const Image& badgeIcon);

}  // namespace glintra
