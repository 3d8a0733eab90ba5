// Tests of opening and placing the viewer window, against a fake desktop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/fake_window_system.h"
#include "viewer/viewer_window.h"

namespace glintra {
namespace {

using test_support::FakeWindowSystem;

// Drives a ViewerWindow through a FakeWindowSystem, which logs the calls made to it as text and
// keeps the rectangle, style and visibility of its windows. Tests compare that log, where order
// and count matter, or the resulting window state; H turns a handle into the number the log lines
// carry. The fixture's Open() adds a simulator, opens the viewer and empties the log, so a test
// that calls it sees just what comes after.
std::string H(WindowHandle h) {
    return std::to_string(h);
}

class ViewerWindowTest : public ::testing::Test {
  protected:
    // The simulator's client area is 240 x 200 at (104, 123).
    static constexpr Point32 kOrigin{104, 123};
    static constexpr int kW = 240;
    static constexpr int kH = 200;

    void Open() {
        // The outer rectangle adds a frame of 4 at the left, right and bottom and 23 at the top,
        // so 100,100 to 348,327 leaves the client area at 104,123.
        simulator = windows.Add(u"wxWindowNR", u"sim", {100, 100, 100 + kW + 8, 100 + kH + 27});
        ASSERT_TRUE(viewer.OpenViewerWindow(kOrigin, kW, kH));
        windows.calls.clear();
    }
    Rect32 ViewerClient() { return windows.ScreenClient(viewer.Window()); }
    Rect32 ClientAt(Point32 p) { return {p.x, p.y, p.x + kW, p.y + kH}; }

