// Tests of the shortcut list panel: the short and full forms of its texts,
// how a line picks its form and font and where it lands, the line positions
// of whole panels for several canvas sizes, and the panel drawn in a frame.
#include "viewer/panel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/fake_font.h"
#include "viewer/badge_icon.h"

namespace glintra {
namespace {

using test_support::FakeFont;

MeasureFn MeasureWith(FakeFont& font) {
    return [&font](int slot, std::string_view text) { return font.Measure(slot, text); };
}

TEST(PanelForms, FullAndShortForms) {
    struct Case {
        const char* text;
        const char* full;
        const char* shortForm;
    };
    const Case cases[] = {
        {"[D] |toggle|screen updates", "[D]  toggle screen updates", "[D]  screen updates"},
        {"[Space]  synchronize|window position", "[Space]  synchronize window position",
         "[Space]  synchronize"},
        {"[Ctrl][C]  copy|image|to clipboard", "[Ctrl][C]  copy image to clipboard",
         "[Ctrl][C]  copy to clipboard"},
        {"[R]  refresh update", "[R]  refresh update", "[R]  refresh update"},
        {"key|middle|", "key middle ", "key"},  // an empty third field adds nothing
        {"key||tail", "key  tail", "key tail"},
        {"a|b|c|d", "a b c d", "a c"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PanelFullForm(c.text), c.full) << c.text;
        EXPECT_EQ(PanelShortForm(c.text), c.shortForm) << c.text;
    }
}

struct LineCase {
    const char* name;
    int width;  // canvas width; the room for a line is width - 80
    int slot;
    const char* text;
    int shownSlot;
    std::int64_t x;
    const char* shown;
};

// Characters are 7 pixels wide in slots 0 to 2 and 6 in slot 3.
const LineCase kLineCases[] = {
    {"full_form_fits", 300, 2, "[D] |toggle|screen updates", 2, 59, "[D]  toggle screen updates"},
    {"short_form_in_the_same_slot", 250, 2, "[D] |toggle|screen updates", 2, 58,
     "[D]  screen updates"},
    {"no_short_form_goes_to_the_smaller_slot", 200, 2, "[R]  refresh update", 3, 43,
     "[R]  refresh update"},
    {"short_form_still_too_wide", 250, 2, "[Ctrl][Shift][slider,+,-] |size|scaling", 3, 23,
     "[Ctrl][Shift][slider,+,-]  scaling"},
    {"exactly_the_room_is_too_wide", 262, 2, "[D] |toggle|screen updates", 2, 64,
     "[D]  screen updates"},  // 26 x 7 = 182 = 262 - 80
    {"short_form_exactly_the_room_goes_to_the_smaller_slot", 213, 2, "[D] |toggle|screen updates",
     3, 49, "[D]  screen updates"},  // 19 x 7 = 133 = 213 - 80
    {"one_pixel_under_the_room_fits", 263, 2, "[D] |toggle|screen updates", 2, 40,
     "[D]  toggle screen updates"},
    {"wider_than_the_canvas_is_centred_and_clipped", 91, 2, "[B]  blue filter", 3, -2,
     "[B]  blue filter"},  // (91 - 96) / 2 truncated toward zero
};

TEST(PanelLine, ChoosesItsFormAndFontAndCentresIt) {
    FakeFont font;
    font.charWidth[3] = 6;
    for (const LineCase& c : kLineCases) {
        const CanvasGeometry g = CanvasGeometry::For(c.width, 600);
        const PanelLinePlan plan = PlanPanelLine(MeasureWith(font), g, c.slot, 100, c.text);
        ASSERT_TRUE(plan.shown.has_value()) << c.name;
        EXPECT_EQ(*plan.shown, (PanelText{c.shownSlot, c.x, 100, c.shown})) << c.name;
        EXPECT_EQ(plan.nextY, 126) << c.name;  // the slot asked for sets the advance
    }
}

TEST(PanelLine, LinesNearTheBarAreLeftOutButStillAdvance) {
    FakeFont font;
    const CanvasGeometry g = CanvasGeometry::For(300, 300);  // bar at 250: lines stop at 180
    struct Case {
        int slot;
        std::int64_t y;
        bool shown;
        std::int64_t next;
    };
    for (const Case c :
         {Case{2, 179, true, 205}, Case{2, 180, false, 206}, Case{0, 180, false, 222},
          Case{1, 179, true, 213}, Case{1, 500, false, 534}}) {
        const PanelLinePlan plan = PlanPanelLine(MeasureWith(font), g, c.slot, c.y, "[L]  x");
        EXPECT_EQ(plan.shown.has_value(), c.shown) << c.y;
        EXPECT_EQ(plan.nextY, c.next) << c.y;
    }
}

std::vector<std::int64_t> Ys(const PanelPlan& plan) {
    std::vector<std::int64_t> ys;
    for (const PanelText& line : plan.lines) ys.push_back(line.y);
    return ys;
}

class PanelPlanTest : public ::testing::Test {
  protected:
    PanelPlanTest() {
        settings.SetIntensity(128);
        settings.SetScale(255);
    }
    PanelPlan Plan(int width, int height) {
        return PlanPanel(MeasureWith(font), CanvasGeometry::For(width, height), settings);
    }
    FakeFont font;
    LightSettings settings;
};

TEST_F(PanelPlanTest, TallCanvasHasIconHeadingSubheadingAllGroupsAndSummary) {
    const PanelPlan plan = Plan(500, 1050);
    EXPECT_TRUE(plan.icon);
    EXPECT_EQ(plan.iconX, 216);
    EXPECT_EQ(plan.iconY, 100);
    EXPECT_EQ(Ys(plan), (std::vector<std::int64_t>{200, 250, 292, 318, 344, 370, 396, 435,
                                                   461, 500, 539, 565, 604, 630, 669, 695,
                                                   721, 747, 773, 812, 838, 864, 890, 919}));
    ASSERT_EQ(plan.lines.size(), 24u);
    EXPECT_EQ(plan.lines[0], (PanelText{0, 138, 200, "Glintra Light V1.3 by Quillborne"}));
    EXPECT_EQ(plan.lines[1], (PanelText{1, 204, 250, "Shortcut List"}));
    EXPECT_EQ(plan.lines[2].text, "[A]  toggle automatic screen updates");
    EXPECT_EQ(plan.lines[2].slot, 2);
    EXPECT_EQ(plan.lines[22].text, "[Alt][slider,+,-]  vision severity");
    // (3 x 1000 - 240 + 916) / 4 = 919.
    EXPECT_EQ(plan.lines[23], (PanelText{1, 131, 919, "Filter: 50%, Scale: 100%, Blur: 0%"}));
}

TEST_F(PanelPlanTest, EveryShortcutLineInOrder) {
    const PanelPlan plan = Plan(500, 1050);
    std::vector<std::string> texts;
    for (std::size_t i = 2; i + 1 < plan.lines.size(); ++i) texts.push_back(plan.lines[i].text);
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "[A]  toggle automatic screen updates",
                         "[D]  toggle screen updates",
                         "[M]  set color filter mode",
                         "[slider,+,-]  filter intensity",
                         "[R]  refresh update",
                         "[Space]  synchronize window position",
                         "[Escape]  quit program",
                         "[Ctrl][1-9]  save/load preset",
                         "[Ctrl][Shift][F,G,H]  full/golden/half size",
                         "[Ctrl][Shift][slider,+,-]  size scaling",
                         "[Ctrl][Shift][C,V,B,N]  clearness presets",
                         "[Ctrl][Alt][slider,+,-]  blur images",
                         "[Ctrl][C]  copy image to clipboard",
                         "[Ctrl][S]  save image as PNG",
                         "[Ctrl][Alt][S]  save raw capture as PNG",
                         "[Ctrl][Shift][S]  record captures on/off",
                         "[O]/[Shift][O]  always-on meter, heat map",
                         "[B]  blue filter",
                         "[L]  LED color mode",
                         "[V]  set color vision",
                         "[Alt][slider,+,-]  vision severity",
                     }));
}

