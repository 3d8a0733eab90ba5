// Tests of the simulator search, its measurement and the capture, against a
// fake desktop.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "capture/simulator.h"
#include "tests/support/fake_window_system.h"

namespace glintra {
namespace {

using test_support::ClientPixel;
using test_support::FakeWindowSystem;
using test_support::kFrameGrey;

// A window with a title bar whose client area is width x height at (x + 4, y + 23).
Rect32 FramedAt(int x, int y, int width, int height) {
    // The frame is 4 pixels wide at the left, right and bottom and 23 at the top, which makes 8
    // more across and 27 more down. FramedAt(50, 60, 40, 30) is {50, 60, 98, 117}, with its client
    // area beginning at (54, 83).
    return {x, y, x + width + 8, y + height + 27};
}

int Count(const std::vector<std::string>& calls, const std::string& text) {
    return int(std::count(calls.begin(), calls.end(), text));
}

// One window to put on the fake desktop. Only the first table of cases sets `hung`; rows elsewhere
// leave it out and get a window that answers.
struct DesktopWindow {
    std::u16string className;
    std::u16string title;
    bool hung = false;
};

// The index counts in the order of `windows`, which is also the order they are added in: the fake
// places each new window below the earlier ones.
struct SearchCase {
    const char* name;
    std::vector<DesktopWindow> windows;  // topmost first
    int expected;                        // index of the window found, -1 for none
};

TEST(FindSimulator, PicksTheLowestTitledWindowOfTheExactClass) {
    const std::vector<SearchCase> cases = {
        {"no windows at all", {}, -1},
        {"one simulator among others",
         {{u"Shell_TrayWnd", u"tray"}, {u"wxWindowNR", u"Garmin IQ"}, {u"IME", u"Default IME"}},
         1},
        {"of two simulators the lower one wins",
         {{u"wxWindowNR", u"upper"}, {u"Other", u"x"}, {u"wxWindowNR", u"lower"}},
         2},
        {"an empty title is passed over", {{u"wxWindowNR", u"titled"}, {u"wxWindowNR", u""}}, 0},
        {"near-miss class names do not match",
         {{u"wxwindownr", u"a"},
          {u"wxWindowNR2", u"b"},
          {u"wxWindow", u"c"},
          {u"WXWINDOWNR", u"d"}},
         -1},
        {"a window that does not answer for its title is passed over",
         {{u"wxWindowNR", u"answers"}, {u"wxWindowNR", u"hung", true}},
         0},
    };
    // The desktop and the Simulator are made anew for each case, so a window found in one case
    // cannot be remembered in the next.
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakeWindowSystem windows;
        std::vector<WindowHandle> handles;
        for (const DesktopWindow& window : c.windows) {
            handles.push_back(
                windows.Add(window.className, window.title, FramedAt(0, 0, 100, 100)));
            windows.Get(handles.back()).hung = window.hung;
        }
        Simulator simulator(windows);
        // The sign is tested first because -1 cast to std::size_t would index far beyond the
        // vector.
        const WindowHandle expected = c.expected < 0 ? kNoWindow : handles[std::size_t(c.expected)];
        EXPECT_EQ(simulator.FindSimulator(), expected);
        // Window() has to hold the result of the last search, also when that was kNoWindow.
        EXPECT_EQ(simulator.Window(), expected);
    }
}

TEST(FindSimulator, ANamedClassAndTitlePrefixChooseTheWindow) {
    // The space at the end belongs to the prefix. "CIQ sim" begins with all four characters; "CI"
    // is shorter than the prefix and "Other CIQ " holds it in the wrong place, so neither matches.
    const SimulatorMatch match{u"Standin", u"CIQ "};
    const std::vector<SearchCase> cases = {
        {"the named class with the title's prefix",
         {{u"wxWindowNR", u"CIQ sim"}, {u"Standin", u"CIQ sim"}},
         1},
        {"a title that does not begin with the prefix",
         {{u"Standin", u"Other CIQ "}, {u"Standin", u"CI"}},
         -1},
        {"the prefix must match in letter case", {{u"Standin", u"ciq sim"}}, -1},
        {"the whole title may be the prefix", {{u"Standin", u"CIQ "}}, 0},
        {"the class must match whole", {{u"StandinX", u"CIQ 1"}, {u"standin", u"CIQ 2"}}, -1},
    };
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakeWindowSystem windows;
        std::vector<WindowHandle> handles;
        for (const DesktopWindow& window : c.windows) {
            handles.push_back(
                windows.Add(window.className, window.title, FramedAt(0, 0, 100, 100)));
        }
        Simulator simulator(windows, match);
        const WindowHandle expected = c.expected < 0 ? kNoWindow : handles[std::size_t(c.expected)];
        EXPECT_EQ(simulator.FindSimulator(), expected);
    }
}

