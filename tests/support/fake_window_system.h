// fake_window_system.h - a small desktop of windows for tests of the simulator
// search, the capture and the viewer window placement.
//
// Top-level windows lie in `windows` in z order, topmost first. Frames follow
// the style as Wine measures them (a title bar gives 4, 23, 4, 4 pixels on
// the left, top, right and bottom, or `captionFrame`; no WS_CAPTION gives
// none), and, as on
// Windows, a style change reaches the client area only at the next
// SetWindowPos. A window may read scaled (foreignDpiPercent) until the
// caller adopts its DPI awareness. PrintWindow paints the frame grey and each client pixel
// (x, y) as ClientPixel(x, y) (or the window's own clientPaint), so a test
// can tell exactly which part of the window a capture cut out. The calls that change something are
// recorded as short texts in `calls`; every SetWindowPos is also kept whole, with all its
// arguments, in `placements`.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "capture/window_system.h"
#include "display/colour.h"

namespace glintra::test_support {

inline constexpr Colour kFrameGrey = 0x404040;
inline Colour ClientPixel(int x, int y) {
    return ComposeColour(x & 0xFF, y & 0xFF, 0x5A);
}

struct FakeWindow {
    WindowHandle handle = kNoWindow;
    std::u16string className;
    std::u16string title;
    Rect32 rect;   // outer rectangle on the screen
    Rect32 frame;  // frame widths: left, top, right, bottom
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    WindowHandle parent = kNoWindow;
    bool visible = false;
    bool maximised = false;
    bool hung = false;
    bool paints = true;  // whether PrintWindow paints it
    // What PrintWindow paints at client pixel (x, y); nullptr: ClientPixel.
    Colour (*clientPaint)(int x, int y) = nullptr;
    bool destroyed = false;
    // How much bigger its rectangles read (in percent) for a caller that has
    // not taken its DPI awareness, as a scaled display converts them.
    int foreignDpiPercent = 100;
};

// The arguments of one SetWindowPos call, as they were passed.
struct SetWindowPosCall {
    WindowHandle window = kNoWindow;
    ZOrder after = ZOrder::Top;
    std::int32_t x = 0, y = 0, width = 0, height = 0;
    std::uint32_t flags = 0;
    friend bool operator==(const SetWindowPosCall&, const SetWindowPosCall&) = default;
};

class FakeWindowSystem : public WindowSystem {
  public:
    std::vector<FakeWindow> windows;  // z order, topmost first
    std::vector<std::string> calls;
    std::vector<SetWindowPosCall> placements;
    bool failOpen = false;       // OpenWindow of the viewer fails
    bool failCanvas = false;     // CreateCanvas fails
    bool failMeasuring = false;  // OpenWindow of the measuring window fails

    Rect32 captionFrame{4, 23, 4, 4};  // frame widths of a window with a title bar

    Rect32 FrameFor(std::uint32_t style) const {
        if ((style & win::kWsCaption) == win::kWsCaption) return captionFrame;
        return {0, 0, 0, 0};
    }

    // Adds a top-level window below the existing ones; returns its handle.
    WindowHandle Add(std::u16string className, std::u16string title, Rect32 rect,
                     std::uint32_t style = win::kWsCaption | win::kWsSysMenu) {
        FakeWindow w;
        w.handle = nextHandle_++;
        w.className = std::move(className);
        w.title = std::move(title);
        w.rect = rect;
        w.style = style;
        w.frame = FrameFor(style);
        w.visible = true;
        windows.push_back(w);
        return w.handle;
    }

    FakeWindow* Find(WindowHandle handle) {
        for (FakeWindow& w : windows) {
            if (w.handle == handle && !w.destroyed) return &w;
        }
        return nullptr;
    }
    FakeWindow& Get(WindowHandle handle) { return *Find(handle); }

    // The client rectangle on the screen.
    Rect32 ScreenClient(WindowHandle handle) {
        const FakeWindow& w = Get(handle);
        return {w.rect.left + w.frame.left, w.rect.top + w.frame.top, w.rect.right - w.frame.right,
                w.rect.bottom - w.frame.bottom};
    }

