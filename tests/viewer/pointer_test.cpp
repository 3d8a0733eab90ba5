// Tests of the bottom-bar hit test and of the pointer state machine, driven
// by sequences of canvas events as the loop delivers them.
#include "viewer/pointer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/fake_app_actions.h"
#include "viewer/keys.h"

namespace glintra {
namespace {

using test_support::FakeAppActions;
using Calls = std::vector<std::string>;

struct HitCase {
    int width, height;
    std::int32_t x, y;
    std::int64_t expected;
};

// A 390 x 300 canvas has a 300-pixel track (75..375) and its bar rows are 251..299.
const HitCase kHitCases[] = {
    {390, 300, 75, 275, 0},
    {390, 300, 150, 275, 64},
    {390, 300, 225, 275, 128},
    {390, 300, 374, 275, 255},
    {390, 300, 375, 275, 255},
    {390, 300, 380, 275, 255},
    {390, 300, 385, 275, 255},
    {390, 300, 386, 275, -1},
    {390, 300, 65, 275, 0},
    {390, 300, 64, 275, -1},
    {390, 300, 74, 275, 0},
    {390, 300, 15, 275, -2},
    {390, 300, 45, 275, -2},
    {390, 300, 46, 275, -1},
    {390, 300, 14, 275, -1},
    {390, 300, 150, 250, -1},
    {390, 300, 150, 251, 64},
    {390, 300, 150, 299, 64},
    {390, 300, 150, 300, -1},
    {390, 300, 30, 250, -1},
    {390, 300, -5, 275, -1},
    // The close zone: x above width - 60, y up to 59, unbounded up and right.
    {390, 300, 331, 59, -3},
    {390, 300, 330, 20, -1},
    {390, 300, 331, 60, -1},
    {390, 300, 389, 0, -3},
    {390, 300, 1000, -50, -3},
    {390, 300, 331, -400, -3},
    // A canvas so low that the bar reaches into the top rows: the bar wins.
    {390, 90, 350, 45, 234},
    {390, 90, 350, 30, -3},
    {390, 90, 30, 41, -2},
    // No track at all (width 90 or less): the slider zone is empty, the rest works.
    {90, 300, 75, 275, -1},
    {90, 300, 70, 275, -1},
    {90, 300, 30, 275, -2},
    {90, 300, 31, 20, -3},
    {60, 300, 75, 275, -1},
    // A track of one pixel (width 91) is still a slider.
    {91, 300, 75, 275, 0},
    {91, 300, 76, 275, 255},
    {91, 300, 87, 275, -1},
    {60, 300, 1, 20, -3},
};

TEST(BarHitTest, ZonesAndTheirEdges) {
    for (const HitCase& c : kHitCases) {
        const CanvasGeometry g = CanvasGeometry::For(c.width, c.height);
        EXPECT_EQ(BarHitTest(c.x, c.y, g), c.expected)
            << "canvas " << c.width << "x" << c.height << " at (" << c.x << ", " << c.y << ")";
    }
}

TEST(BarHitTest, FarPositionsUnderPointerCaptureDoNotOverflow) {
    const CanvasGeometry g = CanvasGeometry::For(390, 300);
    EXPECT_EQ(BarHitTest(INT32_MAX, 275, g), -1);
    EXPECT_EQ(BarHitTest(INT32_MIN, 275, g), -1);
    EXPECT_EQ(BarHitTest(INT32_MAX, INT32_MIN, g), -3);
    EXPECT_EQ(BarHitTest(INT32_MIN, INT32_MAX, g), -1);
}

Event CanvasEvent(CanvasEventKind kind, std::int32_t x, std::int32_t y) {
    Event e;
    e.kind = EventKind::Canvas;
    e.canvas = kind;
    e.x = x;
    e.y = y;
    return e;
}

enum Kind { kMove, kPress, kRelease, kClick, kOther };

struct Step {
    Kind kind;
    std::int32_t x, y;
    int redraw;  // what the step asks of the end of its iteration: 0 nothing, 1 a render,
                 // 9 a render that closes the panel
};

Redraw RedrawOfCode(int code) {
    return code == 9 ? Redraw::ClosePanel : code == 1 ? Redraw::Render : Redraw::None;
}

class PointerTest : public ::testing::Test {
  protected:
    PointerTest() {
        presets.SetStartValues();  // intensity 128
        loop.redrawRequest = Redraw::None;
    }

