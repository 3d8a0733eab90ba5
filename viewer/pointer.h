// pointer.h - the left mouse button on the viewer's canvas.
//
// BarHitTest tells what lies under the pointer: a slider value 0..255, -1
// (anywhere else: a press drags the window), -2 (the mode dot at the bar's
// left end) or -3 (the close zone in the top right corner). HandleCanvasEvent
// runs the pointer state machine: slider drag, mode-dot clicks that post
// commands 6, 7 or 8, the close cross, and window drag.
#pragma once

#include <cstdint>

#include "display/light_settings.h"
#include "viewer/actions.h"
#include "viewer/events.h"
#include "viewer/loop_state.h"

namespace glintra {

inline constexpr std::int64_t kZoneElsewhere = -1;
inline constexpr std::int64_t kZoneModeDot = -2;
inline constexpr std::int64_t kZoneClose = -3;

std::int64_t BarHitTest(std::int32_t x, std::int32_t y, const CanvasGeometry& geometry);

struct PointerContext {
    LoopState& loop;
    PresetTable& presets;
    const CanvasGeometry& geometry;
    AppActions& actions;
};

// Handles one canvas event (moved, pressed, released, click; others are ignored).
void HandleCanvasEvent(const Event& event, PointerContext& context);

}  // namespace glintra