    FakeWindowSystem windows;
    // Constructed from windows, which must stay declared above it because members are initialised
    // in declaration order.
    ViewerWindow viewer{windows};
    WindowHandle simulator = kNoWindow;
};

TEST_F(ViewerWindowTest, OpensHiddenFramelessTopmostExactlyOverTheClientArea) {
    ASSERT_TRUE(viewer.OpenViewerWindow(kOrigin, kW, kH));
    const WindowHandle w = viewer.Window();
    // The measuring window is opened and destroyed first, so its handle is one below the viewer's.
    // The viewer opens at 248x227, the client size plus a frame of 8 by 27, and goes to 240x200
    // once SetStyle has removed the title bar.
    const std::vector<std::string> expected = {
        "OpenWindow measuring at 104,123 size 240x200",
        "DestroyWindow " + H(w - 1),
        "OpenWindow viewer at 104,123 size 248x227",
        "SetStyle " + H(w),
        "SetWindowPos " + H(w) + " at 104,123 size 240x200 noactivate",
        "CreateCanvas " + H(w) + " at 0,0 size 240x200",
        "SetWindowPos " + H(w) + " topmost noactivate",
        "Invalidate " + H(w),
        "AddTimer " + H(w) + " 0 250",
    };
    EXPECT_EQ(windows.calls, expected);

    const test_support::FakeWindow& window = windows.Get(w);
    EXPECT_FALSE(window.visible);
    EXPECT_EQ(window.style, win::kWsSysMenu);
    EXPECT_EQ(window.title, u"Glintra Light by Quillborne");
    EXPECT_NE(window.exStyle & win::kWsExTopmost, 0u);
    EXPECT_EQ(window.rect, ClientAt(kOrigin));
    EXPECT_EQ(ViewerClient(), ClientAt(kOrigin));
}

TEST_F(ViewerWindowTest, MeasuresTheFrameOfAWindowWithATitleBar) {
    struct Case {
        Rect32 frame;
        std::int64_t border, caption;
    };
    // Frames list left, top, right and bottom, so {8, 31, 8, 8} must read back as border 8 and
    // caption 31. Each case needs a new viewer because the frame is measured during opening.
    for (const Case& c :
         {Case{{4, 23, 4, 4}, 4, 23}, Case{{3, 26, 3, 3}, 3, 26}, Case{{8, 31, 8, 8}, 8, 31}}) {
        FakeWindowSystem desk;
        desk.captionFrame = c.frame;
        ViewerWindow v(desk);
        ASSERT_TRUE(v.OpenViewerWindow(kOrigin, kW, kH));
        EXPECT_EQ(v.BorderWidth(), c.border);
        EXPECT_EQ(v.CaptionHeight(), c.caption);
    }
    // Without the measuring window the frameless rectangle is the client area itself.
    FakeWindowSystem desk;
    desk.failMeasuring = true;
    ViewerWindow v(desk);
    ASSERT_TRUE(v.OpenViewerWindow(kOrigin, kW, kH));
    EXPECT_EQ(v.BorderWidth(), 4);
    EXPECT_EQ(v.CaptionHeight(), 23);
}

TEST_F(ViewerWindowTest, FailsWhenTheWindowOrItsCanvasCannotBeMade) {
    windows.failOpen = true;
    EXPECT_FALSE(viewer.OpenViewerWindow(kOrigin, kW, kH));

    // A second desktop is used because failOpen on the first would end the opening before the
    // canvas is reached.
    FakeWindowSystem desk;
    desk.failCanvas = true;
    ViewerWindow v(desk);
    EXPECT_FALSE(v.OpenViewerWindow(kOrigin, kW, kH));
}

TEST_F(ViewerWindowTest, TheTitleBarAppearsAroundTheUnmovedClientArea) {
    Open();
    bool captionShown = false;
    // The call flips the flag it is given, so the caller holds the state between toggles.
    viewer.ToggleTitleBar(captionShown);
    EXPECT_TRUE(captionShown);
    EXPECT_EQ(windows.Get(viewer.Window()).style, win::kWsSysMenu | win::kWsCaption);
    EXPECT_EQ(windows.Get(viewer.Window()).rect, (Rect32{100, 100, 348, 327}));
    EXPECT_EQ(ViewerClient(), ClientAt(kOrigin));

    viewer.ToggleTitleBar(captionShown);
    EXPECT_FALSE(captionShown);
    EXPECT_EQ(windows.Get(viewer.Window()).style, win::kWsSysMenu);
    EXPECT_EQ(windows.Get(viewer.Window()).rect, ClientAt(kOrigin));
}

TEST_F(ViewerWindowTest, TogglingTheTitleBarReturnsToTheStartUpOriginAfterAMove) {
    Open();
    // With kSwpNoSize the two zero sizes are ignored and this is a pure move. The toggle must then
    // go by the origin given to OpenViewerWindow, not by the present position; the second move
    // checks the same for hiding the bar.
    windows.SetWindowPos(viewer.Window(), ZOrder::Topmost, 300, 250, 0, 0, win::kSwpNoSize);
    bool captionShown = false;
    viewer.ToggleTitleBar(captionShown);
    EXPECT_EQ(ViewerClient(), ClientAt(kOrigin));
    windows.SetWindowPos(viewer.Window(), ZOrder::Topmost, 10, 20, 0, 0, win::kSwpNoSize);
    viewer.ToggleTitleBar(captionShown);
    EXPECT_EQ(ViewerClient(), ClientAt(kOrigin));
}

TEST_F(ViewerWindowTest, SyncPutsTheClientAreaOnTheSimulatorsPresentClientOrigin) {
    Open();
    // The simulator moved and grew; the viewer follows its position only.
    windows.Get(simulator).rect = {400, 300, 400 + 300 + 8, 300 + 280 + 27};
    const Point32 moved{404, 323};
    for (const bool captionShown : {false, true}) {
        SCOPED_TRACE(captionShown);
        bool shown = false;
        // Showing the title bar puts the viewer back at kOrigin, so the second round's sync has a
        // real move to make, now with a frame to allow for.
        if (captionShown) viewer.ToggleTitleBar(shown);
        viewer.SyncWithSimulator(simulator, shown);
        EXPECT_EQ(ViewerClient(), ClientAt(moved));
        if (captionShown) viewer.ToggleTitleBar(shown);
    }
}

TEST_F(ViewerWindowTest, SyncWithTheSimulatorGoneMovesNothing) {
    Open();
    windows.DestroyWindow(simulator);
    // Drops the logged DestroyWindow, so the check below covers just the two syncs, one with a
    // stale handle and one with kNoWindow.
    windows.calls.clear();
    viewer.SyncWithSimulator(simulator, 0);
    viewer.SyncWithSimulator(kNoWindow, 0);
    EXPECT_TRUE(windows.calls.empty());
    EXPECT_EQ(ViewerClient(), ClientAt(kOrigin));
}

TEST_F(ViewerWindowTest, KeepOnTopCallsTheSystemOnlyOnAChange) {
    Open();
    const std::string w = H(viewer.Window());
    viewer.ApplyOnTop(1);  // already top-most
    EXPECT_TRUE(windows.calls.empty());

    viewer.ApplyOnTop(0);
    EXPECT_EQ(windows.calls,
              (std::vector<std::string>{"SetWindowPos " + w + " notopmost noactivate",
                                        "Invalidate " + w}));
    EXPECT_EQ(windows.Get(viewer.Window()).exStyle & win::kWsExTopmost, 0u);

    windows.calls.clear();
    viewer.ApplyOnTop(0);
    EXPECT_TRUE(windows.calls.empty());
    viewer.ApplyOnTop(1);
    EXPECT_EQ(windows.calls, (std::vector<std::string>{"SetWindowPos " + w + " topmost noactivate",
                                                       "Invalidate " + w}));
}

TEST(PlaceWindow, RestoresAMaximisedWindowFirstAndKeepsItHidden) {
    FakeWindowSystem windows;
    const WindowHandle w = windows.Add(u"viewer", u"v", {0, 0, 800, 600}, win::kWsSysMenu);
    windows.Get(w).maximised = true;
    windows.Get(w).visible = false;
    PlaceWindow(windows, w, {10, 20, 100, 50});
    // Restoring a window in Windows also shows it, so Hide has to follow for one that was hidden.
    const std::vector<std::string> expected = {
        "Restore " + H(w), "Hide " + H(w),
        "SetWindowPos " + H(w) + " at 10,20 size 100x50 noactivate"};
    EXPECT_EQ(windows.calls, expected);
    EXPECT_FALSE(windows.Get(w).visible);
}

TEST(PlaceWindow, KeptFieldsTakeThePresentPositionAndClientSize) {
    FakeWindowSystem windows;
    const WindowHandle w = windows.Add(u"viewer", u"v", {30, 40, 30 + 108, 40 + 77});
    // The fields are x, y, width and height, the last two as client sizes: 60 becomes 87 outside
    // with the frame's 23 and 4.
    PlaceWindow(windows, w, {std::nullopt, 90, std::nullopt, 60});
    // Client 100 x 50 with the 4/23/4/4 frame; the width is kept, the height set.
    EXPECT_EQ(windows.Get(w).rect, (Rect32{30, 90, 30 + 108, 90 + 87}));
}

}  // namespace
}  // namespace glintra
