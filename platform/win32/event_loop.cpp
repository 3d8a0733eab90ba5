// event_loop.cpp - Win32 implementation of the event wait (Win32Platform::WaitEvent).
//
// The program's own queue is served first. Only when it is empty are window
// messages read, each handled in turn until one of them raises an event or
// the time is up. A key-down of the viewer is queued as a raw key-down before
// the accelerator table sees it, so its shortcut's command (raised while the
// message is translated) always arrives one event later. Keys pressed with Alt
// alone come as system key-downs; they are raw key-downs too, so that Alt with
// '+' or '-' steps the colour vision's severity.
#include "platform/win32/wait_timer.h"
#include "platform/win32/win32_platform.h"

namespace glintra::win32 {

bool Win32Platform::BelongsToViewer(HWND window) const {
    return viewer_ != nullptr && window != nullptr &&
           (window == viewer_ || IsChild(viewer_, window));
}

void Win32Platform::HandleMessage(MSG& message) {
    const bool keyDown = message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN;
    if (keyDown && BelongsToViewer(message.hwnd)) {
        Event event;
        event.kind = EventKind::RawKeyDown;
        event.keyCode = int(message.wParam);
        events_.Push(event);
    }
    // Shortcuts work only while the viewer is the active window.
    if (accelerators_ != nullptr && viewer_ != nullptr && GetActiveWindow() == viewer_ &&
        TranslateAcceleratorW(viewer_, accelerators_, &message)) {
        return;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

Event Win32Platform::WaitEvent(int maxMs) {
    Event event;
    if (events_.Pop(event)) return event;
    const Stopwatch watch;
    const LONGLONG limitUs = LONGLONG(maxMs > 0 ? maxMs : 0) * 1000;
    for (;;) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                event.kind = EventKind::CloseRequest;
                return event;
            }
            HandleMessage(message);
            if (events_.Pop(event)) return event;
            if (watch.ElapsedMicroseconds() >= limitUs) return Event{};
        }
        // Whole milliseconds only, rounded down, so the wait never runs over.
        const LONGLONG leftMs = (limitUs - watch.ElapsedMicroseconds()) / 1000;
        if (leftMs <= 0) return Event{};
        MsgWaitForMultipleObjectsEx(0, nullptr, DWORD(leftMs), QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
}

}  // namespace glintra::win32
