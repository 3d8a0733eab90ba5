// viewer_window.h - the frameless, top-most viewer window over the simulator.
//
// OpenViewerWindow opens the window hidden with its client area on the
// simulator's client origin, measures the frame of a window with a title bar
// on the way (BorderWidth, CaptionHeight), creates the canvas and the 250 ms
// timer. The three placement commands then move it back over the simulator,
// switch keep-on-top and show or hide the title bar, always keeping the
// client area where it belongs.
//
//   ViewerWindow viewer(windows);
//   viewer.OpenViewerWindow(m.viewerOrigin, m.width, m.height);
//   viewer.ToggleTitleBar(loop.captionShown);
#pragma once

#include <cstdint>
#include <optional>

#include "capture/window_system.h"

namespace glintra {

inline constexpr char16_t kViewerTitle[] = u"Glintra Light by Quillborne";
inline constexpr int kViewerTimerId = 0;
inline constexpr int kViewerTimerMs = 250;

// A placement request; a field left empty keeps the window's present outer
// position or client size.
struct Placement {
    std::optional<std::int32_t> x, y, width, height;
};

// Places `window` with its outer top-left corner at (x, y) and a client area
// of width x height, growing the outer size by the frame of its present
// style; never activates it or changes its z order. A maximised window is
// restored first (and hidden again if it was hidden).
void PlaceWindow(WindowSystem& windows, WindowHandle window, const Placement& placement);

class ViewerWindow {
  public:
    explicit ViewerWindow(WindowSystem& windows) : windows_(windows) {}

    // Opens the window hidden over `origin` with a client area of width x
    // height, top-most, with its canvas and timer. False when the window or
    // its canvas could not be created.
    bool OpenViewerWindow(Point32 origin, std::int32_t width, std::int32_t height);

    // Moves the window so that its client area begins at the simulator's
    // present client origin; stays put when that cannot be read.
    void SyncWithSimulator(WindowHandle simulator, bool captionShown);
    // Makes the window top-most or not; calls nothing when it already is in
    // that state.
    void ApplyOnTop(bool onTop);
    // Shows or hides the title bar, inverts `captionShown` and puts the client
    // area back on the start-up origin.
    void ToggleTitleBar(bool& captionShown);

    WindowHandle Window() const { return window_; }
    WindowHandle Canvas() const { return canvas_; }
    std::int64_t BorderWidth() const { return borderWidth_; }
    std::int64_t CaptionHeight() const { return captionHeight_; }

  private:
    WindowHandle OpenAt(WindowRole role, const std::u16string& title, std::uint32_t style);
    // Where the outer window's left and top edges go for a client area that
    // begins at x or y: the title bar's frame lies outside it while shown.
    std::int32_t OuterLeft(std::int64_t x, bool captionShown) const {
        return std::int32_t(x - (captionShown ? borderWidth_ : 0));
    }
    std::int32_t OuterTop(std::int64_t y, bool captionShown) const {
        return std::int32_t(y - (captionShown ? captionHeight_ : 0));
    }

    WindowSystem& windows_;
    WindowHandle window_ = kNoWindow;
    WindowHandle canvas_ = kNoWindow;
    Point32 origin_;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::int64_t borderWidth_ = 0;
    std::int64_t captionHeight_ = 0;
};

}  // namespace glintra
