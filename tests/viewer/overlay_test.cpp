// Tests of the overlay drawn over a frame: positions, colours and blending of
// the close cross, bar, mode dot, auto-update badge, slash, slider knob and
// status line, read back as pixels of a composed 400 x 300 frame.
#include "viewer/overlay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/fake_font.h"
#include "tests/support/settings_builder.h"
#include "viewer/badge_icon.h"

namespace glintra {
namespace {

using test_support::Settings;

constexpr Colour kWhite = 0xFFFFFF;
constexpr Colour kBlack = 0x000000;

// One channel of the alpha blend: (colour * a + pixel * (255 - a)) / 255.
unsigned BlendChannel(unsigned pixel, unsigned colour, unsigned a) {
    return (colour * a + pixel * (255 - a)) / 255;
}
Colour Grey(unsigned v) {
    return ComposeColour(v, v, v);
}
// A pixel under a colour drawn in the alpha-blend mode.
Colour Blend(Colour pixel, Colour colour) {
    const unsigned a = AlphaOf(colour);
    return ComposeColour(BlendChannel(RedOf(pixel), RedOf(colour), a),
                         BlendChannel(GreenOf(pixel), GreenOf(colour), a),
                         BlendChannel(BlueOf(pixel), BlueOf(colour), a));
}
constexpr Colour kBadgeHalo = 0x60FFFFFF;
constexpr Colour kBadgeLetter = 0xD0000000;

// A line at 45 degrees from (x1, y1) to (x2, y2), both ends included.
struct Diagonal {
    int x1, y1, x2, y2;
    bool Covers(int x, int y) const {
        const int sx = x2 > x1 ? 1 : -1;
        const int sy = y2 > y1 ? 1 : -1;
        const int t = (x - x1) * sx;
        return t >= 0 && t <= (x2 - x1) * sx && y == y1 + t * sy;
    }
};
bool AnyCovers(const std::vector<Diagonal>& lines, int x, int y) {
    for (const Diagonal& d : lines) {
        if (d.Covers(x, y)) return true;
    }
    return false;
}

class OverlayTest : public ::testing::Test {
  protected:
    OverlayTest() : canvas(400, 300, 24) {
        settings.SetIntensity(128);
        loop.redrawRequest = Redraw::None;
    }

    // Paints a picture of one colour (white unless asked) and draws the overlay over it.
    void Draw(Colour picture = kWhite) {
        for (int y = 0; y < canvas.Height(); ++y) {
            for (int x = 0; x < canvas.Width(); ++x) canvas.SetPixel(x, y, picture);
        }
        DrawPass pass(canvas, &font);
        DrawOverlay(pass, geometry, loop, settings, BadgeIcon());
    }

    Colour At(int x, int y) const { return WithoutAlpha(canvas.Pixel(x, y)); }