TEST_F(PanelPlanTest, SmallCanvasStopsAboveTheBar) {
    const PanelPlan plan = Plan(300, 300);
    EXPECT_FALSE(plan.icon);
    EXPECT_EQ(Ys(plan), (std::vector<std::int64_t>{40, 82, 108, 134, 160}));
    // The heading's 224 pixels do not fit in 220: it loses its middle part.
    EXPECT_EQ(plan.lines[0], (PanelText{0, 87, 40, "Glintra Light V1.3"}));
    EXPECT_EQ(plan.lines[1].text, "[A]  automatic screen updates");
    EXPECT_EQ(plan.lines[2].text, "[D]  toggle screen updates");
}

TEST_F(PanelPlanTest, WideButLowCanvasPutsTheHeadingAtTheTop) {
    const PanelPlan plan = Plan(450, 350);
    EXPECT_FALSE(plan.icon);
    EXPECT_EQ(Ys(plan), (std::vector<std::int64_t>{40, 82, 108, 134, 160, 186, 216}));
}

TEST_F(PanelPlanTest, NarrowTallCanvasDrawsTheSummaryInTheSmallerFont) {
    settings.SetIntensity(254);
    settings.SetScale(0);
    settings.SetBlur(170);
    font.charWidth[2] = 6;  // so that the 33 characters fit in slot 2
    const PanelPlan plan = Plan(300, 900);
    EXPECT_FALSE(plan.icon);
    const std::vector<std::int64_t> ys = Ys(plan);
    EXPECT_EQ(std::vector<std::int64_t>(ys.begin(), ys.begin() + 3),
              (std::vector<std::int64_t>{40, 90, 132}));
    EXPECT_EQ(plan.lines.back().y, 766);  // (2550 - 240 + 756) / 4, truncated
    EXPECT_EQ(plan.lines.back().slot, 2);
    EXPECT_EQ(plan.lines.back().text, "Filter: 99%, Scale: 0%, Blur: 66%");
}

