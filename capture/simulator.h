// simulator.h - finding the simulator's window, measuring it and capturing it.
//
// The simulator is the top-level window of class "wxWindowNR" (or the class
// a SimulatorMatch names) with a non-empty title; of several, the lowest in
// z order wins. Its client area is
// measured once at start-up (screen origin, size, and the offset of the
// client area inside the window's own picture), and every capture paints
// the whole window with PrintWindow into a fresh black shot and cuts the
// client area out of it, so the simulator may be covered.
//
//   Simulator sim(windows);
//   if (sim.FindSimulator() == kNoWindow) ...;
//   SimulatorMeasure m = sim.MeasureSimulator();
//   sim.CaptureSimulator(m.captureOffset.x, m.captureOffset.y, m.width, m.height, captureImage);
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "capture/window_system.h"
#include "display/image.h"

namespace glintra {

inline constexpr char16_t kSimulatorClass[] = u"wxWindowNR";

// Which window is the simulator: its class exactly (letter case counts), and
// a title that is not empty and begins with `titlePrefix`. Windows keeps the
// defaults; on X11 the user names the class (and a title prefix) in the
// preset file or picks the window.
struct SimulatorMatch {
    std::u16string windowClass = kSimulatorClass;
    std::u16string titlePrefix;
    friend bool operator==(const SimulatorMatch&, const SimulatorMatch&) = default;
};

struct SimulatorMeasure {
    Point32 viewerOrigin;  // the client area's origin on the screen
    std::int32_t width = 0;
    std::int32_t height = 0;
    Point32 captureOffset;  // the client origin inside the window's rectangle
};

class Simulator {
  public:
    explicit Simulator(WindowSystem& windows, SimulatorMatch match = {})
        : windows_(windows), match_(std::move(match)) {}
    void SetMatch(SimulatorMatch match) { match_ = std::move(match); }

    // Searches the top-level windows. A newly found window is shown without
    // activation (which restores a minimised simulator); finding the same
    // window again calls nothing. Returns the window, or kNoWindow.
    WindowHandle FindSimulator();

    WindowHandle Window() const { return window_; }

    // The measurements of the found window (all 0 when they cannot be read).
    SimulatorMeasure MeasureSimulator();

    // Paints the simulator into a black shot of offsetX + width by offsetY +
    // height pixels and copies the rectangle at (offsetX, offsetY) of width x
    // height into `capture` (24 bits). A window that failed to paint yields a
    // black picture. A window that exists but does not answer is not painted
    // at all, since that would block: `capture` then keeps the last picture.
    // Returns whether `capture` was replaced.
    bool CaptureSimulator(std::int32_t offsetX, std::int32_t offsetY, std::int32_t width,
                          std::int32_t height, Image& capture);

  private:
    bool IsSimulatorWindow(WindowHandle window);

    WindowSystem& windows_;
    SimulatorMatch match_;
    WindowHandle window_ = kNoWindow;
    Image shot_;
};

// Copies the rectangle at (x, y) of width x height out of `source` into
// `out`, a new image of the same depth; what lies outside `source` is black.
void CopyRect(const Image& source, int x, int y, int width, int height, Image& out);

}  // namespace glintra
