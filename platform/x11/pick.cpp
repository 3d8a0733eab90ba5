// pick.cpp - choosing the simulator's window by a click (see pick.h).
#include "platform/x11/pick.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/x11/keyboard.h"
#include "platform/x11/text_utf8.h"
#include "platform/x11/window_system_x11.h"
#include "settings/simulator_keys.h"
#include "viewer/keys.h"

namespace glintra::x11 {
namespace {

// The crosshair of the standard cursor font, and its mask.
constexpr std::uint16_t kCrosshairGlyph = 34;
// How deep under a frame the client is looked for.
constexpr int kMaxFrameDepth = 4;

// The mask is the glyph after the shape, 35 after 34. The shape is black and the mask's rim white,
// so the cross shows on dark and light windows. The server keeps the cursor after the font is
// closed; the caller frees the cursor.
xcb_cursor_t CrosshairCursor(xcb_connection_t* c) {
    const xcb_font_t font = xcb_generate_id(c);
    xcb_open_font(c, font, 6, "cursor");
    const xcb_cursor_t cursor = xcb_generate_id(c);
    xcb_create_glyph_cursor(c, cursor, font, font, kCrosshairGlyph, kCrosshairGlyph + 1, 0, 0, 0,
                            0xFFFF, 0xFFFF, 0xFFFF);
    xcb_close_font(c, font);
    return cursor;
}

// The client window at or under `window`: the first one that carries WM_STATE,
// breadth first; `window` itself when none does (no window manager).
xcb_window_t ClientOf(X11Connection& x, xcb_window_t window) {
    std::vector<xcb_window_t> level{window};
    // Depth 0 is the window itself, so with a limit of 4 up to five levels are examined. The
    // search ends early when a level has no windows.
    for (int depth = 0; depth <= kMaxFrameDepth && !level.empty(); ++depth) {
        std::vector<xcb_window_t> next;
        for (xcb_window_t w : level) {
            if (x.HasProperty(w, x.Atom().wmState)) return w;
            xcb_query_tree_reply_t* tree =
                xcb_query_tree_reply(x.Conn(), xcb_query_tree(x.Conn(), w), nullptr);
            // A window may vanish between two queries; its branch is skipped and the search goes
            // on.
            if (tree == nullptr) continue;
            const xcb_window_t* children = xcb_query_tree_children(tree);
            next.insert(next.end(), children, children + xcb_query_tree_children_length(tree));
            std::free(tree);
        }
        level = std::move(next);
    }
    return window;
}

// Waits for a left click (the window under it) or a cancel (XCB_WINDOW_NONE).
xcb_window_t WaitForClick(X11Connection& x, Keyboard& keyboard) {
    for (;;) {
        // The caller must hold the grabs from Grab by now, since they are what brings clicks and
        // keys on other programs' windows here. A lost connection returns the same value as a
        // cancel.
        xcb_generic_event_t* event = xcb_wait_for_event(x.Conn());
        if (event == nullptr) return XCB_WINDOW_NONE;
        const std::uint8_t type = event->response_type & 0x7F;
        xcb_window_t chosen = XCB_WINDOW_NONE;
        bool cancelled = false;
        // XKB events are handed on so that the Escape test uses the current keymap. Type 0, an X
        // error, must not pass for one when the event base is 0.
        if (type != 0 && type == keyboard.EventBase()) {
            keyboard.HandleEvent(event);
        } else if (type == XCB_KEY_PRESS) {
            const auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
            cancelled = keyboard.VirtualKey(key->detail) == vk::kEscape;
        } else if (type == XCB_BUTTON_PRESS) {
            const auto* button = reinterpret_cast<xcb_button_press_event_t*>(event);
            // The grab is on the root, so child is the root's direct child under the pointer,
            // often a window manager's frame. It is none over the bare desktop, and such a click
            // cancels, as do the other buttons and the wheel.
            if (button->detail == XCB_BUTTON_INDEX_1 && button->child != XCB_WINDOW_NONE) {
                chosen = button->child;
            } else {
                cancelled = true;
            }
        }
        std::free(event);
        if (chosen != XCB_WINDOW_NONE || cancelled) return chosen;
    }
}

// Takes both devices or neither: if the keyboard is refused, the pointer is given back, or the
// user could no longer click anything. With owner_events 0 the events are reported relative to the
// root, as WaitForClick expects, and the async modes keep them flowing.
bool Grab(xcb_connection_t* c, xcb_window_t root, xcb_cursor_t cursor) {
    xcb_grab_pointer_reply_t* pointer = xcb_grab_pointer_reply(
        c,
        xcb_grab_pointer(c, 0, root, XCB_EVENT_MASK_BUTTON_PRESS, XCB_GRAB_MODE_ASYNC,
                         XCB_GRAB_MODE_ASYNC, XCB_WINDOW_NONE, cursor, XCB_CURRENT_TIME),
        nullptr);
    const bool pointerOk = pointer != nullptr && pointer->status == XCB_GRAB_STATUS_SUCCESS;
    // free accepts null, so a missing reply needs no case of its own.
    std::free(pointer);
    if (!pointerOk) return false;
    xcb_grab_keyboard_reply_t* keyboard = xcb_grab_keyboard_reply(
        c,
        xcb_grab_keyboard(c, 0, root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
        nullptr);
    const bool keyboardOk = keyboard != nullptr && keyboard->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(keyboard);
    if (!keyboardOk) xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
    return keyboardOk;
}

}  // namespace

int PickSimulator(X11Connection& x, PrefStorage& storage, const std::string& presetPath) {
    xcb_connection_t* c = x.Conn();
    Keyboard keyboard(c);
    const xcb_cursor_t cursor = CrosshairCursor(c);
    if (!Grab(c, x.Root(), cursor)) {
        std::fputs(
            "glintra: cannot take the pointer and keyboard (another program holds them); "
            "nothing was picked\n",
            stderr);
        return 1;
    }
    std::fputs("Click the simulator's window (Escape cancels).\n", stdout);
    // Output to a pipe is buffered, and the prompt must appear before the wait begins.
    std::fflush(stdout);
    const xcb_window_t clicked = WaitForClick(x, keyboard);
    // The grabs end as soon as the choice is made, on a cancel too, so the desktop is usable while
    // the names are read. The flush below sends the requests at once.
    xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
    xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
    xcb_free_cursor(c, cursor);
    xcb_flush(c);
    if (clicked == XCB_WINDOW_NONE) {
        std::fprintf(stderr, "glintra: pick cancelled; %s is unchanged\n", presetPath.c_str());
        return 1;
    }

    X11WindowSystem windows(x);
    const WindowHandle client = WindowHandle(ClientOf(x, clicked));
    constexpr int kNameChars = 100;
    const std::string windowClass = Utf16ToUtf8(windows.ClassName(client, kNameChars));
    const std::string title = Utf16ToUtf8(windows.WindowText(client, kNameChars));
    // Both names are required, and the check comes before the write, so a window lacking either
    // leaves the preset file untouched.
    if (windowClass.empty() || title.empty()) {
        std::fprintf(stderr,
                     "glintra: that window has no %s, so it could not be found again; "
                     "%s is unchanged\n",
                     windowClass.empty() ? "class (WM_CLASS)" : "title", presetPath.c_str());
        return 1;
    }
    std::string error;
    // The title is stored as read, up to the kNameChars limit; the viewer later uses it as a title
    // prefix.
    if (!WriteSimulatorKeys(storage, presetPath, {windowClass, title}, error)) {
        std::fprintf(stderr, "glintra: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s: [Simulator] Class = %s, Title = %s\n", presetPath.c_str(), windowClass.c_str(),
                title.c_str());
    return 0;
}

}  // namespace glintra::x11
