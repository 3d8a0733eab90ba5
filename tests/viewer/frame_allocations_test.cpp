// After the first frame, composing a frame with its overlay and the shortcut
// panel allocates nothing: every operator new in the process is counted.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "display/draw.h"
#include "display/frame.h"
#include "display/glyph_cache.h"
#include "tests/support/counting_allocator.h"
#include "tests/support/fake_font.h"
#include "tests/support/test_images.h"
#include "viewer/badge_icon.h"
#include "viewer/loop_state.h"
#include "viewer/overlay.h"

namespace glintra {
namespace {

struct FrameCase {
    std::int64_t filtersOff, displayMode, blur, scale;
    int captureBits;
    bool panel;
    bool status;
    Vision vision = {};
};

// Runs `frames` frames of the case and returns the allocations of the last one.
long AllocationsOfLastFrame(const FrameCase& c, int frames) {
    constexpr int kWidth = 420, kHeight = 440;  // room for the whole panel and its icon
    std::mt19937 rng(7);
    const Image capture = NoiseImage(kWidth, kHeight, c.captureBits, rng);
    test_support::FakeFont font;
    GlyphCache glyphs(font);
    DisplaySimulation sim;
    sim.Prepare(kWidth, kHeight);
    LightSettings settings;
    settings.SetLight(Lighting::Cloudy);
    settings.SetIntensity(128);
    settings.SetFiltersOff(c.filtersOff != 0);
    settings.SetDisplay(DisplayKind(c.displayMode));
    settings.SetBlur(c.blur);
    settings.SetScale(c.scale);
    LoopState loop;
    loop.panelVisible = c.panel;
    if (c.status) {
        // A message of two lines, so that the status line's layout is planned too.
        loop.statusText =
            "Recording stopped, 12345 frames: '000002438.png' cannot be written (No space left on "
            "device)";
        loop.statusCountdown = kStatusTicks;
    }
    const CanvasGeometry geometry = CanvasGeometry::For(kWidth, kHeight);
    Image canvas(kWidth, kHeight, 24);
    Image work;
    long last = 0;
    for (int frame = 0; frame < frames; ++frame) {
        const long before = test_support::AllocationCount();
        DrawPass pass(canvas, &glyphs);
        RenderFrame(sim, capture, settings, work, pass, c.vision);
        DrawOverlay(pass, geometry, loop, settings, BadgeIcon());
        last = test_support::AllocationCount() - before;
    }
    return last;
}

TEST(FrameAllocations, NoneAfterTheFirstFrame) {
    const FrameCase cases[] = {
        // filtersOff, displayMode, blur, scale, capture bits, panel, status
        {0, 0, 0, 255, 24, false, false},   // the everyday frame
        {0, 1, 0, 180, 24, false, true},    // reduced, with the status line
        {0, 1, 255, 180, 24, true, false},  // the heaviest frame, panel open
        {0, 0, 85, 255, 24, true, true},
        {0, 0, 170, 0, 32, false, false},
        {1, 0, 170, 180, 24, false, false},  // filters off: widened, not blurred
        {1, 1, 0, 255, 32, true, false},
        {0, 1, 255, 180, 24, true, true, {VisionKind::Deutan, 64}},  // with a colour vision
        {1, 0, 0, 255, 24, false, false, {VisionKind::Mono, 100}},
    };
    for (const FrameCase& c : cases) {
        EXPECT_EQ(AllocationsOfLastFrame(c, 3), 0)
            << "filtersOff " << c.filtersOff << " mode " << c.displayMode << " blur " << c.blur
            << " scale " << c.scale << " " << c.captureBits << "-bit panel " << c.panel
            << " status " << c.status << " vision " << VisionName(c.vision.kind);
    }
}

}  // namespace
}  // namespace glintra