    // -- WindowSystem ---------------------------------------------------
    WindowHandle FirstTopLevelWindow() override { return NextTopLevel(0); }
    WindowHandle NextWindow(WindowHandle window) override {
        for (std::size_t i = 0; i < windows.size(); ++i) {
            if (windows[i].handle == window) return NextTopLevel(i + 1);
        }
        return kNoWindow;
    }
    std::u16string ClassName(WindowHandle window, int capacity) override {
        FakeWindow* w = Find(window);
        return w ? w->className.substr(0, std::size_t(capacity - 1)) : std::u16string();
    }
    std::u16string WindowText(WindowHandle window, int capacity) override {
        FakeWindow* w = Find(window);
        if (!w || w->hung) return {};
        return w->title.substr(0, std::size_t(capacity - 1));
    }
    void AdoptDpiAwareness(WindowHandle window) override {
        Record("AdoptDpiAwareness", window);
        adopted_ = window;
    }
    void ShowNoActivate(WindowHandle window) override {
        Record("ShowNoActivate", window);
        if (FakeWindow* w = Find(window)) {
            w->visible = true;
            w->maximised = false;
        }
    }
    void ShowNormal(WindowHandle window) override {
        Record("ShowNormal", window);
        if (FakeWindow* w = Find(window)) w->visible = true;
    }
    void Hide(WindowHandle window) override {
        Record("Hide", window);
        if (FakeWindow* w = Find(window)) w->visible = false;
    }
    void Restore(WindowHandle window) override {
        Record("Restore", window);
        if (FakeWindow* w = Find(window)) {
            w->maximised = false;
            w->visible = true;
        }
    }
    bool IsVisible(WindowHandle window) override {
        FakeWindow* w = Find(window);
        return w && w->visible;
    }
    bool IsMaximised(WindowHandle window) override {
        FakeWindow* w = Find(window);
        return w && w->maximised;
    }
    bool ClientToScreen(WindowHandle window, Point32& point) override {
        if (!Find(window)) return false;
        const Rect32 client = ScreenClient(window);
        point = {AsRead(window, point.x + client.left), AsRead(window, point.y + client.top)};
        return true;
    }
    bool WindowRect(WindowHandle window, Rect32& rect) override {
        FakeWindow* w = Find(window);
        if (!w) return false;
        rect = AsRead(window, w->rect);
        return true;
    }
    bool ClientRect(WindowHandle window, Rect32& rect) override {
        if (!Find(window)) return false;
        const Rect32 client = ScreenClient(window);
        rect = AsRead(window, {0, 0, client.Width(), client.Height()});
        return true;
    }
    bool IsHung(WindowHandle window) override {
        FakeWindow* w = Find(window);
        return w && w->hung;
    }
    bool PrintWindow(WindowHandle window, Image& shot) override {
        Record("PrintWindow", window);
        FakeWindow* w = Find(window);
        if (!w || !w->paints) return false;
        const Rect32 client = ScreenClient(window);
        for (int y = 0; y < std::min(shot.Height(), w->rect.Height()); ++y) {
            for (int x = 0; x < std::min(shot.Width(), w->rect.Width()); ++x) {
                const int cx = x + w->rect.left - client.left;
                const int cy = y + w->rect.top - client.top;
                const bool inClient =
                    cx >= 0 && cy >= 0 && cx < client.Width() && cy < client.Height();
                const Colour paint = !inClient        ? kFrameGrey
                                     : w->clientPaint ? w->clientPaint(cx, cy)
                                                      : ClientPixel(cx, cy);
                shot.SetPixel(x, y, paint);
            }
        }
        return true;
    }
    std::uint32_t Style(WindowHandle window) override {
        FakeWindow* w = Find(window);
        return w ? w->style : 0;
    }
    void SetStyle(WindowHandle window, std::uint32_t style) override {
        Record("SetStyle", window);
        if (FakeWindow* w = Find(window)) w->style = style;
    }
    std::uint32_t ExStyle(WindowHandle window) override {
        FakeWindow* w = Find(window);
        return w ? w->exStyle : 0;
    }
    // As on Windows, extended styles that draw an edge (anything but
    // WS_EX_TOPMOST here) make the window larger still: 2 pixels on each side.
    void AdjustWindowRect(Rect32& rect, std::uint32_t style, std::uint32_t exStyle) override {
        const Rect32 f = FrameFor(style);
        const int edge = (exStyle & ~win::kWsExTopmost) != 0 ? 2 : 0;
        rect = {rect.left - f.left - edge, rect.top - f.top - edge, rect.right + f.right + edge,
                rect.bottom + f.bottom + edge};
    }
    void SetWindowPos(WindowHandle window, ZOrder after, std::int32_t x, std::int32_t y,
                      std::int32_t width, std::int32_t height, std::uint32_t flags) override {
        placements.push_back({window, after, x, y, width, height, flags});
        std::string text = "SetWindowPos " + std::to_string(window);
        if (!(flags & win::kSwpNoZOrder)) {
            text += after == ZOrder::Topmost     ? " topmost"
                    : after == ZOrder::NoTopmost ? " notopmost"
                                                 : " top";
        }
        if (!(flags & win::kSwpNoMove))
            text += " at " + std::to_string(x) + "," + std::to_string(y);
        if (!(flags & win::kSwpNoSize)) {
            text += " size " + std::to_string(width) + "x" + std::to_string(height);
        }
        if (flags & win::kSwpNoActivate) text += " noactivate";
        calls.push_back(text);
        FakeWindow* w = Find(window);
        if (!w) return;
        if (!(flags & win::kSwpNoZOrder)) {
            if (after == ZOrder::Topmost) w->exStyle |= win::kWsExTopmost;
            if (after == ZOrder::NoTopmost) w->exStyle &= ~win::kWsExTopmost;
        }
        Rect32 r = w->rect;
        if (!(flags & win::kSwpNoMove)) r = {x, y, x + r.Width(), y + r.Height()};
        if (!(flags & win::kSwpNoSize)) {
            r.right = r.left + width;
            r.bottom = r.top + height;
        }
        w->rect = r;
        w->frame = FrameFor(w->style);  // the frame is recomputed on every placement
    }
    void Invalidate(WindowHandle window) override { Record("Invalidate", window); }
    WindowHandle OpenWindow(WindowRole role, const std::u16string& title, std::uint32_t style,
                            const Rect32& outer) override {
        const bool viewer = role == WindowRole::Viewer;
        calls.push_back(std::string("OpenWindow ") + (viewer ? "viewer" : "measuring") + " at " +
                        std::to_string(outer.left) + "," + std::to_string(outer.top) + " size " +
                        std::to_string(outer.Width()) + "x" + std::to_string(outer.Height()));
        if (viewer ? failOpen : failMeasuring) return kNoWindow;
        const WindowHandle h = Add(viewer ? u"viewer" : u"measuring", title, outer, style);
        Get(h).visible = false;
        // New windows go on top of the z order.
        std::rotate(windows.begin(), windows.end() - 1, windows.end());
        return h;
    }
    void DestroyWindow(WindowHandle window) override {
        Record("DestroyWindow", window);
        if (FakeWindow* w = Find(window)) w->destroyed = true;
    }
    WindowHandle CreateCanvas(WindowHandle parent, std::int32_t x, std::int32_t y,
                              std::int32_t width, std::int32_t height) override {
        calls.push_back("CreateCanvas " + std::to_string(parent) + " at " + std::to_string(x) +
                        "," + std::to_string(y) + " size " + std::to_string(width) + "x" +
                        std::to_string(height));
        if (failCanvas) return kNoWindow;
        const WindowHandle h = Add(u"canvas", u"", {x, y, x + width, y + height}, 0);
        Get(h).parent = parent;
        return h;
    }
    void AddTimer(WindowHandle window, int id, int periodMs) override {
        calls.push_back("AddTimer " + std::to_string(window) + " " + std::to_string(id) + " " +
                        std::to_string(periodMs));
    }

  private:
    WindowHandle NextTopLevel(std::size_t from) {
        for (std::size_t i = from; i < windows.size(); ++i) {
            if (!windows[i].destroyed && windows[i].parent == kNoWindow) return windows[i].handle;
        }
        return kNoWindow;
    }
    // A coordinate or rectangle of `window` as the caller reads it.
    std::int32_t AsRead(WindowHandle window, std::int32_t v) {
        const int percent = window == adopted_ ? 100 : Get(window).foreignDpiPercent;
        return std::int32_t(std::int64_t(v) * percent / 100);
    }
    Rect32 AsRead(WindowHandle window, Rect32 r) {
        return {AsRead(window, r.left), AsRead(window, r.top), AsRead(window, r.right),
                AsRead(window, r.bottom)};
    }
    void Record(const char* what, WindowHandle window) {
        calls.push_back(std::string(what) + " " + std::to_string(window));
    }

    WindowHandle nextHandle_ = 1;
    WindowHandle adopted_ = kNoWindow;  // the window whose DPI awareness the caller took
};

}  // namespace glintra::test_support