    // Delivers the steps one per loop iteration and checks each one's redraw
    // request; the loop's render resets the request in between.
    void Run(const std::vector<Step>& steps) {
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const Step& s = steps[i];
            const CanvasEventKind kind = s.kind == kMove      ? CanvasEventKind::PointerMoved
                                         : s.kind == kPress   ? CanvasEventKind::LeftPressed
                                         : s.kind == kRelease ? CanvasEventKind::LeftReleased
                                         : s.kind == kClick   ? CanvasEventKind::LeftClick
                                                              : CanvasEventKind::Ignored;
            HandleCanvasEvent(CanvasEvent(kind, s.x, s.y), context);
            EXPECT_EQ(loop.redrawRequest, RedrawOfCode(s.redraw)) << "step " << i;
            loop.redrawRequest = Redraw::None;
        }
    }

    void ExpectIdle() {
        EXPECT_EQ(loop.dragMode, DragMode::Idle);
        EXPECT_EQ(loop.pressZone, -1);
    }

    std::int64_t Intensity() const { return presets.Current().Intensity(); }

    LoopState loop;
    PresetTable presets;
    const CanvasGeometry geometry = CanvasGeometry::For(390, 300);  // track 75..375, bar 251..299
    FakeAppActions actions{loop};
    PointerContext context{loop, presets, geometry, actions};
};

TEST_F(PointerTest, SliderDragFollowsThePointerOnlyInsideTheZone) {
    Run({{kPress, 150, 275, 9}});
    EXPECT_EQ(Intensity(), 64);
    EXPECT_EQ(loop.dragMode, DragMode::Slider);
    EXPECT_EQ(loop.pressZone, 64);

    Run({{kMove, 225, 275, 1}});
    EXPECT_EQ(Intensity(), 128);
    Run({{kMove, 225, 276, 0}});                        // same value: nothing to draw
    Run({{kMove, 395, 275, 0}, {kMove, 225, 200, 0}});  // past the track's end, above the bar
    EXPECT_EQ(Intensity(), 128);
    Run({{kMove, 380, 275, 1}});  // back in the zone, past the track's end
    EXPECT_EQ(Intensity(), 255);

    Run({{kRelease, 380, 275, 9}, {kClick, 380, 275, 0}});
    EXPECT_EQ(Intensity(), 255);
    ExpectIdle();
    Run({{kMove, 150, 275, 0}});
    EXPECT_EQ(Intensity(), 255);
    EXPECT_TRUE(actions.calls.empty());
}

// Value 0 is a slider value like any other: a press, a drag and a release
// at the track's left end treat it as such.
TEST_F(PointerTest, SliderValueZeroIsReachedByPressDragAndRelease) {
    Run({{kPress, 70, 275, 9}});  // left of the track: 0
    EXPECT_EQ(Intensity(), 0);
    EXPECT_EQ(loop.dragMode, DragMode::Slider);
    EXPECT_EQ(loop.pressZone, 0);
    Run({{kMove, 150, 275, 1}, {kMove, 75, 275, 1}});
    EXPECT_EQ(Intensity(), 0);
    Run({{kRelease, 75, 275, 9}});
    ExpectIdle();

    // A press at 64 released at 0, and a press at 0 (the current value) released on it.
    Run({{kPress, 150, 275, 9}, {kRelease, 65, 275, 9}});
    EXPECT_EQ(Intensity(), 64);
    presets.Current().SetIntensity(0);
    Run({{kPress, 75, 275, 0}, {kRelease, 75, 275, 9}});
    EXPECT_EQ(Intensity(), 0);
    ExpectIdle();
}

TEST_F(PointerTest, ReleaseOutsideTheZoneEndsTheDragWithoutTheClosingRedraw) {
    loop.panelVisible = true;
    Run({{kPress, 150, 275, 9}, {kMove, 150, 200, 0}, {kRelease, 150, 200, 0}});
    EXPECT_EQ(Intensity(), 64);
    ExpectIdle();
}

TEST_F(PointerTest, PressAtTheCurrentValueStartsNoDrag) {
    presets.Current().SetIntensity(64);
    Run({{kPress, 150, 275, 0}});
    EXPECT_EQ(loop.dragMode, DragMode::Idle);
    EXPECT_EQ(loop.pressZone, 64);
    Run({{kMove, 225, 275, 0}, {kRelease, 225, 275, 9}});
    EXPECT_EQ(Intensity(), 64);
    ExpectIdle();
}

TEST_F(PointerTest, SliderWritesTheSettingTheModifiersChose) {
    struct Case {
        SliderTarget target;
        int index;
    };
    for (const Case c : {Case{SliderTarget::Scale, kScale}, Case{SliderTarget::Blur, kBlur}}) {
        presets.SetStartValues();
        loop.sliderTarget = c.target;
        LightSettings expected = presets.Current();
        expected[c.index] = 64;
        Run({{kPress, 150, 275, 9}, {kRelease, 150, 275, 9}});
        EXPECT_EQ(presets.Current(), expected) << "target " << int(c.target);
    }
}

// With Alt the slider sets the colour vision's severity: the track's 0..255
// read as 0..100 %, rounded; the settings stay as they are.
TEST_F(PointerTest, WithAltTheSliderSetsTheSeverityInPerCent) {
    loop.sliderTarget = SliderTarget::Severity;
    loop.vision = {VisionKind::Deutan, 100};
    const LightSettings settings = presets.Current();
    Run({{kPress, 150, 275, 9}});  // 64 of 255
    EXPECT_EQ(loop.vision.severity, 25);
    EXPECT_EQ(loop.dragMode, DragMode::Slider);
    Run({{kMove, 225, 275, 1}});  // 128: 50.2 %
    EXPECT_EQ(loop.vision.severity, 50);
    Run({{kMove, 226, 275, 0}});  // still 50 %: nothing to draw
    Run({{kMove, 227, 275, 1}});  // 129: 50.6 %
    EXPECT_EQ(loop.vision.severity, 51);
    Run({{kMove, 70, 275, 1}});
    EXPECT_EQ(loop.vision.severity, 0);
    Run({{kMove, 385, 275, 1}, {kRelease, 385, 275, 9}});
    EXPECT_EQ(loop.vision, (Vision{VisionKind::Deutan, 100}));
    EXPECT_EQ(presets.Current(), settings);
    ExpectIdle();

    // A press where the knob of 50 % stands starts no drag.
    loop.vision.severity = 50;
    Run({{kPress, 224, 275, 0}});
    EXPECT_EQ(loop.dragMode, DragMode::Idle);
    EXPECT_EQ(loop.vision.severity, 50);
}

TEST_F(PointerTest, WindowDragMovesTheWindowByThePointersOffsetFromTheAnchor) {
    Run({{kPress, 100, 100, 0}});
    EXPECT_EQ(loop.dragMode, DragMode::Window);
    EXPECT_EQ(loop.dragAnchorX, 100);
    EXPECT_EQ(loop.dragAnchorY, 100);

    // The window starts at (100, 200); the pointer stays where the press was
    // after each move, because the window follows it.
    Run({{kMove, 110, 95, 0},
         {kMove, 100, 100, 0},
         {kMove, 90, 100, 0},
         {kRelease, 90, 100, 0},
         {kMove, 120, 120, 0}});
    EXPECT_EQ(actions.calls, (Calls{"Move 110,195", "Move 100,195"}));
    ExpectIdle();
}

TEST_F(PointerTest, TheRowAboveTheBarStartsAWindowDrag) {
    Run({{kPress, 150, 250, 0}});
    EXPECT_EQ(loop.dragMode, DragMode::Window);
    EXPECT_EQ(Intensity(), 128);
}

TEST_F(PointerTest, CloseCrossLeavesOnlyOnPressAndReleaseInsideIt) {
    struct Case {
        const char* name;
        std::int32_t pressX, pressY, releaseX, releaseY;
        Calls calls;
    };
    const Case cases[] = {
        {"press_and_release_inside", 360, 20, 340, 50, {"Leave"}},
        {"released_elsewhere", 360, 20, 200, 100, {}},
        {"pressed_elsewhere", 200, 100, 200, 100, {}},
        {"dragged_into_the_zone", 200, 100, 360, 20, {"Move 260,120"}},
    };
    for (const Case& c : cases) {
        actions.calls.clear();
        actions.window = {100, 200};
        HandleCanvasEvent(CanvasEvent(CanvasEventKind::LeftPressed, c.pressX, c.pressY), context);
        HandleCanvasEvent(CanvasEvent(CanvasEventKind::PointerMoved, c.releaseX, c.releaseY),
                          context);
        HandleCanvasEvent(CanvasEvent(CanvasEventKind::LeftReleased, c.releaseX, c.releaseY),
                          context);
        EXPECT_EQ(actions.calls, c.calls) << c.name;
        ExpectIdle();
    }
}

TEST_F(PointerTest, ModeDotClickPostsTheCommandTheModifiersChoose) {
    struct Case {
        std::vector<int> held;
        const char* posted;
    };
    const Case cases[] = {
        {{}, "Post 6"},
        {{vk::kShift}, "Post 7"},
        {{vk::kControl}, "Post 8"},
        {{vk::kShift, vk::kControl}, "Post 7"},
        {{vk::kAlt}, "Post 6"},
    };
    for (const Case& c : cases) {
        actions.calls.clear();
        actions.down = {c.held.begin(), c.held.end()};
        Run({{kPress, 30, 275, 0}, {kRelease, 40, 290, 9}, {kClick, 40, 290, 0}});
        EXPECT_EQ(actions.calls, Calls{c.posted});
        ExpectIdle();
    }
    // The press and release themselves never change a setting.
    EXPECT_EQ(presets.Current().Light(), Lighting::BrightSun);
}

// A release whose press did not reach the canvas (the button went down
// outside it) starts from the idle state: it neither clicks nor leaves.
TEST_F(PointerTest, AReleaseWithoutAPressDoesNothing) {
    for (const auto& [x, y] : {std::pair{30, 275}, std::pair{360, 20}, std::pair{150, 275}}) {
        loop = LoopState{};  // as the loop starts
        loop.redrawRequest = Redraw::None;
        Run({{kRelease, x, y, 0}});
        EXPECT_TRUE(actions.calls.empty()) << x << "," << y;
        EXPECT_EQ(Intensity(), 128);
        ExpectIdle();
    }
}

TEST_F(PointerTest, ModeDotReleasedElsewherePostsNothing) {
    Run({{kPress, 30, 275, 0}, {kRelease, 60, 275, 0}});
    Run({{kPress, 100, 275, 9}, {kRelease, 30, 275, 0}});  // slider press, released on the dot
    EXPECT_TRUE(actions.calls.empty());
}

TEST_F(PointerTest, HoveringTheCloseZoneRedrawsOnlyWhenItChanges) {
    Run({{kMove, 360, 20, 1}});
    EXPECT_TRUE(loop.closeHover);
    Run({{kMove, 370, 30, 0}, {kOther, 100, 100, 0}});
    EXPECT_TRUE(loop.closeHover);  // leaving the canvas is not a move
    Run({{kMove, 100, 100, 1}});
    EXPECT_FALSE(loop.closeHover);
}

TEST_F(PointerTest, ABarWithoutTrackIgnoresPressesOnIt) {
    const CanvasGeometry narrow = CanvasGeometry::For(80, 300);
    PointerContext narrowContext{loop, presets, narrow, actions};
    HandleCanvasEvent(CanvasEvent(CanvasEventKind::LeftPressed, 75, 275), narrowContext);
    EXPECT_EQ(Intensity(), 128);
    EXPECT_EQ(loop.dragMode, DragMode::Window);  // outside every zone: drags the window
}

}  // namespace
}  // namespace glintra
