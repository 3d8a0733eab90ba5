// pointer.cpp - hit test and state machine of the left mouse button (see pointer.h).
//
// States, kept in the loop state:
//   idle            dragMode Idle,   pressZone -1
//   slider drag     dragMode Slider, pressZone >= 0  (press on the slider at a new value)
//   slider press    dragMode Idle,   pressZone >= 0  (press at the current value: no drag)
//   window drag     dragMode Window, pressZone -1    (press anywhere outside the zones)
//   mode-dot press  dragMode Idle,   pressZone -2
//   close press     dragMode Idle,   pressZone -3
// Every release and every click returns to idle.
#include "viewer/pointer.h"

#include "viewer/commands.h"
#include "viewer/keys.h"
#include "viewer/slider.h"

namespace glintra {
namespace {

constexpr std::int64_t kModeDotLeft = 15;
constexpr std::int64_t kModeDotRight = 45;
constexpr std::int64_t kSliderOverhang = 10;  // the slider zone reaches this far past each end
constexpr std::int64_t kCloseZoneBottom = 59;
constexpr std::int64_t kCloseZoneFromSliderEnd = 30;  // x > sliderLength + 30, i.e. width - 60

// The slider value for an offset d from the track's left end, or -1 outside
// the zone. A track of no length (a canvas 90 pixels wide or less) has no
// slider zone at all, so such a bar never divides by its length.
std::int64_t SliderValueAt(std::int64_t d, std::int64_t length) {
    if (length <= 0) return kZoneElsewhere;
    if (d < -kSliderOverhang || d > length + kSliderOverhang) return kZoneElsewhere;
    if (d < 0) return 0;
    const std::int64_t value = d * 256 / length;
    return value > 255 ? 255 : value;
}

void OnPointerMoved(const Event& e, PointerContext& c) {
    LoopState& loop = c.loop;
    const std::int64_t h = BarHitTest(e.x, e.y, c.geometry);
    const bool hovering = h == kZoneClose;
    if (hovering != loop.closeHover) loop.Request(Redraw::Render);

    if (loop.dragMode == DragMode::Window) {
        const std::int64_t dx = e.x - loop.dragAnchorX;
        const std::int64_t dy = e.y - loop.dragAnchorY;
        if (dx != 0 || dy != 0) {
            const ScreenPoint at = c.actions.WindowPosition();
            c.actions.MoveWindowTopmost(at.x + dx, at.y + dy);
        }
    }
    loop.closeHover = hovering;

    if (loop.dragMode == DragMode::Slider && h >= 0 &&
        SetSliderValue(loop, c.presets.Current(), h)) {
        loop.Request(Redraw::Render);
    }
}

void OnLeftPressed(const Event& e, PointerContext& c) {
    LoopState& loop = c.loop;
    loop.pressZone = BarHitTest(e.x, e.y, c.geometry);
    if (loop.pressZone == kZoneElsewhere) {
        loop.dragAnchorX = e.x;
        loop.dragAnchorY = e.y;
        loop.dragMode = DragMode::Window;
        return;
    }
    if (loop.pressZone >= 0 && SetSliderValue(loop, c.presets.Current(), loop.pressZone)) {
        loop.dragMode = DragMode::Slider;
        loop.Request(Redraw::ClosePanel);
    }
}

int ModeDotCommand(AppActions& actions) {
    if (actions.IsKeyDown(vk::kShift)) return kCmdToggleAutoUpdate;
    if (actions.IsKeyDown(vk::kControl)) return kCmdToggleFilters;
    return kCmdFilterMode;
}

void OnLeftReleased(const Event& e, PointerContext& c) {
    LoopState& loop = c.loop;
    const std::int64_t h = BarHitTest(e.x, e.y, c.geometry);
    if (loop.pressZone >= 0) {
        if (h >= 0) loop.Request(Redraw::ClosePanel);
    } else if (loop.pressZone == kZoneClose && h == kZoneClose) {
        c.actions.Leave();
    } else if (loop.pressZone == kZoneModeDot && h == kZoneModeDot) {
        c.actions.PostCommand(ModeDotCommand(c.actions));
        loop.Request(Redraw::ClosePanel);
    }
    loop.dragMode = DragMode::Idle;
    loop.pressZone = kZoneElsewhere;
}

}  // namespace

std::int64_t BarHitTest(std::int32_t x, std::int32_t y, const CanvasGeometry& g) {
    const std::int64_t px = x;
    const std::int64_t py = y;
    if (py > g.barTop && py <= g.barTop + CanvasGeometry::kBarHeight - 1) {
        if (px >= kModeDotLeft && px <= kModeDotRight) return kZoneModeDot;
        return SliderValueAt(px - g.sliderLeft, g.sliderLength);
    }
    if (py <= kCloseZoneBottom && px > g.sliderLength + kCloseZoneFromSliderEnd) return kZoneClose;
    return kZoneElsewhere;
}

void HandleCanvasEvent(const Event& event, PointerContext& context) {
    switch (event.canvas) {
        case CanvasEventKind::PointerMoved:
            OnPointerMoved(event, context);
            return;
        case CanvasEventKind::LeftPressed:
            OnLeftPressed(event, context);
            return;
        case CanvasEventKind::LeftReleased:
            OnLeftReleased(event, context);
            return;
        case CanvasEventKind::LeftClick:
            context.loop.dragMode = DragMode::Idle;
            context.loop.pressZone = kZoneElsewhere;
            return;
        case CanvasEventKind::Ignored:
            return;
    }
}

}  // namespace glintra