    const CanvasGeometry geometry = CanvasGeometry::For(400, 300);  // bar at 250, track 75..384
    Image canvas;
    test_support::FakeFont font;
    LoopState loop;
    LightSettings settings;
};

TEST_F(OverlayTest, CloseCrossColoursFollowTheHover) {
    struct Case {
        std::int64_t hover;
        Colour stroke, centre;
    };
    for (const Case c : {Case{0, 0x0000FF, kBlack}, Case{1, 0x40A0D0, 0x0000FF}}) {
        loop.closeHover = c.hover;
        Draw();
        EXPECT_EQ(At(344, 14), c.stroke);  // the thick stroke's top-left corner
        EXPECT_EQ(At(386, 56), c.stroke);  // its bottom-right corner, W - 14
        EXPECT_EQ(At(344, 56), c.stroke);  // the other diagonal
        EXPECT_EQ(At(386, 14), c.stroke);
        EXPECT_EQ(At(365, 35), c.centre);  // where the centre lines cross
        EXPECT_EQ(At(345, 15), c.centre);
        EXPECT_EQ(At(343, 14), kWhite);
        EXPECT_EQ(At(387, 56), kWhite);
    }
}

// Every pixel of the corner, against the lines as the cross is made of them:
// for each x0 of W - 56 .. W - 54 and y0 of 14 .. 16 the two diagonals of a
// 40-pixel square, then the two centre lines (W - 55, 15)-(W - 15, 55) and
// (W - 55, 55)-(W - 15, 15) over them.
TEST_F(OverlayTest, CloseCrossIsExactlyItsStrokeAndCentreLines) {
    const int w = 400;
    std::vector<Diagonal> stroke;
    for (int x0 = w - 56; x0 <= w - 54; ++x0) {
        for (int y0 = 14; y0 <= 16; ++y0) {
            stroke.push_back({x0, y0, x0 + 40, y0 + 40});
            stroke.push_back({x0, y0 + 40, x0 + 40, y0});
        }
    }
    const std::vector<Diagonal> centre = {{w - 55, 15, w - 15, 55}, {w - 55, 55, w - 15, 15}};
    struct Case {
        std::int64_t hover;
        Colour stroke, centre;
    };
    for (const Case c : {Case{0, 0x0000FF, kBlack}, Case{1, 0x40A0D0, 0x0000FF}}) {
        loop.closeHover = c.hover;
        Draw();
        for (int y = 0; y < 70; ++y) {
            for (int x = w - 70; x < w; ++x) {
                const Colour expected = AnyCovers(centre, x, y)   ? c.centre
                                        : AnyCovers(stroke, x, y) ? c.stroke
                                                                  : kWhite;
                ASSERT_EQ(At(x, y), expected) << "hover " << c.hover << " at " << x << "," << y;
            }
        }
    }
}

TEST_F(OverlayTest, BarIsWhiteUnderABlackSeparator) {
    const Colour picture = 0x336699;
    Draw(picture);
    for (int x : {0, 200, 399}) {
        EXPECT_EQ(At(x, 249), kBlack) << x;
        EXPECT_EQ(At(x, 248), picture) << x;
    }
    EXPECT_EQ(At(60, 250), kWhite);
    EXPECT_EQ(At(395, 299), kWhite);
    for (int y : {250, 299}) {  // the box spans the whole width and all 50 rows
        EXPECT_EQ(At(0, y), kWhite) << y;
        EXPECT_EQ(At(399, y), kWhite) << y;
    }
}

TEST_F(OverlayTest, ModeDotShowsTheLightingPresetEvenWithFiltersOff) {
    const Colour colours[] = {0x00FFFF, 0x619EFF, 0xD0D0D0, 0xCCBA8E};
    for (std::int64_t mode = 0; mode < 4; ++mode) {
        settings.SetLight(Lighting(mode));
        Draw();
        EXPECT_EQ(At(30, 275), colours[mode]) << mode;
        EXPECT_EQ(At(42, 275), colours[mode]) << mode;  // radius 12
        EXPECT_EQ(At(43, 275), kWhite) << mode;         // a white ring between dot and rim
        EXPECT_EQ(At(44, 275), 0x606060u) << mode;      // the rim, radius 14
        EXPECT_EQ(At(30, 261), 0x606060u) << mode;
    }
    settings.SetFiltersOff(true);
    settings.SetLight(Lighting::Dawn);
    Draw();
    EXPECT_EQ(At(42, 275), 0x619EFFu);
}

// With a font that covers only a text's top-left pixel, each "A" drawn marks
// one pixel: a 3 x 3 halo of white at alpha 0x60 and the letter itself,
// black at alpha 0xD0, in the middle.
struct BadgeCase {
    int charWidth, height;
    int x, y;  // where the letter lands
};
const BadgeCase kBadgeCases[] = {
    {7, 12, 26, 268},   // 30 - 3.5 = 26.5 and 275 - 6.84 = 268.16: halves go to the even 26
    {5, 12, 28, 268},   // 27.5 goes to the even 28
    {8, 50, 26, 246},   // 275 - 28.5 = 246.5 goes to 246
    {6, 20, 27, 264},   // 275 - 11.4 = 263.6 goes to 264
    {8, 150, 26, 190},  // 275 - 85.5 = 189.5 goes to the even 190, up
};

TEST_F(OverlayTest, AutoUpdateBadgeIsCentredOnTheDotWithAHalo) {
    font.onlyCornerCovered = true;
    for (const BadgeCase& c : kBadgeCases) {
        font.charWidth[1] = c.charWidth;
        font.height[1] = c.height;
        settings.SetAutoUpdate(false);
        Draw();
        const Image before = canvas;
        settings.SetAutoUpdate(true);
        Draw();
        for (int dx = -2; dx <= 2; ++dx) {
            for (int dy = -2; dy <= 2; ++dy) {
                const int x = c.x + dx;
                const int y = c.y + dy;
                const bool inHalo = dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1;
                Colour expected = WithoutAlpha(before.Pixel(x, y));
                if (inHalo) expected = Blend(expected, kBadgeHalo);
                if (dx == 0 && dy == 0) expected = Blend(expected, kBadgeLetter);
                EXPECT_EQ(At(x, y), expected)
                    << c.charWidth << "x" << c.height << " at " << dx << "," << dy;
            }
        }
    }
    EXPECT_EQ(font.rendered.front(), (std::pair<int, std::string>{1, "A"}));
}

// On a canvas 30 rows high the letter's top lies above the canvas, and the
// rounding of a negative y still goes to the nearest integer: with a letter
// 11 rows high, 5 - 6.27 = -1.27 gives -1, so the halo's last row is 10.
TEST(OverlayBadgeOnALowCanvas, ANegativeYRoundsToTheNearestRow) {
    test_support::FakeFont font;
    font.height[1] = 11;
    LightSettings settings;
    LoopState loop;
    Image plain(100, 30, 24);
    {
        DrawPass pass(plain, &font);
        DrawOverlay(pass, CanvasGeometry::For(100, 30), loop, settings, BadgeIcon());
    }
    settings.SetAutoUpdate(true);
    Image canvas(100, 30, 24);
    DrawPass pass(canvas, &font);
    DrawOverlay(pass, CanvasGeometry::For(100, 30), loop, settings, BadgeIcon());
    // The letter is 7 wide at x 26 (26.5 to even): its halo covers columns 25 to 33.
    for (int x = 25; x <= 33; ++x) EXPECT_NE(canvas.Pixel(x, 10), plain.Pixel(x, 10)) << x;
    for (int x = 20; x <= 40; ++x) EXPECT_EQ(canvas.Pixel(x, 11), plain.Pixel(x, 11)) << x;
}

TEST_F(OverlayTest, NoBadgeWithoutAutoUpdate) {
    Draw();
    EXPECT_TRUE(font.rendered.empty());
    EXPECT_EQ(At(28, 270), 0x00FFFFu);
}

// The recording mark sits between the mode dot and the slider, in the bar's
// upper half, only while a recording runs: a red dot while auto update
// feeds it, two red bars while auto update is off and the recording is
// paused. The knob at 0 and the mode dot's rim keep their pixels.
TEST_F(OverlayTest, ARecordingShowsARedDotOrPauseBarsBetweenTheModeDotAndTheSlider) {
    const struct {
        const char* what;
        bool autoUpdate;
        std::vector<std::pair<int, int>> red, white;  // points of the mark's square
    } cases[] = {
        {"running", 1, {{60, 264}, {56, 264}, {60, 259}, {64, 264}}, {{55, 259}, {65, 269}}},
        {"paused",
         0,
         {{55, 259}, {58, 269}, {62, 259}, {65, 269}},
         {{59, 264}, {61, 259}, {60, 270}}},
    };
    settings.SetIntensity(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        settings.SetAutoUpdate(c.autoUpdate);
        loop.recording = false;
        Draw();
        const Image without = canvas;
        loop.recording = true;
        Draw();
        for (const auto& [x, y] : c.red) EXPECT_EQ(At(x, y), 0x0000FFu) << x << "," << y;
        for (const auto& [x, y] : c.white) EXPECT_EQ(At(x, y), kWhite) << x << "," << y;
        EXPECT_EQ(At(60, 275), kWhite);  // the lower half stays free
        for (int y = 250; y < 300; ++y) {
            for (int x = 0; x < 400; ++x) {
                const bool inMark = x >= 54 && x <= 66 && y >= 258 && y <= 270;
                if (!inMark) {
                    ASSERT_EQ(At(x, y), WithoutAlpha(without.Pixel(x, y))) << x << "," << y;
                }
            }
        }
    }
}

// Alt alone gives the severity its own purple knob, at severity * 255 / 100.
TEST_F(OverlayTest, TheSeverityKnobIsPurpleAtItsShareOfTheTrack) {
    settings.SetIntensity(255);
    loop.sliderTarget = SliderTarget::Severity;
    const std::pair<int, int> cases[] = {{0, 74}, {50, 75 + 300 * 127 / 256 - 1}, {100, 372}};
    for (const auto& [severity, lightX] : cases) {
        loop.vision = {VisionKind::Protan, severity};
        Draw();
        EXPECT_EQ(At(lightX, 259), 0xE88AC8u) << severity;       // light edge
        EXPECT_EQ(At(lightX + 1, 270), 0xC850A0u) << severity;   // face
        EXPECT_EQ(At(lightX + 11, 270), 0x8C286Eu) << severity;  // dark edge
    }
}

// A chosen colour vision puts its initial in the lower half between the mode
// dot and the slider, centred on x 60, in opaque black; none puts nothing.
TEST_F(OverlayTest, AChosenVisionShowsItsInitialBesideTheModeDot) {
    const std::pair<VisionKind, const char*> cases[] = {{VisionKind::Protan, "P"},
                                                        {VisionKind::Deutan, "D"},
                                                        {VisionKind::Tritan, "T"},
                                                        {VisionKind::Mono, "M"}};
    for (const auto& [kind, letter] : cases) {
        font.rendered.clear();
        loop.vision = {kind, 64};
        Draw();
        ASSERT_EQ(font.rendered.size(), 1u) << letter;
        EXPECT_EQ(font.rendered[0], std::make_pair(3, std::string(letter)));
        const int w = font.charWidth[3];
        EXPECT_EQ(At(60 - w / 2, 277), 0x000000u) << letter;  // its top-left glyph pixel
        EXPECT_EQ(At(60 - w / 2 - 1, 277), kWhite) << letter;
    }
    font.rendered.clear();
    loop.vision = {VisionKind::None, 64};
    Draw();
    EXPECT_TRUE(font.rendered.empty());
}

TEST_F(OverlayTest, FiltersOffSlashCrossesTheDotAndTheBadge) {
    struct Case {
        bool autoUpdate, filtersOff;
        bool black;
    };
    for (const Case c : {Case{true, true, true}, Case{false, true, true}, Case{true, false, false},
                         Case{false, false, false}}) {
        settings.SetAutoUpdate(c.autoUpdate);
        settings.SetFiltersOff(c.filtersOff);
        Draw();
        // (30, 275) lies under the full-covered "A" and on the stroke's middle line.
        EXPECT_EQ(At(30, 275) == kBlack, c.black) << c.autoUpdate << c.filtersOff;
        if (c.filtersOff == 1) {
            EXPECT_EQ(At(15, 290), kBlack);  // lower-left end of the middle line
            EXPECT_EQ(At(45, 260), kBlack);  // upper-right end
            EXPECT_EQ(At(14, 289), kBlack);  // the stroke is three lines wide
            EXPECT_EQ(At(46, 261), kBlack);
        }
    }
}

// The slash is six lines: for each d of -1, 0 and 1, (15 + d, BarTop + 40 + d)
// to (45 + d, BarTop + 10 + d) and (16 + d, BarTop + 40 + d) to (45 + d,
// BarTop + 11 + d). Every pixel they cover turns black; every other pixel of
// the bar's left end is what it was without the slash.
TEST_F(OverlayTest, FiltersOffSlashIsExactlyItsSixLines) {
    const int barTop = 250;
    std::vector<Diagonal> slash;
    for (int d = -1; d <= 1; ++d) {
        slash.push_back({15 + d, barTop + 40 + d, 45 + d, barTop + 10 + d});
        slash.push_back({16 + d, barTop + 40 + d, 45 + d, barTop + 11 + d});
    }
    Draw();
    const Image before = canvas;
    settings.SetFiltersOff(true);
    Draw();
    for (int y = barTop; y < 300; ++y) {
        for (int x = 0; x < 60; ++x) {
            const Colour expected =
                AnyCovers(slash, x, y) ? kBlack : WithoutAlpha(before.Pixel(x, y));
            ASSERT_EQ(At(x, y), expected) << x << "," << y;
        }
    }
}

struct KnobCase {
    SliderTarget target;
    int setting;  // the value the knob must show
    Colour light, dark, face;
};
const KnobCase kKnobCases[] = {
    {SliderTarget::Intensity, kIntensity, 0x658AE9, 0x2C4EA5, 0x426BD3},
    {SliderTarget::Scale, kScale, 0xE7A04E, 0xAE640A, 0xC48138},
    {SliderTarget::Blur, kBlur, 0xA4E34E, 0x6BA70A, 0x81C438},
};

TEST_F(OverlayTest, KnobSitsAtTheTargetedValueInTheTargetsColours) {
    for (const KnobCase& c : kKnobCases) {
        // Every other setting is non-zero, so that the knob shows which one it reads.
        settings = Settings()
                       .Light(Lighting::Cloudy)
                       .FiltersOff()
                       .AutoUpdate()
                       .Intensity(255)
                       .Scale(128)
                       .Blur(200)
                       .Amoled()
                       .BlueFilter(5);
        settings[c.setting] = 0;
        loop.sliderTarget = c.target;
        Draw();
        EXPECT_EQ(At(74, 259), c.light) << int(c.target);  // the light edge at x 74 for 0
        EXPECT_EQ(At(74, 288), c.light) << int(c.target);
        EXPECT_EQ(At(85, 259), c.light) << int(c.target);
        EXPECT_EQ(At(85, 270), c.dark) << int(c.target);  // right edge
        EXPECT_EQ(At(85, 260), c.dark) << int(c.target);  // from the face's top row
        EXPECT_EQ(At(80, 288), c.dark) << int(c.target);  // bottom edge
        EXPECT_EQ(At(74, 289), kWhite) << int(c.target);  // nothing below the knob
        EXPECT_EQ(At(80, 289), kWhite) << int(c.target);
        EXPECT_EQ(At(86, 289), kWhite) << int(c.target);
        EXPECT_EQ(At(75, 260), c.face) << int(c.target);
        EXPECT_EQ(At(84, 287), c.face) << int(c.target);
        EXPECT_EQ(At(86, 270), 0xD0D0D0u) << int(c.target);  // the groove beside the knob
    }
}

TEST_F(OverlayTest, KnobAtTheTopValueAndTheTrackEnds) {
    settings.SetIntensity(255);
    Draw();
    EXPECT_EQ(At(373, 270), 0x426BD3u);  // 75 + 300 * 255 / 256 = 373
    EXPECT_EQ(At(372, 270), 0x658AE9u);
    EXPECT_EQ(At(383, 270), 0x2C4EA5u);
    // The track: a grey edge along its top and left, the groove below and right of it.
    EXPECT_EQ(At(74, 269), 0x808080u);
    EXPECT_EQ(At(74, 276), 0x808080u);
    EXPECT_EQ(At(74, 277), kWhite);
    EXPECT_EQ(At(73, 269), kWhite);
    EXPECT_EQ(At(200, 269), 0x808080u);
    EXPECT_EQ(At(200, 270), 0xD0D0D0u);
    EXPECT_EQ(At(200, 277), 0xD0D0D0u);
    EXPECT_EQ(At(200, 278), kWhite);  // the groove is 8 rows high
    EXPECT_EQ(At(384, 277), 0xD0D0D0u);
    EXPECT_EQ(At(384, 269), kWhite);
    EXPECT_EQ(At(385, 270), kWhite);
}

TEST_F(OverlayTest, StatusLineIsATranslucentStripWithIconAndText) {
    loop.statusCountdown = 6;
    loop.statusText = "Hi";
    Draw();
    const Colour strip = Grey(71);  // white under black at alpha 0xB8
    EXPECT_EQ(At(200, 214), strip);
    EXPECT_EQ(At(399, 240), strip);
    EXPECT_EQ(At(200, 213), kWhite);
    EXPECT_EQ(At(200, 249), kBlack);  // the bar's separator under the strip
    // "Hi" is 14 x 12 at (48, 216), opaque white, in font slot 3.
    EXPECT_EQ(At(48, 216), kWhite);
    EXPECT_EQ(At(61, 227), kWhite);
    EXPECT_EQ(At(47, 216), strip);
    EXPECT_EQ(At(62, 216), strip);
    EXPECT_EQ(At(48, 228), strip);
    EXPECT_EQ(font.rendered.back(), (std::pair<int, std::string>{3, "Hi"}));
    // The badge, reduced to 28 x 28 at (10, 218), shows the penguin.
    int differs = 0;
    for (int y = 218; y < 246; ++y) {
        for (int x = 10; x < 38; ++x) differs += At(x, y) != strip ? 1 : 0;
    }
    EXPECT_GT(differs, 28 * 28 / 2);
    EXPECT_EQ(At(9, 230), strip);
    EXPECT_EQ(At(38, 230), strip);
}

TEST_F(OverlayTest, StatusIconIsTheBadgeReducedTo28PixelsEveryFrame) {
    loop.statusCountdown = 6;
    // What a plain reduction of each picture gives over the strip.
    auto expectedIcon = [&](const Image& badge) {
        Draw();
        Image reference = canvas;
        DrawPass pass(reference);
        pass.SetMode(DrawMode::AlphaBlend);
        pass.FillBox(0, 214, 400, 36, 0xB8000000);
        Resizer resizer;
        Image scaled;
        pass.DrawImageScaled(badge, 10, 218, 28, 28, resizer, scaled);
        return reference;
    };
    Image red(68, 68, 32);
    for (int y = 0; y < 68; ++y) {
        for (int x = 0; x < 68; ++x) red.SetPixel(x, y, ComposeColour(255, 0, 0, 255));
    }
    for (const Image* badge : {&BadgeIcon(), static_cast<const Image*>(&red), &BadgeIcon()}) {
        const Image reference = expectedIcon(*badge);
        DrawPass pass(canvas, &font);
        DrawOverlay(pass, geometry, loop, settings, *badge);
        for (int y = 214; y < 250; ++y) {
            for (int x = 0; x < 48; ++x) ASSERT_EQ(At(x, y), reference.Pixel(x, y) & 0xFFFFFFu);
        }
    }
}

TEST_F(OverlayTest, StatusLineWithEmptyTextShowsStripAndIconOnly) {
    loop.statusCountdown = 3;
    Draw();
    EXPECT_EQ(At(48, 216), Grey(71));
    EXPECT_TRUE(font.rendered.empty());
}

TEST_F(OverlayTest, NoStatusLineOnceTheCountIsOver) {
    loop.statusCountdown = 0;
    loop.statusText = "Display refreshed";
    Draw();
    EXPECT_EQ(At(200, 220), kWhite);
    EXPECT_EQ(At(48, 216), kWhite);
    EXPECT_TRUE(font.rendered.empty());
}

TEST_F(OverlayTest, PanelIsDrawnLastAndOnlyWhileVisible) {
    Draw();
    EXPECT_EQ(At(40, 40), kWhite);
    loop.panelVisible = true;
    loop.closeHover = true;
    Draw();
    EXPECT_EQ(At(40, 40), 0x808080u);  // the panel's frame
    // The sheet covers the cross: amber blended with white at alpha 0xE0.
    EXPECT_EQ(At(344, 56),
              ComposeColour(BlendChannel(0xD0, 255, 0xE0), BlendChannel(0xA0, 255, 0xE0),
                            BlendChannel(0x40, 255, 0xE0)));
    EXPECT_EQ(font.rendered.front().second.substr(0, 13), "Glintra Light");
}

// Canvases smaller than the bar or the cross: every item is clipped, the
// track has no length, and nothing is written outside the canvas.
TEST(OverlayOnTinyCanvas, EveryItemStaysInside) {
    test_support::FakeFont font;
    LightSettings settings;
    settings.SetAutoUpdate(true);
    settings.SetFiltersOff(true);
    settings.SetIntensity(255);
    LoopState loop;
    loop.statusCountdown = 6;
    loop.statusText = "Size set to 100%";
    loop.panelVisible = true;
    for (const auto& [width, height] :
         {std::pair{1, 1}, std::pair{60, 40}, std::pair{90, 120}, std::pair{100, 49}}) {
        Image canvas(width, height, 24);
        const std::size_t bytes = canvas.SizeBytes();
        DrawPass pass(canvas, &font);
        DrawOverlay(pass, CanvasGeometry::For(width, height), loop, settings, BadgeIcon());
        EXPECT_EQ(canvas.Width(), width);
        EXPECT_EQ(canvas.SizeBytes(), bytes);
    }
}

}  // namespace
}  // namespace glintra
