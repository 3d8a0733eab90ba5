// overlay.h - the controls drawn over every frame.
//
// DrawOverlay draws, in this order: the close cross, the bottom bar, the mode
// dot, the auto-update badge, the filters-off slash, the recording and colour
// vision marks, the slider track and knob, the status line, and (while the
// panel is visible) the shortcut list panel. It draws into the pass the frame
// composition left open, which is in the default mode when the overlay begins.
#pragma once

#include "display/draw.h"
#include "display/image.h"
#include "display/light_settings.h"
#include "viewer/loop_state.h"

namespace glintra {

void DrawOverlay(DrawPass& pass, const CanvasGeometry& geometry, const LoopState& loop,
                 const LightSettings& settings, const Image& badgeIcon);

}  // namespace glintra
