// event_loop.cpp - X11 implementation of the event wait (X11Platform::WaitEvent).
//
// The program's own queue is served first. Only when it is empty are X
// events read, each handled in turn until one of them raises an event, the
// viewer's timer is due, or the time is up; between them the wait is a
// poll() on the connection. A key press of the viewer is queued as a raw
// key-down, and when it matches a shortcut with exactly its modifiers (and
// the viewer has the focus) the shortcut's command follows it, one event
// later, as on Windows. Pointer moves that pile up while a frame is drawn
// are merged into the last one.
#include <poll.h>
#include "platform/x11/xcb_xkb.h"

#include <chrono>
#include <cstdlib>

#include "platform/x11/stop_signal.h"
#include "platform/x11/x11_platform.h"
#include "viewer/keys.h"

namespace glintra::x11 {
namespace {

std::int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

bool X11Platform::BelongsToViewer(xcb_window_t window) const {
    return viewer_ != XCB_WINDOW_NONE &&
           (window == viewer_ || windows_.ViewerOf(WindowHandle(window)) == WindowHandle(viewer_));
}

void X11Platform::Push(const Event& event) {
    const bool move =
        event.kind == EventKind::Canvas && event.canvas == CanvasEventKind::PointerMoved;
    if (move && !events_.empty() && events_.back().kind == EventKind::Canvas &&
        events_.back().canvas == CanvasEventKind::PointerMoved) {
        events_.back() = event;
        return;
    }
    events_.push_back(event);
}

void X11Platform::HandleKeyPress(const xcb_key_press_event_t* press) {
    if (!BelongsToViewer(press->event)) return;
    lastInputTime_ = press->time;
    const int key = keyboard_.VirtualKey(press->detail);
    Event raw;
    raw.kind = EventKind::RawKeyDown;
    raw.keyCode = key;
    Push(raw);
    if (key == 0 || !viewerActive_) return;
    const bool shift = (press->state & XCB_MOD_MASK_SHIFT) != 0;
    const bool control = (press->state & XCB_MOD_MASK_CONTROL) != 0;
    const bool alt = (press->state & XCB_MOD_MASK_1) != 0;
    for (const Shortcut& row : shortcuts_) {
        if (row.virtualKey == key && row.shift == shift && row.control == control &&
            row.alt == alt) {
            Event command;
            command.kind = EventKind::Command;
            command.command = row.command;
            Push(command);
            return;
        }
    }
}

void X11Platform::HandleButton(const xcb_button_press_event_t* button, bool pressed) {
    if (button->detail != XCB_BUTTON_INDEX_1 || !BelongsToViewer(button->event)) return;
    lastInputTime_ = button->time;
    Event event;
    event.kind = EventKind::Canvas;
    event.x = button->event_x;
    event.y = button->event_y;
    if (pressed) {
        pressed_ = true;
        // A frameless window gets the keyboard only by asking for it.
        xcb_set_input_focus(c_, XCB_INPUT_FOCUS_PARENT, viewer_, button->time);
        event.canvas = CanvasEventKind::LeftPressed;
        Push(event);
        return;
    }
    const bool wasPressed = pressed_;
    pressed_ = false;
    event.canvas = CanvasEventKind::LeftReleased;
    Push(event);
    Rect32 client;
    if (wasPressed && windows_.ClientRect(WindowHandle(button->event), client) && event.x >= 0 &&
        event.y >= 0 && event.x < client.right && event.y < client.bottom) {
        // The click follows the release of the same button press.
        event.canvas = CanvasEventKind::LeftClick;
        Push(event);
    }
}

void X11Platform::Handle(const xcb_generic_event_t* event) {
    const std::uint8_t type = event->response_type & 0x7F;
    if (type != 0 && type == keyboard_.EventBase()) {
        keyboard_.HandleEvent(event);
        return;
    }
    switch (type) {
        case 0:  // an error of a request nobody waits for: a window gone meanwhile
            break;
        case XCB_KEY_PRESS:
            HandleKeyPress(reinterpret_cast<const xcb_key_press_event_t*>(event));
            break;
        case XCB_BUTTON_PRESS:
            HandleButton(reinterpret_cast<const xcb_button_press_event_t*>(event), true);
            break;
        case XCB_BUTTON_RELEASE:
            HandleButton(reinterpret_cast<const xcb_button_press_event_t*>(event), false);
            break;
        case XCB_MOTION_NOTIFY: {
            const auto* motion = reinterpret_cast<const xcb_motion_notify_event_t*>(event);
            if (!BelongsToViewer(motion->event)) break;
            Event moved;
            moved.kind = EventKind::Canvas;
            moved.canvas = CanvasEventKind::PointerMoved;
            moved.x = motion->event_x;
            moved.y = motion->event_y;
            Push(moved);
            break;
        }
        case XCB_EXPOSE: {
            const auto* expose = reinterpret_cast<const xcb_expose_event_t*>(event);
            if (expose->count == 0) windows_.Repaint(expose->window);
            break;
        }
        case XCB_FOCUS_IN:
        case XCB_FOCUS_OUT: {
            const auto* focus = reinterpret_cast<const xcb_focus_in_event_t*>(event);
            if (focus->event == viewer_ && focus->detail != XCB_NOTIFY_DETAIL_INFERIOR &&
                focus->detail != XCB_NOTIFY_DETAIL_POINTER) {
                viewerActive_ = type == XCB_FOCUS_IN;
            }
            break;
        }
        case XCB_CLIENT_MESSAGE: {
            const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
            if (message->window == viewer_ && message->type == x_.Atom().wmProtocols &&
                message->data.data32[0] == x_.Atom().wmDeleteWindow) {
                Event close;
                close.kind = EventKind::CloseRequest;
                Push(close);
            }
            break;
        }
        case XCB_SELECTION_REQUEST:
            HandleSelectionRequest(reinterpret_cast<const xcb_selection_request_event_t*>(event));
            break;
        case XCB_SELECTION_CLEAR:
            clipPng_.clear();
            clipBmp_.clear();
            break;
        default:
            windows_.Notice(event);
            break;
    }
}

Event X11Platform::WaitEvent(int maxMs) {
    Event event;
    if (!events_.empty()) {
        event = events_.front();
        events_.pop_front();
        return event;
    }
    const std::int64_t start = NowMs();
    const std::int64_t deadline = start + (maxMs > 0 ? maxMs : 0);
    const int period = windows_.TimerPeriodMs();
    if (period > 0 && nextTickMs_ == 0) nextTickMs_ = start + period;
    for (;;) {
        while (xcb_generic_event_t* x = xcb_poll_for_event(c_)) {
            Handle(x);
            std::free(x);
        }
        if (xcb_connection_has_error(c_) || StopSignalled()) {
            // The X server went away, or a stop signal came: leave as after
            // a close request, writing the settings.
            event.kind = EventKind::CloseRequest;
            return event;
        }
        if (!events_.empty()) {
            event = events_.front();
            events_.pop_front();
            return event;
        }
        const std::int64_t now = NowMs();
        if (period > 0 && now >= nextTickMs_) {
            // Ticks missed while busy are not made up, as WM_TIMER is not.
            nextTickMs_ = now - nextTickMs_ >= period ? now + period : nextTickMs_ + period;
            event.kind = EventKind::Timer;
            return event;
        }
        if (now >= deadline) return Event{};
        std::int64_t wait = deadline - now;
        if (period > 0) wait = std::min(wait, nextTickMs_ - now);
        xcb_flush(c_);
        pollfd fd{xcb_get_file_descriptor(c_), POLLIN, 0};
        poll(&fd, 1, int(wait));
    }
}

}  // namespace glintra::x11
