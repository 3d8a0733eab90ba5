// viewer_window.cpp - opening and placing the viewer window (see viewer_window.h).
#include "viewer/viewer_window.h"

namespace glintra {

// Creates the viewer window and keeps its outer rectangle in step with its styles.
// OpenViewerWindow has to succeed first, since it stores the origin, client size and window handle
// the other methods build on. Moves go through PlaceWindow, which takes a wanted client size,
// turns it into an outer size for the window's current styles and does not activate the window; an
// empty placement field keeps the present value.
void PlaceWindow(WindowSystem& windows, WindowHandle window, const Placement& placement) {
    if (windows.IsMaximised(window)) {
        // Read before Restore, which can make a hidden window visible.
        const bool hidden = !windows.IsVisible(window);
        windows.Restore(window);
        if (hidden) windows.Hide(window);
    }
    Rect32 outer;
    Rect32 client;
    windows.WindowRect(window, outer);
    windows.ClientRect(window, client);
    Rect32 wanted{0, 0, placement.width.value_or(client.Width()),
                  placement.height.value_or(client.Height())};
    windows.AdjustWindowRect(wanted, windows.Style(window), windows.ExStyle(window));
    // kSwpNoZOrder makes the ZOrder::Top argument ineffective, so a topmost window stays topmost.
    windows.SetWindowPos(window, ZOrder::Top, placement.x.value_or(outer.left),
                         placement.y.value_or(outer.top), wanted.Width(), wanted.Height(),
                         win::kSwpNoActivate | win::kSwpNoZOrder);
}

WindowHandle ViewerWindow::OpenAt(WindowRole role, const std::u16string& title,
                                  std::uint32_t style) {
    // The adjusted rectangle may start at negative coordinates, so only its width and height are
    // used and the outer corner lands on origin_.
    Rect32 outer{0, 0, width_, height_};
    windows_.AdjustWindowRect(outer, style, 0);
    const Rect32 placed{origin_.x, origin_.y, origin_.x + outer.Width(),
                        origin_.y + outer.Height()};
    return windows_.OpenWindow(role, title, style, placed);
}

bool ViewerWindow::OpenViewerWindow(Point32 origin, std::int32_t width, std::int32_t height) {
    origin_ = origin;
    width_ = width;
    height_ = height;

    // A frameless window of the same client size tells where the client area
    // ends; the difference to a window with a title bar is its frame.
    Rect32 bare{origin.x, origin.y, origin.x + width, origin.y + height};
    // If this window does not open, bare keeps the computed rectangle.
    const WindowHandle measuring = OpenAt(WindowRole::Measuring, u"", win::kWsPopup);
    if (measuring != kNoWindow) {
        windows_.WindowRect(measuring, bare);
        windows_.DestroyWindow(measuring);
    }

    window_ = OpenAt(WindowRole::Viewer, kViewerTitle, win::kWsCaption | win::kWsSysMenu);
    if (window_ == kNoWindow) return false;
    Rect32 framed;
    windows_.WindowRect(window_, framed);
    windows_.SetStyle(window_, windows_.Style(window_) & ~win::kWsCaption);

    // Both windows were opened at the same outer corner, so right and bottom edges compare
    // directly. With bare ending at 400, 400 and framed at 416, 439, the border is 8 and the
    // caption height 39 - 8 = 31.
    borderWidth_ = (std::int64_t(framed.right) - bare.right) / 2;
    captionHeight_ = (std::int64_t(framed.bottom) - bare.bottom) - borderWidth_;

    PlaceWindow(windows_, window_, {origin.x, origin.y, std::nullopt, std::nullopt});
    canvas_ = windows_.CreateCanvas(window_, 0, 0, width, height);
    if (canvas_ == kNoWindow) return false;
    ApplyOnTop(true);
    windows_.AddTimer(window_, kViewerTimerId, kViewerTimerMs);
    return true;
}

void ViewerWindow::SyncWithSimulator(WindowHandle simulator, bool captionShown) {
    Point32 client;
    // Without a simulator, or when the conversion fails, the viewer stays where it is.
    if (simulator == kNoWindow || !windows_.ClientToScreen(simulator, client)) return;
    PlaceWindow(windows_, window_,
                {OuterLeft(client.x, captionShown), OuterTop(client.y, captionShown), std::nullopt,
                 std::nullopt});
}

void ViewerWindow::ApplyOnTop(bool onTop) {
    // The window's own style bit decides, so a repeated request changes and repaints nothing.
    const bool topmost = (windows_.ExStyle(window_) & win::kWsExTopmost) != 0;
    const std::uint32_t flags = win::kSwpNoMove | win::kSwpNoSize | win::kSwpNoActivate;
    if (onTop && !topmost) {
        windows_.SetWindowPos(window_, ZOrder::Topmost, 0, 0, 0, 0, flags);
    } else if (!onTop && topmost) {
        windows_.SetWindowPos(window_, ZOrder::NoTopmost, 0, 0, 0, 0, flags);
    } else {
        return;
    }
    windows_.Invalidate(window_);
}

void ViewerWindow::ToggleTitleBar(bool& captionShown) {
    std::uint32_t style = windows_.Style(window_);
    style = captionShown ? style & ~win::kWsCaption : style | win::kWsCaption;
    windows_.SetStyle(window_, style);
    // Flipped before placing, because OuterLeft and OuterTop need the new state; the style is
    // already set, because PlaceWindow reads it to size the frame.
    captionShown = !captionShown;
    PlaceWindow(
        windows_, window_,
        {OuterLeft(origin_.x, captionShown), OuterTop(origin_.y, captionShown), width_, height_});
}

}  // namespace glintra