// The gap between groups is 4 up to a height of 400, 7 from 401 to 600 and
// 13 above; the lines stop 70 pixels above the bar (H - 120).
TEST_F(PanelPlanTest, TheGroupGapFollowsTheCanvasHeight) {
    using Ys_ = std::vector<std::int64_t>;
    struct Case {
        int height;
        Ys_ ys;
    };
    const Case cases[] = {
        {400, {40, 82, 108, 134, 160, 186, 216, 242, 272}},
        {401, {40, 82, 108, 134, 160, 186, 219, 245, 278}},
        {600, {40, 82, 108, 134, 160, 186, 219, 245, 278, 311, 337, 370, 396, 429, 455}},
        {601, {40, 82, 108, 134, 160, 186, 225, 251, 290, 329, 355, 394, 420, 459}},
    };
    for (const Case& c : cases) EXPECT_EQ(Ys(Plan(300, c.height)), c.ys) << c.height;
}

// The icon and the heading at PanelTop need W > 400 and H > 400; "Shortcut
// List" needs H > 800; the summary takes slot 2 below a width of 400.
TEST_F(PanelPlanTest, SizeThresholdsOfIconHeadingSubheadingAndSummary) {
    struct Case {
        int width, height;
        bool icon;
        std::int64_t headingY;
        bool subheading;
        int summarySlot;  // 0: no summary
    };
    const Case cases[] = {
        {401, 401, true, 200, false, 0}, {400, 900, false, 40, true, 1},
        {401, 400, false, 40, false, 0}, {500, 800, true, 200, false, 0},
        {500, 801, true, 200, true, 0},  {399, 900, false, 40, true, 2},
    };
    for (const Case& c : cases) {
        const PanelPlan plan = Plan(c.width, c.height);
        const std::string name = std::to_string(c.width) + "x" + std::to_string(c.height);
        EXPECT_EQ(plan.icon, c.icon) << name;
        ASSERT_GE(plan.lines.size(), 2u) << name;
        EXPECT_EQ(plan.lines[0].y, c.headingY) << name;
        EXPECT_EQ(plan.lines[1].text == "Shortcut List", c.subheading) << name;
        const bool summary = plan.lines.back().text.rfind("Filter: ", 0) == 0;
        EXPECT_EQ(summary ? plan.lines.back().slot : 0, c.summarySlot) << name;
    }
}

TEST_F(PanelPlanTest, SummaryNeedsRoomAboveTheBar) {
    // The list ends at 916 on a 500-wide canvas; the summary needs yEnd < H - 130.
    EXPECT_EQ(Plan(500, 1047).lines.size(), 24u);
    EXPECT_EQ(Plan(500, 1046).lines.size(), 23u);
    // Bar at 1008: (3 x 1008 - 240 + 916) / 4 = 925 with nothing to truncate.
    EXPECT_EQ(Plan(500, 1058).lines.back().y, 925);
}