TEST(FindSimulator, ShowsOnlyANewlyFoundWindowWithoutActivatingIt) {
    FakeWindowSystem windows;
    const WindowHandle first = windows.Add(u"wxWindowNR", u"sim", FramedAt(0, 0, 100, 100));
    windows.Get(first).visible = false;  // minimised or hidden
    Simulator simulator(windows);

    simulator.FindSimulator();
    // The whole list is compared, not searched, so any further call, such as one that activates
    // the window, would fail here too.
    EXPECT_EQ(windows.calls, std::vector<std::string>{"ShowNoActivate " + std::to_string(first)});
    EXPECT_TRUE(windows.Get(first).visible);

    windows.calls.clear();
    simulator.FindSimulator();  // the same window again: nothing is called
    EXPECT_TRUE(windows.calls.empty());

    // It lies below the first window, so the search moves on to it although the first still
    // exists. A changed handle is what calls for showing a window again.
    const WindowHandle second = windows.Add(u"wxWindowNR", u"sim 2", FramedAt(0, 0, 100, 100));
    EXPECT_EQ(simulator.FindSimulator(), second);
    EXPECT_EQ(windows.calls, std::vector<std::string>{"ShowNoActivate " + std::to_string(second)});

    windows.calls.clear();
    windows.DestroyWindow(first);
    windows.DestroyWindow(second);
    // Drops whatever destroying the windows may have logged, so that the list below holds the
    // search's own calls alone.
    windows.calls.clear();
    EXPECT_EQ(simulator.FindSimulator(), kNoWindow);
    EXPECT_EQ(simulator.Window(), kNoWindow);
    EXPECT_TRUE(windows.calls.empty());
}

TEST(MeasureSimulator, GivesTheClientOriginSizeAndOffsetInsideTheWindow) {
    FakeWindowSystem windows;
    windows.Add(u"wxWindowNR", u"sim", FramedAt(100, 100, 416, 380));
    Simulator simulator(windows);
    simulator.FindSimulator();

    // viewerOrigin is in desktop coordinates (100 + 4, 100 + 23), while captureOffset counts from
    // the window's own corner and so stays (4, 23) wherever the window is.
    const SimulatorMeasure m = simulator.MeasureSimulator();
    EXPECT_EQ(m.viewerOrigin, (Point32{104, 123}));
    EXPECT_EQ(m.width, 416);
    EXPECT_EQ(m.height, 380);
    EXPECT_EQ(m.captureOffset, (Point32{4, 23}));

    // Gone before it could be measured: every measurement is 0, which start-up refuses.
    windows.DestroyWindow(simulator.Window());
    // No new search has run, so the Simulator measures through the handle of a window that is no
    // longer there.
    const SimulatorMeasure gone = simulator.MeasureSimulator();
    EXPECT_EQ(gone.viewerOrigin, (Point32{0, 0}));
    EXPECT_EQ(gone.width, 0);
    EXPECT_EQ(gone.height, 0);
    EXPECT_EQ(gone.captureOffset, (Point32{0, 0}));
}

