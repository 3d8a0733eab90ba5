// window_system_x11.h - the window system of capture/ on XCB.
//
// How the Win32-shaped calls translate:
//  - Top-level windows are the window manager's clients in stacking order
//    (_NET_CLIENT_LIST_STACKING), or, with no window manager, the mapped
//    children of the root; both topmost first. A class name is the class
//    part of WM_CLASS, a title _NET_WM_NAME, else WM_NAME.
//  - A window's rectangle is its own area on the screen: the frame a window
//    manager draws around it is the manager's, so the frame sizes come out 0
//    and the viewer's windows are placed by their client area (static
//    gravity), with or without a title bar.
//  - PrintWindow reads the window's contents through Composite: the window
//    is redirected (automatic), its pixmap named and read with MIT-SHM (or
//    plain GetImage), and named again after the window was resized or
//    mapped anew. A covered window is read as it would show.
//  - WS_CAPTION decides whether a viewer window is managed (a normal window
//    with a title bar) or override-redirect (frameless, above the others);
//    WS_EX_TOPMOST keeps it above the simulator and every window raised later.
#pragma once

#include <xcb/xcb.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "capture/window_system.h"
#include "display/image.h"
#include "platform/x11/connection.h"
#include "platform/x11/shm_image.h"

namespace glintra::x11 {

class X11WindowSystem : public WindowSystem {
  public:
    explicit X11WindowSystem(X11Connection& x);
    ~X11WindowSystem() override;

    // The event loop hands over the events of other windows: stacking changes
    // (to stay on top) and changes of a captured window (to name its pixmap anew).
    void Notice(const xcb_generic_event_t* event);
    bool IsOwn(xcb_window_t window) const { return own_.count(window) != 0; }
    // The canvas's last frame, shown again when the canvas is exposed.
    void Present(WindowHandle canvas, const Image& frame);
    void Repaint(xcb_window_t canvas);
    // The window the canvas belongs to.
    WindowHandle ViewerOf(WindowHandle canvas) const;
    int TimerPeriodMs() const { return timerPeriodMs_; }

    WindowHandle FirstTopLevelWindow() override;
    WindowHandle NextWindow(WindowHandle window) override;
    std::u16string ClassName(WindowHandle window, int capacity) override;
    std::u16string WindowText(WindowHandle window, int capacity) override;
    void AdoptDpiAwareness(WindowHandle) override {}
    void ShowNoActivate(WindowHandle window) override;
    void ShowNormal(WindowHandle window) override;
    void Hide(WindowHandle window) override;
    void Restore(WindowHandle window) override;
    bool IsVisible(WindowHandle window) override;
    bool IsMaximised(WindowHandle) override { return false; }
    bool ClientToScreen(WindowHandle window, Point32& point) override;
    bool WindowRect(WindowHandle window, Rect32& rect) override;
    bool ClientRect(WindowHandle window, Rect32& rect) override;
    bool IsHung(WindowHandle) override { return false; }
    bool PrintWindow(WindowHandle window, Image& shot) override;
    std::string CaptureProblem(WindowHandle window) override;
    std::uint32_t Style(WindowHandle window) override;
    void SetStyle(WindowHandle window, std::uint32_t style) override;
    std::uint32_t ExStyle(WindowHandle window) override;
    void AdjustWindowRect(Rect32&, std::uint32_t, std::uint32_t) override {}
    void SetWindowPos(WindowHandle window, ZOrder after, std::int32_t x, std::int32_t y,
                      std::int32_t width, std::int32_t height, std::uint32_t flags) override;
    void Invalidate(WindowHandle window) override;
    WindowHandle OpenWindow(WindowRole role, const std::u16string& title, std::uint32_t style,
                            const Rect32& outer) override;
    void DestroyWindow(WindowHandle window) override;
    WindowHandle CreateCanvas(WindowHandle parent, std::int32_t x, std::int32_t y,
                              std::int32_t width, std::int32_t height) override;
    void AddTimer(WindowHandle window, int id, int periodMs) override;

  private:
    struct OwnWindow {
        std::uint32_t style = 0;
        std::uint32_t exStyle = 0;
        bool mapped = false;
        xcb_window_t parent = XCB_WINDOW_NONE;  // set for a canvas
        Image frame;                            // a canvas's last frame
    };
    // What is known of the window being captured.
    struct Captured {
        xcb_window_t window = XCB_WINDOW_NONE;
        xcb_pixmap_t pixmap = XCB_PIXMAP_NONE;
        bool stale = true;  // the pixmap must be named (again)
        bool closed = false;
    };

    void ListTopLevelWindows();
    void MakeManaged(xcb_window_t window, bool managed);
    void SetAbove(xcb_window_t window, bool above);
    void RaiseIfTopmost();
    void FollowSimulator();
    bool NamePixmap();
    bool ReadPixmap(int width, int height, Image& shot);
    void BlitFrame(xcb_window_t canvas, const Image& frame);

    X11Connection& x_;
    xcb_connection_t* c_;
    std::map<xcb_window_t, OwnWindow> own_;
    std::vector<xcb_window_t> topLevels_;  // topmost first, as of FirstTopLevelWindow
    std::size_t nextTopLevel_ = 0;
    Captured captured_;
    Point32 simulatorOrigin_;  // the captured window's client origin, as last seen
    ShmImage readShm_;
    ShmImage putShm_;
    std::vector<std::uint8_t> rowBuffer_;
    xcb_gcontext_t gc_ = 0;
    int timerPeriodMs_ = 0;
};

inline xcb_window_t ToWindow(WindowHandle handle) {
    return xcb_window_t(handle);
}

}  // namespace glintra::x11