TEST(DrawPanel, SheetFrameIconAndTextsInTheFrame) {
    Image canvas(500, 900, 24);  // a black picture
    FakeFont font;
    LightSettings settings;
    const CanvasGeometry g = CanvasGeometry::For(500, 900);
    DrawPass pass(canvas, &font);
    DrawPanel(pass, g, settings, BadgeIcon());

    EXPECT_EQ(pass.Mode(), DrawMode::AlphaBlend);
    EXPECT_EQ(WithoutAlpha(canvas.Pixel(40, 40)), 0x808080u);
    EXPECT_EQ(WithoutAlpha(canvas.Pixel(459, 819)), 0x808080u);  // (W - 80) x (H - 120)
    EXPECT_EQ(WithoutAlpha(canvas.Pixel(460, 819)), 0u);
    EXPECT_EQ(WithoutAlpha(canvas.Pixel(200, 819)), 0x808080u);  // the bottom edge
    EXPECT_EQ(WithoutAlpha(canvas.Pixel(40, 500)), 0x808080u);   // the left edge
    EXPECT_EQ(WithoutAlpha(canvas.Pixel(459, 500)), 0x808080u);  // the right edge
    for (const auto& [x, y] : {std::pair{200, 820}, std::pair{460, 200}, std::pair{461, 200},
                               std::pair{39, 500}, std::pair{200, 39}}) {
        EXPECT_EQ(WithoutAlpha(canvas.Pixel(x, y)), 0u) << x << "," << y;  // nothing outside
    }
    const Colour sheet = ComposeColour(224, 224, 224);  // white at alpha 0xE0 over black
    EXPECT_EQ(WithoutAlpha(canvas.Pixel(41, 41)), sheet);
    EXPECT_EQ(WithoutAlpha(canvas.Pixel(458, 818)), sheet);
    // The icon at its own size: its rounded corner lets the sheet through.
    EXPECT_EQ(WithoutAlpha(canvas.Pixel(216, 100)), sheet);
    EXPECT_EQ(canvas.Pixel(216 + 34, 100 + 34), BadgeIcon().Pixel(34, 34));
    // Pixel for pixel: the icon's opaque pixels with their top-left at (216,
    // 100), the sheet at its corners and in the ring around it.
    for (int y = 99; y <= 168; ++y) {
        for (int x = 215; x <= 284; ++x) {
            const bool inIcon = x >= 216 && x < 216 + 68 && y >= 100 && y < 100 + 68;
            const Colour icon = inIcon ? BadgeIcon().Pixel(x - 216, y - 100) : 0;
            const Colour expected = inIcon && AlphaOf(icon) == 255 ? WithoutAlpha(icon) : sheet;
            ASSERT_EQ(WithoutAlpha(canvas.Pixel(x, y)), expected) << x << "," << y;
        }
    }
    // The heading in opaque black at (138, 200).
    EXPECT_EQ(WithoutAlpha(canvas.Pixel(138, 200)), 0u);
    EXPECT_EQ(WithoutAlpha(canvas.Pixel(137, 200)), sheet);

    std::vector<std::pair<int, std::string>> expected;
    FakeFont planner;
    for (const PanelText& line : PlanPanel(MeasureWith(planner), g, settings).lines)
        expected.emplace_back(line.slot, line.text);
    EXPECT_EQ(font.rendered, expected);
}

TEST(DrawPanelLine, DrawsTheLineAndReturnsTheNextY) {
    Image canvas(300, 300, 24);
    FakeFont font;
    font.charWidth[0] = 9;  // the pass begins in slot 0; the line must be measured in its own
    const CanvasGeometry g = CanvasGeometry::For(300, 300);
    DrawPass pass(canvas, &font);
    pass.FillBox(0, 0, 300, 300, 0xFFFFFF);
    pass.SetMode(DrawMode::AlphaBlend);
    EXPECT_EQ(DrawPanelLine(pass, g, 1, 60, "[L]  x"), 94);
    EXPECT_EQ(DrawPanelLine(pass, g, 2, 180, "[B]  y"), 206);  // left out
    EXPECT_EQ(font.rendered, (std::vector<std::pair<int, std::string>>{{1, "[L]  x"}}));
    // "[L]  x" is 42 pixels wide, centred: x = 129.
    EXPECT_EQ(WithoutAlpha(canvas.Pixel(128, 60)), 0xFFFFFFu);
    EXPECT_EQ(WithoutAlpha(canvas.Pixel(129, 60)), 0u);
}

}  // namespace
}  // namespace glintra