// Finds and measures one 40 x 30 simulator before each test. `m` is not measured again afterwards,
// so it stands for the start-up size whatever a test does to the window later.
class CaptureTest : public ::testing::Test {
  protected:
    CaptureTest() : simulator(windows) {
        sim = windows.Add(u"wxWindowNR", u"sim", FramedAt(50, 60, 40, 30));
        simulator.FindSimulator();
        m = simulator.MeasureSimulator();
    }
    // Every call draws into the same `capture`, which lets a test see whether an earlier picture
    // was replaced or kept.
    bool Capture() {
        return simulator.CaptureSimulator(m.captureOffset.x, m.captureOffset.y, m.width, m.height,
                                          capture);
    }
    // Whether every pixel of the capture is `expected(x, y)`.
    template <typename F>
    void ExpectPixels(F expected) {
        // A failed ASSERT leaves only this helper, not the test that called it. Checking the size
        // first keeps the loops from passing on an empty image.
        ASSERT_EQ(capture.Width(), 40);
        ASSERT_EQ(capture.Height(), 30);
        ASSERT_EQ(capture.BitsPerPixel(), 24);
        for (int y = 0; y < capture.Height(); ++y) {
            for (int x = 0; x < capture.Width(); ++x) {
                ASSERT_EQ(WithoutAlpha(capture.Pixel(x, y)), expected(x, y))
                    << "at " << x << "," << y;
            }
        }
    }

    // Must stay declared before `simulator`, which is constructed from it: members are initialised
    // in the order of their declaration.
    FakeWindowSystem windows;
    Simulator simulator;
    WindowHandle sim = kNoWindow;
    SimulatorMeasure m;
    Image capture;
};

TEST_F(CaptureTest, CutsExactlyTheClientAreaOutOfTheWindowsPicture) {
    EXPECT_TRUE(Capture());
    ExpectPixels([](int x, int y) { return ClientPixel(x, y); });
}

TEST_F(CaptureTest, KeepsTheStartUpSizeAfterTheSimulatorWasResized) {
    // Grown: the picture is cut to the start-up size.
    windows.Get(sim).rect = FramedAt(50, 60, 60, 50);
    EXPECT_TRUE(Capture());
    ExpectPixels([](int x, int y) { return ClientPixel(x, y); });

    // Shrunk to 30 x 20: its right and bottom frame lie inside the picture,
    // and what lies beyond the window stays black.
    windows.Get(sim).rect = FramedAt(50, 60, 30, 20);
    EXPECT_TRUE(Capture());
    ExpectPixels([](int x, int y) -> Colour {
        // The picture before this one filled all 40 x 30 pixels, so the black part must be written
        // afresh. Pixel (32, 10) is frame, as 30 + 4 = 34 is the first column beyond the window;
        // (34, 10) is black.
        if (x < 30 && y < 20) return ClientPixel(x, y);
        if (x < 34 && y < 24) return kFrameGrey;
        return 0;
    });
}

// A capture without a picture still counts as done: it returns true and blackens what the first
// capture had drawn.
TEST_F(CaptureTest, AWindowThatDoesNotPaintGivesABlackPicture) {
    EXPECT_TRUE(Capture());
    windows.Get(sim).paints = false;
    EXPECT_TRUE(Capture());
    ExpectPixels([](int, int) { return Colour(0); });

    windows.DestroyWindow(sim);  // closed after start-up
    EXPECT_TRUE(Capture());
    ExpectPixels([](int, int) { return Colour(0); });
}

TEST_F(CaptureTest, AHungWindowIsNotPaintedAndTheLastPictureStays) {
    ASSERT_TRUE(Capture());
    windows.Get(sim).hung = true;
    windows.calls.clear();
    EXPECT_FALSE(Capture());
    // PrintWindow waits for the window it is sent to, so one call to a hung window could block the
    // viewer.
    EXPECT_EQ(Count(windows.calls, "PrintWindow " + std::to_string(sim)), 0);
    ExpectPixels([](int x, int y) { return ClientPixel(x, y); });

    windows.Get(sim).hung = false;  // answering again
    // With painting off, the new picture is black and cannot be mistaken for the old one having
    // been kept.
    windows.Get(sim).paints = false;
    EXPECT_TRUE(Capture());
    ExpectPixels([](int, int) { return Colour(0); });
}

