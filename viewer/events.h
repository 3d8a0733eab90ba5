// events.h - the events the main loop waits for.
//
// The platform layer turns window messages into these: a raw key-down for
// every WM_KEYDOWN, canvas events of the viewer's canvas, command events (a
// keyboard shortcut that fired, or a command posted by the program), the
// 250 ms timer tick and the window's close request. Its wait returns the
// program's own queued events first, then window messages, and waits at
// most the given time.
#pragma once

#include <cstdint>

namespace glintra {

enum class EventKind { None, RawKeyDown, Canvas, Command, Timer, CloseRequest, Other };

enum class CanvasEventKind {
    PointerMoved,
    LeftPressed,
    LeftReleased,
    LeftClick,  // after a release inside the canvas that followed a press on it
    Ignored,    // entering, leaving, double click, other buttons, wheel, keys
};

struct Event {
    EventKind kind = EventKind::None;
    int keyCode = 0;  // RawKeyDown: the virtual-key code
    int command = 0;  // Command: the command number
    CanvasEventKind canvas = CanvasEventKind::Ignored;
    std::int32_t x = 0;  // Canvas: pointer position in canvas coordinates
    std::int32_t y = 0;
};

}  // namespace glintra
