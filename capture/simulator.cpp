// simulator.cpp - simulator search, measurement and capture (see simulator.h).
#include "capture/simulator.h"

#include <algorithm>
#include <cstring>

namespace glintra {
namespace {

// Class names and titles are read into buffers of this many characters.
constexpr int kNameBufferChars = 100;

}  // namespace

// The class must match whole, the title only from its start. An empty titlePrefix accepts every
// title except an empty one, and a window of another class is turned down before its title is
// asked for.
bool Simulator::IsSimulatorWindow(WindowHandle window) {
    if (windows_.ClassName(window, kNameBufferChars) != match_.windowClass) return false;
    const std::u16string title = windows_.WindowText(window, kNameBufferChars);
    return !title.empty() && title.starts_with(match_.titlePrefix);
}

WindowHandle Simulator::FindSimulator() {
    WindowHandle candidate = kNoWindow;
    // The walk never stops early: of several matches the lowest one wins.
    for (WindowHandle w = windows_.FirstTopLevelWindow(); w != kNoWindow;
         w = windows_.NextWindow(w)) {
        if (IsSimulatorWindow(w)) candidate = w;
    }
    // A lost simulator is stored too, as kNoWindow, so the same window counts as new when it comes
    // back and is shown again.
    if (candidate != window_) {
        window_ = candidate;
        if (candidate != kNoWindow) windows_.ShowNoActivate(candidate);
    }
    return candidate;
}

// Measures window_, so FindSimulator has to run first. `origin` starts as (0, 0) in client
// coordinates and becomes a screen position: with origin (58, 81) and an outer corner at (50, 50),
// captureOffset is (8, 31).
SimulatorMeasure Simulator::MeasureSimulator() {
    SimulatorMeasure m;
    Point32 origin;
    Rect32 outer;
    Rect32 client;
    if (!windows_.ClientToScreen(window_, origin) || !windows_.WindowRect(window_, outer) ||
        !windows_.ClientRect(window_, client)) {
        return m;
    }
    m.viewerOrigin = origin;
    m.width = client.Width();
    m.height = client.Height();
    m.captureOffset = {origin.x - outer.left, origin.y - outer.top};
    return m;
}

bool Simulator::CaptureSimulator(std::int32_t offsetX, std::int32_t offsetY, std::int32_t width,
                                 std::int32_t height, Image& capture) {
    if (width <= 0 || height <= 0) return false;
    // Checked before shot_ or `capture` is touched, so the last picture survives.
    if (window_ != kNoWindow && windows_.IsHung(window_)) return false;
    // The shot starts at the window's corner, so it must reach past the offset: offset (8, 31) and
    // 454 x 454 need 462 x 485.
    shot_.Reset(std::max(offsetX + width, 1), std::max(offsetY + height, 1), 24);
    if (window_ != kNoWindow) windows_.PrintWindow(window_, shot_);
    CopyRect(shot_, offsetX, offsetY, width, height, capture);
    return true;
}

// `out` must not be `source`, because Reset runs before any row is read. Columns are clipped once,
// rows one by one: x = -2, width 10 and a source 5 wide copy columns 0 to 4 to columns 2 to 6 of
// `out`.
void CopyRect(const Image& source, int x, int y, int width, int height, Image& out) {
    out.Reset(width, height, source.BitsPerPixel());
    const int bpp = source.BytesPerPixel();
    const int left = std::max(x, 0);
    const int right = std::min(x + width, source.Width());
    if (left >= right) return;
    const std::size_t bytes = std::size_t(right - left) * std::size_t(bpp);
    for (int row = 0; row < height; ++row) {
        const int sy = y + row;
        if (sy < 0 || sy >= source.Height()) continue;
        std::memcpy(out.Row(row) + std::size_t(left - x) * std::size_t(bpp),
                    source.Row(sy) + std::size_t(left) * std::size_t(bpp), bytes);
    }
}

}  // namespace glintra
