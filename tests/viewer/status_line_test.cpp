// Tests of the status line's layout: a message keeps the font it fits in,
// takes the smaller one when it is too wide, and is broken into lines above
// the bar when even that is too wide, so that nothing is cut off at the
// window's edge on the widths of real watches. The fonts are fixed-width
// fakes about as wide as the viewer's: 7 pixels a character in slot 3, 6 in
// slot 4.
#include "viewer/status_line.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/support/fake_font.h"
#include "viewer/badge_icon.h"

namespace glintra {
namespace {

constexpr int kTextX = 48;
constexpr int kRightMargin = 10;

test_support::FakeFont ViewerLikeFont() {
    test_support::FakeFont font;
    font.charWidth = {9, 8, 8, 7, 6};
    font.height = {24, 19, 19, 16, 14};
    return font;
}

MeasureFn MeasureWith(test_support::FakeFont& font) {
    return [&font](int slot, std::string_view text) { return font.Measure(slot, text); };
}

std::vector<std::string> LineTexts(std::string_view text, const StatusLinePlan& plan) {
    std::vector<std::string> out;
    for (const StatusLineText& line : plan.lines) {
        out.emplace_back(text.substr(line.begin, line.length));
    }
    return out;
}

// The longest messages the viewer makes, of each kind: saved pictures,
// recordings, the clipboard, settings, and the failures with the longest
// names and reasons they can carry.
const char* const kLongestTexts[] = {
    "Saved 'Glintra 2027-01-04 09-49-41.123 (99).png'",
    "Screen not saved: cannot write in 'Glintra shots' (Permission denied)",
    "Screen not saved: 'Glintra 2027-01-04 09-49-41.123 (99).png' cannot be written (No space "
    "left on device)",
    "Screen not saved: every file name for this moment is taken",
    "Recording to '2027-01-04 09-49-41.123 (99)'",
    "Recording not started: cannot make folder '2027-01-04 09-49-41.123 (99)' (Too many levels "
    "of symbolic links)",
    "Recording stopped, 12345 frames: '000002438.png' cannot be written (No space left on device)",
    "Recording stopped, 1 frame: a picture could not be made into a PNG",
    "Auto update off: recording paused",
    "Screen copied to clipboard",
    "Display mode 'MIP (Memory in Pixel)'",
    "Display synced with simulator",
};

// Every message at every width: each line starts beside the badge and ends
// at least 10 pixels inside the right edge; the lines hold the whole text in
// order, broken only at spaces; a line broken at a space could not have
// taken the next word; the lines are stacked inside a strip that ends at
// the bar; and the smaller font is taken only when the first is too wide.
TEST(StatusLine, EveryMessageFitsWholeAt240_320And454Pixels) {
    test_support::FakeFont font = ViewerLikeFont();
    const MeasureFn measure = MeasureWith(font);
    for (const int width : {240, 320, 454}) {
        const CanvasGeometry g = CanvasGeometry::For(width, width);
        const int room = width - kTextX - kRightMargin;
        for (const std::string_view text : kLongestTexts) {
            SCOPED_TRACE(std::to_string(width) + " px: " + std::string(text));
            StatusLinePlan plan;
            PlanStatusLine(measure, g, text, plan);
            ASSERT_FALSE(plan.lines.empty());
            const bool fitsFirstSlot = font.Measure(3, text).width <= room;
            EXPECT_EQ(plan.slot, fitsFirstSlot ? 3 : 4);
            const int lineHeight = font.height[std::size_t(plan.slot)];

            std::size_t at = 0;
            for (std::size_t i = 0; i < plan.lines.size(); ++i) {
                const StatusLineText& line = plan.lines[i];
                const std::string_view piece = text.substr(line.begin, line.length);
                EXPECT_EQ(line.x, kTextX);
                EXPECT_LE(font.Measure(plan.slot, piece).width, room) << piece;
                EXPECT_EQ(line.y, plan.stripTop + 2 + std::int64_t(i) * lineHeight);
                // Between two lines lies exactly the space they were broken at.
                EXPECT_EQ(text.substr(at, line.begin - at), i == 0 ? "" : " ") << piece;
                at = line.begin + line.length;
                if (i + 1 < plan.lines.size()) {
                    const std::size_t nextEnd = text.find(' ', at + 1);
                    const std::string_view longer = text.substr(
                        line.begin, nextEnd == std::string_view::npos ? std::string_view::npos
                                                                      : nextEnd - line.begin);
                    EXPECT_GT(font.Measure(plan.slot, longer).width, room) << piece;
                }
            }
            EXPECT_EQ(at, text.size());
            EXPECT_EQ(plan.stripTop + plan.stripHeight, g.barTop);
            EXPECT_GE(plan.stripHeight, 36);
            EXPECT_LE(plan.lines.back().y + lineHeight, g.barTop - 2);
            EXPECT_EQ(plan.iconX, 10);
            EXPECT_EQ(plan.iconY, plan.stripTop + 4);
        }
    }
}

// What the user reads at each width: the cases of the clipped lines that
// were seen, and a short message in the first font, where it always stood.
TEST(StatusLine, LinesAsTheUserReadsThem) {
    test_support::FakeFont font = ViewerLikeFont();
    const MeasureFn measure = MeasureWith(font);
    const struct {
        int width;
        const char* text;
        int slot;
        std::int64_t stripHeight;
        std::vector<std::string> lines;
    } cases[] = {
        {454, "Display refreshed", 3, 36, {"Display refreshed"}},
        {454,
         "Screen not saved: cannot write in 'Glintra shots' (Permission denied)",
         4,
         36,
         {"Screen not saved: cannot write in 'Glintra shots' (Permission", "denied)"}},
        {454,
         "Recording stopped, 5 frames: '000002438.png' cannot be written (No space left on device)",
         4,
         36,
         {"Recording stopped, 5 frames: '000002438.png' cannot be written (No",
          "space left on device)"}},
        {320,
         "Saved 'Glintra 2027-01-04 09-49-41.123.png'",
         4,
         36,
         {"Saved 'Glintra 2027-01-04 09-49-41.123.png'"}},
        {240,
         "Screen not saved: cannot write in 'Glintra shots' (Permission denied)",
         4,
         2 + 3 * 14 + 2,
         {"Screen not saved: cannot write", "in 'Glintra shots' (Permission", "denied)"}},
        {240, "Display synced with simulator", 4, 36, {"Display synced with simulator"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " px: " + c.text);
        const CanvasGeometry g = CanvasGeometry::For(c.width, c.width);
        StatusLinePlan plan;
        PlanStatusLine(measure, g, c.text, plan);
        EXPECT_EQ(plan.slot, c.slot);
        EXPECT_EQ(plan.stripHeight, c.stripHeight);
        EXPECT_EQ(LineTexts(c.text, plan), c.lines);
    }
}

// A word wider than the room is broken inside, between whole characters
// (never inside a UTF-8 sequence), and always moves on: on a canvas with no
// room at all each line holds one character.
TEST(StatusLine, AWordWiderThanTheRoomIsBrokenBetweenCharacters) {
    test_support::FakeFont font = ViewerLikeFont();
    const MeasureFn measure = MeasureWith(font);
    const struct {
        int width;
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        // 182 pixels hold 30 characters of 6 pixels.
        {240,
         "Saved 'Glintra_2027-01-04_09-49-41.123_(99).png'",
         {"Saved", "'Glintra_2027-01-04_09-49-41.1", "23_(99).png'"}},
        // Two bytes, 12 pixels, a character: 15 to a line.
        {240,
         "x " + std::string(40, 'a') + " " +
             [] {
                 std::string s;
                 for (int i = 0; i < 17; ++i) s += "\xC3\xA9";
                 return s;
             }(),
         {"x", std::string(30, 'a'), std::string(10, 'a'),
          [] {
              std::string s;
              for (int i = 0; i < 15; ++i) s += "\xC3\xA9";
              return s;
          }(),
          "\xC3\xA9\xC3\xA9"}},
        {40, "ab c", {"a", "b", "c"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        StatusLinePlan plan;
        PlanStatusLine(measure, CanvasGeometry::For(c.width, 300), c.text, plan);
        EXPECT_EQ(plan.slot, 4);
        EXPECT_EQ(LineTexts(c.text, plan), c.lines);
    }
}

// A control character in a message (a name with a line feed in it, a
// system's reason that ends in a line break) ends its line and is never
// drawn, in whichever font the message fits.
TEST(StatusLine, AControlCharacterEndsALineAndIsNotDrawn) {
    test_support::FakeFont font = ViewerLikeFont();
    const MeasureFn measure = MeasureWith(font);
    const struct {
        std::string text;
        int slot;
        std::vector<std::string> lines;
    } cases[] = {
        {"Saved 'a\nb.png'", 3, {"Saved 'a", "b.png'"}},
        {"Screen not saved: cannot make folder 'Glintra shots' (Access is denied.\r\n)",
         4,
         {"Screen not saved: cannot make folder 'Glintra shots' (Access is", "denied.", ")"}},
        {"a\tb\x7F", 3, {"a", "b"}},
        {"\n\r", 3, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        StatusLinePlan plan;
        PlanStatusLine(measure, CanvasGeometry::For(454, 454), c.text, plan);
        EXPECT_EQ(plan.slot, c.slot);
        EXPECT_EQ(LineTexts(c.text, plan), c.lines);
    }
}

TEST(StatusLine, AnEmptyMessageIsTheStripAlone) {
    test_support::FakeFont font = ViewerLikeFont();
    StatusLinePlan plan;
    plan.lines.push_back({});  // what an earlier message left
    PlanStatusLine(MeasureWith(font), CanvasGeometry::For(240, 240), "", plan);
    EXPECT_TRUE(plan.lines.empty());
    EXPECT_EQ(plan.stripTop, 190 - 36);
    EXPECT_EQ(plan.stripHeight, 36);
}

// Drawn: the strip grows by the lines it holds, every text pixel lies inside
// the room beside the badge, and each line is drawn whole, in the smaller font.
TEST(StatusLine, AWrappedMessageIsDrawnWholeInsideTheWindow) {
    test_support::FakeFont font = ViewerLikeFont();
    Image canvas(240, 240, 24);
    const std::string text =
        "Screen not saved: cannot write in 'Glintra shots' (Permission denied)";
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 240; ++x) canvas.SetPixel(x, y, 0xFFFFFF);
    DrawPass pass(canvas, &font);
    DrawStatusLine(pass, CanvasGeometry::For(240, 240), text, BadgeIcon());

    using Line = std::pair<int, std::string>;
    EXPECT_EQ(font.rendered, (std::vector<Line>{{4, "Screen not saved: cannot write"},
                                                {4, "in 'Glintra shots' (Permission"},
                                                {4, "denied)"}}));
    const Colour strip = ComposeColour(71, 71, 71);  // white under black at alpha 0xB8
    const int top = 190 - (2 + 3 * 14 + 2);
    EXPECT_EQ(WithoutAlpha(canvas.Pixel(120, top - 1)), 0xFFFFFFu);
    EXPECT_EQ(WithoutAlpha(canvas.Pixel(239, top)), strip);
    EXPECT_EQ(WithoutAlpha(canvas.Pixel(239, 189)), strip);
    // The lines' glyph boxes, 6 x 14 a character, from (48, top + 2) down.
    int textPixels = 0;
    for (int y = top; y < 190; ++y) {
        for (int x = 0; x < 240; ++x) {
            const bool white = WithoutAlpha(canvas.Pixel(x, y)) == 0xFFFFFFu;
            if (x >= 48) textPixels += white ? 1 : 0;
            if (x >= 240 - kRightMargin) {
                ASSERT_FALSE(white) << x << "," << y;
            }
        }
    }
    EXPECT_EQ(textPixels, (30 + 30 + 7) * 6 * 14);
    EXPECT_EQ(WithoutAlpha(canvas.Pixel(48, top + 2)), 0xFFFFFFu);
    EXPECT_EQ(WithoutAlpha(canvas.Pixel(48, top + 2 + 28)), 0xFFFFFFu);  // the third line
    EXPECT_EQ(WithoutAlpha(canvas.Pixel(48 + 7 * 6, top + 2 + 28)), strip);
}

}  // namespace
}  // namespace glintra
