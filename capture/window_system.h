// window_system.h - the window operations the capture and placement code runs on.
//
// Finding the simulator, capturing it and placing the viewer window over it
// are rules about a handful of window-system calls: walking the top-level
// windows, reading class names and titles, rectangles and styles, and
// SetWindowPos. WindowSystem names exactly those calls, so that the rules in
// simulator.h and viewer_window.h run unchanged on Win32 (platform/win32/)
// and against a scripted fake in the unit tests.
//
// Handles are opaque integers; 0 is "no window". Styles, flags and the
// z-order markers carry the values of <windows.h>.
#pragma once

#include <cstdint>
#include <string>

#include "display/image.h"

namespace glintra {

using WindowHandle = std::uintptr_t;
inline constexpr WindowHandle kNoWindow = 0;

struct Point32 {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const Point32&, const Point32&) = default;
};

struct Rect32 {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    std::int32_t Width() const { return right - left; }
    std::int32_t Height() const { return bottom - top; }
    friend bool operator==(const Rect32&, const Rect32&) = default;
};

namespace win {
// Window styles and extended styles.
inline constexpr std::uint32_t kWsPopup = 0x80000000u;
inline constexpr std::uint32_t kWsCaption = 0x00C00000u;  // WS_BORDER | WS_DLGFRAME
inline constexpr std::uint32_t kWsSysMenu = 0x00080000u;
inline constexpr std::uint32_t kWsExTopmost = 0x00000008u;
// SetWindowPos flags.
inline constexpr std::uint32_t kSwpNoSize = 0x0001u;
inline constexpr std::uint32_t kSwpNoMove = 0x0002u;
inline constexpr std::uint32_t kSwpNoZOrder = 0x0004u;
inline constexpr std::uint32_t kSwpNoActivate = 0x0010u;
}  // namespace win

// The window SetWindowPos puts a window behind (HWND_TOP, HWND_TOPMOST,
// HWND_NOTOPMOST); ignored with kSwpNoZOrder.
enum class ZOrder { Top, Topmost, NoTopmost };

// What a window is opened for: the viewer (its messages become the loop's
// events) or the short-lived frameless window that measures a frame.
enum class WindowRole { Viewer, Measuring };

class WindowSystem {
  public:
    virtual ~WindowSystem() = default;

    // Top-level windows in z order, topmost first: GetWindow(GetDesktopWindow(),
    // GW_CHILD), then GetWindow(GW_HWNDNEXT); kNoWindow after the last.
    virtual WindowHandle FirstTopLevelWindow() = 0;
    virtual WindowHandle NextWindow(WindowHandle window) = 0;
    // GetClassNameW into a buffer of `capacity` characters (terminator included).
    virtual std::u16string ClassName(WindowHandle window, int capacity) = 0;
    // WM_GETTEXT into a buffer of `capacity` characters; empty when the
    // window has no title or does not answer in time.
    virtual std::u16string WindowText(WindowHandle window, int capacity) = 0;

    // The calling thread takes the window's DPI awareness, so that the
    // rectangles it reads, the pictures PrintWindow paints and the windows
    // it creates afterwards are all in the window's own pixels. Nothing
    // changes where the system has no DPI awareness.
    virtual void AdoptDpiAwareness(WindowHandle window) = 0;

    // ShowWindow(SW_SHOWNOACTIVATE): shows (and restores) without activating.
    virtual void ShowNoActivate(WindowHandle window) = 0;
    // ShowWindow(SW_SHOWNORMAL): shows and activates.
    virtual void ShowNormal(WindowHandle window) = 0;
    virtual void Hide(WindowHandle window) = 0;
    virtual void Restore(WindowHandle window) = 0;
    virtual bool IsVisible(WindowHandle window) = 0;
    virtual bool IsMaximised(WindowHandle window) = 0;

    // ClientToScreen, GetWindowRect, GetClientRect; false when the window is gone.
    virtual bool ClientToScreen(WindowHandle window, Point32& point) = 0;
    virtual bool WindowRect(WindowHandle window, Rect32& rect) = 0;
    virtual bool ClientRect(WindowHandle window, Rect32& rect) = 0;

    // True while the window exists but does not answer messages; painting
    // it would then block the caller.
    virtual bool IsHung(WindowHandle window) = 0;
    // PrintWindow(window, dc of `shot`, 0): paints the whole window with its
    // top-left corner at (0, 0) of the 24-bit `shot`. False when the window
    // did not paint (or PrintWindow is not available); `shot` then keeps
    // what it held.
    virtual bool PrintWindow(WindowHandle window, Image& shot) = 0;
    // Why `window` can never be painted here (one line), or empty. Win32's
    // PrintWindow paints every window; a system that reads a window's
    // contents in some other way may refuse some at start-up.
    virtual std::string CaptureProblem(WindowHandle window) {
        (void)window;
        return {};
    }

    // GetWindowLongPtrW / SetWindowLongPtrW with GWL_STYLE and GWL_EXSTYLE.
    virtual std::uint32_t Style(WindowHandle window) = 0;
    virtual void SetStyle(WindowHandle window, std::uint32_t style) = 0;
    virtual std::uint32_t ExStyle(WindowHandle window) = 0;
    // AdjustWindowRectEx without a menu: grows `rect` from a client
    // rectangle to the window rectangle of that style.
    virtual void AdjustWindowRect(Rect32& rect, std::uint32_t style, std::uint32_t exStyle) = 0;
    virtual void SetWindowPos(WindowHandle window, ZOrder after, std::int32_t x, std::int32_t y,
                              std::int32_t width, std::int32_t height, std::uint32_t flags) = 0;
    // InvalidateRect(window, whole window, no erase).
    virtual void Invalidate(WindowHandle window) = 0;

    // Creates a top-level window, not shown, with no extended style and the
    // given outer rectangle. Returns kNoWindow on failure.
    virtual WindowHandle OpenWindow(WindowRole role, const std::u16string& title,
                                    std::uint32_t style, const Rect32& outer) = 0;
    virtual void DestroyWindow(WindowHandle window) = 0;
    // Creates the viewer's canvas as a child of `parent`, at (x, y) of its client area.
    virtual WindowHandle CreateCanvas(WindowHandle parent, std::int32_t x, std::int32_t y,
                                      std::int32_t width, std::int32_t height) = 0;
    // SetTimer(window, id, periodMs).
    virtual void AddTimer(WindowHandle window, int id, int periodMs) = 0;
};

}  // namespace glintra