TEST_F(CaptureTest, WithNoSimulatorFoundTheCaptureIsBlack) {
    windows.DestroyWindow(sim);
    // This search makes the Simulator forget the destroyed window, so the capture below has no
    // handle and makes no window call.
    simulator.FindSimulator();
    windows.calls.clear();
    EXPECT_TRUE(Capture());
    EXPECT_TRUE(windows.calls.empty());
    ExpectPixels([](int, int) { return Colour(0); });
}

TEST_F(CaptureTest, ASizeWithoutPixelsCapturesNothing) {
    ASSERT_TRUE(Capture());
    windows.calls.clear();
    // Each pair has one bad side and one good one, so width and height are each shown to be
    // checked on their own.
    for (const auto& [width, height] :
         {std::pair{0, 30}, std::pair{40, 0}, std::pair{-1, 30}, std::pair{40, -1}}) {
        EXPECT_FALSE(simulator.CaptureSimulator(4, 23, width, height, capture))
            << width << "x" << height;
    }
    EXPECT_TRUE(windows.calls.empty());
    ExpectPixels([](int x, int y) { return ClientPixel(x, y); });

    // One pixel is a picture.
    Image one;
    // The offset counts from the window's corner, so the frame's 4 and 23 are added to reach
    // client pixel (7, 5).
    ASSERT_TRUE(simulator.CaptureSimulator(4 + 7, 23 + 5, 1, 1, one));
    ASSERT_EQ(one.Width(), 1);
    ASSERT_EQ(one.Height(), 1);
    EXPECT_EQ(WithoutAlpha(one.Pixel(0, 0)), ClientPixel(7, 5));
}

TEST(CopyRect, CopiesTheRectangleAndFillsWhatLiesOutsideTheSourceWithBlack) {
    Image source(6, 5, 24);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 6; ++x) source.SetPixel(x, y, ClientPixel(x + 1, y + 1));
    }
    struct Case {
        int x, y, width, height;
    };
    // {-2, -1, 4, 3} overhangs at the top left: its pixel (2, 1) is source (0, 0), and columns 0
    // and 1 and row 0 are black. {4, 3, 4, 4} keeps a 2 x 2 corner of the source. The last two
    // begin just past the right and bottom edges and are all black.
    for (const Case c : {Case{1, 1, 3, 2}, Case{0, 0, 6, 5}, Case{0, 0, 2, 1}, Case{-2, -1, 4, 3},
                         Case{4, 3, 4, 4}, Case{6, 0, 2, 2}, Case{0, 5, 2, 2}}) {
        Image out;
        CopyRect(source, c.x, c.y, c.width, c.height, out);
        ASSERT_EQ(out.Width(), c.width);
        ASSERT_EQ(out.Height(), c.height);
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                const int sx = c.x + x;
                const int sy = c.y + y;
                const bool inside = sx >= 0 && sx < 6 && sy >= 0 && sy < 5;
                EXPECT_EQ(WithoutAlpha(out.Pixel(x, y)), inside ? ClientPixel(sx + 1, sy + 1) : 0u)
                    << "rectangle at " << c.x << "," << c.y << ", pixel " << x << "," << y;
            }
        }
    }
}

TEST(CopyRect, FillsWhatLiesOutsideTheSourceWithBlack) {
    Image source(4, 3, 24);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) source.SetPixel(x, y, ClientPixel(x + 1, y + 1));
    }
    Image out;
    // Overhangs on three sides at once: columns 0 and 5 and row 2 are black, and pixel (1, 0) is
    // source (0, 1).
    CopyRect(source, -1, 1, 6, 3, out);
    ASSERT_EQ(out.Width(), 6);
    ASSERT_EQ(out.Height(), 3);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 6; ++x) {
            const int sx = x - 1;
            const int sy = y + 1;
            // sy is at least 1 here, so only its upper bound needs a test.
            const bool inside = sx >= 0 && sx < 4 && sy < 3;
            EXPECT_EQ(WithoutAlpha(out.Pixel(x, y)), inside ? ClientPixel(sx + 1, sy + 1) : 0u)
                << x << "," << y;
        }
    }
}

}  // namespace
}  // namespace glintra
