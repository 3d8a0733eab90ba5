// Frame composition: shown sizes and positions, background, work image depth,
// mapping and blur order.
#include "display/frame.h"

#include <gtest/gtest.h>

#include <string>

#include "display/pixel_map.h"
#include "tests/support/settings_builder.h"
#include "tests/support/test_images.h"

namespace glintra {
namespace {

using test_support::Settings;

FrameTables TablesFor(const DisplaySimulation& sim, const LightSettings& s) {
    FrameTables t;
    BuildFramePalette(sim.colours, s.Light(), s.Intensity(), s.BlueFilter(), t);
    BuildLevelLut(s.BlueFilter(), t);
    return t;
}

TEST(ShownSize, FollowsTheScaleRule) {
    struct Case {
        std::int64_t scale;
        int w, h;
        ShownSize expected;
    };
    const Case cases[] = {
        {0, 240, 240, {36, 36}},                                   // 15 %
        {254, 240, 240, {239, 239}}, {255, 240, 180, {240, 180}},  // full size
        {0, 60, 60, {10, 10}},                                     // 2700 is not above 2999
        {5, 60, 61, {10, 10}},        // 3000 and 3050: just above, 10 by the rule too
        {0, 67, 400, {10, 60}},       // 3015 / 300 = 10
        {105, 400, 300, {200, 150}},  // 50 %
        {180, 280, 400, {210, 300}},  // 75 %
        {0, 40, 60, {10, 10}},       {0, 5, 5, {10, 10}},  // a canvas smaller than the minimum side
        {255, 5, 5, {5, 5}},  // full size is the canvas size, however small
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShownSizeFor(c.scale, c.w, c.h), c.expected)
            << "scale " << c.scale << " on " << c.w << "x" << c.h;
    }
}

class RenderFrameTest : public ::testing::Test {
  protected:
    void Render(const Image& capture, const LightSettings& settings, int canvasW, int canvasH,
                Vision vision = {}) {
        if (sim.blur.width != capture.Width() || sim.blur.height != capture.Height())
            sim.Prepare(capture.Width(), capture.Height());
        canvas.Reset(canvasW, canvasH, 32);
        DrawPass pass(canvas);
        RenderFrame(sim, capture, settings, work, pass, vision);
        modeAfter = pass.Mode();
    }

    DisplaySimulation sim;
    Image work;
    Image canvas;
    DrawMode modeAfter = DrawMode::AlphaBlend;
};

TEST_F(RenderFrameTest, ReducedPictureIsCentredOnTheMipWhiteOfTheFrame) {
    struct Case {
        int size;
        std::int64_t scale;
        int shown, at;
    };
    const Case cases[] = {{240, 0, 36, 102}, {60, 0, 10, 25}, {240, 254, 239, 0}, {41, 0, 10, 15}};
    for (const Case& c : cases) {
        const LightSettings s =
            Settings().Light(Lighting::Cloudy).Intensity(200).Scale(c.scale).BlueFilter(1);
        Render(Filled(c.size, c.size, 24, 0x000000), s, c.size, c.size);
        const FrameTables t = TablesFor(sim, s);
        const Colour background = t.framePalette[63];
        const Colour picture = t.framePalette[0];
        ASSERT_NE(background, picture);
        const int first = c.at, last = c.at + c.shown - 1;
        const std::string where = std::to_string(c.size) + " at scale " + std::to_string(c.scale);
        EXPECT_EQ(WithoutAlpha(canvas.Pixel(first, first)), picture) << where;
        EXPECT_EQ(WithoutAlpha(canvas.Pixel(last, last)), picture) << where;
        EXPECT_EQ(WithoutAlpha(canvas.Pixel(last, first)), picture) << where;
        EXPECT_EQ(WithoutAlpha(canvas.Pixel(c.size - 1, c.size - 1)), background) << where;
        if (first > 0) {
            EXPECT_EQ(WithoutAlpha(canvas.Pixel(first - 1, first)), background) << where;
            EXPECT_EQ(WithoutAlpha(canvas.Pixel(first, first - 1)), background) << where;
            EXPECT_EQ(WithoutAlpha(canvas.Pixel(last + 1, last)), background) << where;
            EXPECT_EQ(WithoutAlpha(canvas.Pixel(last, last + 1)), background) << where;
        }
        EXPECT_EQ(modeAfter, DrawMode::Default);
        EXPECT_EQ(AlphaOf(canvas.Pixel(first, first)), 0u);  // the canvas alpha is left alone
    }
}

TEST_F(RenderFrameTest, FirstStartShowsABlackPictureSmallOnTheLightOfMipWhite) {
    // The start values (bright sun, intensity 128, scale 0) on a 240 x 240
    // canvas: black shows as 0x030109, 36 x 36 at (102, 102), on 0xDBDDEB.
    Render(Filled(240, 240, 24, 0x000000), Settings().Intensity(128), 240, 240);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 240; ++x) {
            const bool inside = x >= 102 && x < 138 && y >= 102 && y < 138;
            ASSERT_EQ(canvas.Pixel(x, y), inside ? 0x030109u : 0xDBDDEBu) << x << "," << y;
        }
}

TEST_F(RenderFrameTest, FullScaleCopiesTheFilteredPictureOverTheWholeCanvas) {
    const Image capture = BandedScreenshot(30, 20);
    const LightSettings s = Settings().Intensity(128).FullSize().Amoled();
    Render(capture, s, 30, 20);
    const FrameTables t = TablesFor(sim, s);
    ASSERT_EQ(work.BitsPerPixel(), 24);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) {
            const Colour expected = t.levelLut[LevelIndex(capture.Pixel(x, y))];
            ASSERT_EQ(WithoutAlpha(work.Pixel(x, y)), expected) << x << "," << y;
            ASSERT_EQ(canvas.Pixel(x, y), expected) << x << "," << y;  // alpha 0 kept
        }
}

TEST_F(RenderFrameTest, MappedPixelsEqualTheTablesOfTheSettings) {
    const Image capture = BandedScreenshot(16, 8);
    for (std::int64_t displayMode : {0, 1}) {
        for (std::int64_t filterMode = 0; filterMode < 4; ++filterMode) {
            const LightSettings s = Settings()
                                        .Light(Lighting(filterMode))
                                        .Intensity(255 - 60 * filterMode)
                                        .FullSize()
                                        .Display(DisplayKind(displayMode))
                                        .BlueFilter(filterMode + 1);
            Render(capture, s, 16, 8);
            const FrameTables t = TablesFor(sim, s);
            EXPECT_EQ(sim.frame.framePalette, t.framePalette);
            EXPECT_EQ(sim.frame.levelLut, t.levelLut);  // rebuilt in MIP frames too
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 16; ++x) {
                    const Colour c = capture.Pixel(x, y);
                    const Colour expected =
                        displayMode == 0 ? t.framePalette[MipIndex(c)] : t.levelLut[LevelIndex(c)];
                    ASSERT_EQ(WithoutAlpha(work.Pixel(x, y)), expected)
                        << "mode " << displayMode << " light " << filterMode;
                }
        }
    }
}

TEST_F(RenderFrameTest, FiltersOffShowsTheCaptureUnchangedOnWhite) {
    const Image capture = Filled(40, 40, 24, 0x123456);
    Render(capture,
           Settings()
               .Light(Lighting::Icy)
               .FiltersOff()
               .Intensity(255)
               .Scale(105)
               .Amoled()
               .BlueFilter(5),
           40, 40);
    EXPECT_EQ(work, capture);
    EXPECT_EQ(WithoutAlpha(canvas.Pixel(0, 0)), 0xFFFFFFu);
    EXPECT_EQ(WithoutAlpha(canvas.Pixel(9, 9)), 0xFFFFFFu);
    EXPECT_EQ(WithoutAlpha(canvas.Pixel(10, 10)), 0x123456u);  // 20 x 20 at (10, 10)
    EXPECT_EQ(WithoutAlpha(canvas.Pixel(29, 29)), 0x123456u);
    EXPECT_EQ(WithoutAlpha(canvas.Pixel(30, 30)), 0xFFFFFFu);
}

TEST_F(RenderFrameTest, APictureShownAtItsOwnSizeIsStillFiltered) {
    // A 10 x 10 canvas shows its picture 10 x 10 at every scale below 255, and
    // the cubic filter runs at that factor of 1 too, with the weights 1/18,
    // 16/18, 1/18 (16/17, 1/17 at the ends). Grey 128 with a white column 4
    // and a black row 6, worked by hand: the row pass turns the column into
    // 135, 241, 135; the column pass turns row 6 into a ninth of its
    // neighbours and rows 5 and 7 into 17/18 of themselves (127.5 rounds up).
    Image capture(10, 10, 24);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            const unsigned v = y == 6 ? 0 : x == 4 ? 255 : 128;
            capture.SetPixel(x, y, ComposeColour(v, v, v));
        }
    const unsigned plain[] = {128, 128, 128, 135, 241, 135, 128, 128, 128, 128};
    const unsigned nextToRow6[] = {121, 121, 121, 128, 228, 128, 121, 121, 121, 121};
    const unsigned row6[] = {14, 14, 14, 15, 27, 15, 14, 14, 14, 14};
    for (std::int64_t scale : {0, 254}) {
        Render(capture, Settings().FiltersOff().Intensity(128).Scale(scale), 10, 10);
        for (int y = 0; y < 10; ++y) {
            const unsigned* expected = y == 6 ? row6 : (y == 5 || y == 7) ? nextToRow6 : plain;
            for (int x = 0; x < 10; ++x) {
                const unsigned v = expected[x];
                EXPECT_EQ(WithoutAlpha(canvas.Pixel(x, y)), ComposeColour(v, v, v))
                    << x << "," << y << " scale " << scale;
            }
        }
    }
}

TEST_F(RenderFrameTest, FiltersOffWithBlurStillWidensButNeverBlurs) {
    const Image capture = BandedScreenshot(24, 24);  // a hard edge down the middle
    Render(capture, Settings().FiltersOff().Intensity(128).FullSize().Blur(170), 24, 24);
    ASSERT_EQ(work.BitsPerPixel(), 32);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            ASSERT_EQ(work.Pixel(x, y), capture.Pixel(x, y)) << x << "," << y;  // alpha 255
}

TEST_F(RenderFrameTest, BlurRunsOnTheMappedPicture) {
    const Image capture = BandedScreenshot(32, 24);
    const LightSettings s =
        Settings().Light(Lighting::Dawn).Intensity(128).FullSize().Blur(85).BlueFilter(2);
    Render(capture, s, 32, 24);
    ASSERT_EQ(work.BitsPerPixel(), 32);

    // Map first, then blur: the blurred picture holds colours that are not in
    // the palette, and the border has faded towards white.
    Image expected(32, 24, 32);
    DrawPass widen(expected);
    widen.SetMode(DrawMode::AllChannels);
    widen.DrawImage(capture, 0, 0);
    ApplyColourFilter(expected, TablesFor(sim, s), DisplayKind::Mip);
    BlurBuffers buffers;
    buffers.Allocate(32, 24);
    VisibilityBlur(expected, 85, buffers);
    EXPECT_EQ(work, expected);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x) ASSERT_EQ(AlphaOf(work.Pixel(x, y)), 255u);
}

TEST_F(RenderFrameTest, WorkStorageIsReusedFromFrameToFrame) {
    const Image capture = BandedScreenshot(50, 40);
    for (std::int64_t blur : {0, 170}) {
        const LightSettings s = Settings().Intensity(128).Scale(180).Blur(blur);
        Render(capture, s, 50, 40);
        const std::uint8_t* storage = work.Data();
        Render(capture, s, 50, 40);
        EXPECT_EQ(work.Data(), storage) << "blur " << blur;
    }
}

TEST_F(RenderFrameTest, BlurBuffersFollowACaptureOfAnotherSize) {
    sim.Prepare(20, 20);
    const Image capture = Filled(30, 10, 24, 0x000000);
    canvas.Reset(30, 10, 24);
    DrawPass pass(canvas);
    RenderFrame(sim, capture, Settings().FullSize().Blur(255), work, pass);
    // Blurred black fades to grey at the border instead of staying black.
    EXPECT_GT(RedOf(work.Pixel(0, 0)), 100u);
}

TEST_F(RenderFrameTest, NoCaptureShowsTheBackgroundAlone) {
    sim.Prepare(0, 0);
    canvas.Reset(12, 12, 24);
    canvas.SetPixel(5, 5, 0x000000);
    DrawPass pass(canvas);
    RenderFrame(sim, Image(), Settings().FiltersOff().FullSize(), work, pass);
    EXPECT_TRUE(work.Empty());
    EXPECT_EQ(WithoutAlpha(canvas.Pixel(5, 5)), 0xFFFFFFu);
}

// Each simulation reduces with the halftone stretch it was given, whatever
// another one in the same process was given.
bool GreenStretch(const Image&, Image& out, int width, int height) {
    out = Filled(width, height, 24, 0x00FF00);
    return true;
}

TEST(RenderFrame, EachSimulationReducesWithItsOwnHalftoneStretch) {
    const Image capture = Screenshot(120, 120);  // 24 bits, both sides over 80: halftone size
    const LightSettings settings = Settings().FiltersOff().Scale(105);  // filters off, 50 %
    DisplaySimulation stretched(GreenStretch), plain;
    stretched.Prepare(120, 120);
    plain.Prepare(120, 120);
    Image reduced;
    MitchellResize(capture, 60, 60, reduced);
    for (int round = 0; round < 2; ++round) {
        for (DisplaySimulation* sim : {&stretched, &plain}) {
            Image work, canvas(120, 120, 24);
            DrawPass pass(canvas);
            RenderFrame(*sim, capture, settings, work, pass);
            const Colour expected = sim == &stretched ? 0x00FF00u : reduced.Pixel(5, 25) & 0xFFFFFF;
            EXPECT_EQ(WithoutAlpha(canvas.Pixel(35, 55)), expected)
                << (sim == &stretched ? "with" : "without") << " a stretch, round " << round;
        }
    }
}

// The vision sees what is drawn: the mapped, blurred and reduced picture and
// its background, also with the filters off; the work picture stays as the
// filters left it.
TEST_F(RenderFrameTest, AVisionMapsTheShownPictureLast) {
    struct Case {
        std::int64_t filtersOff, scale, blur;
        Vision vision;
    };
    const Case cases[] = {
        {0, 255, 0, {VisionKind::Deutan, 64}},  {0, 180, 0, {VisionKind::Protan, 100}},
        {0, 105, 85, {VisionKind::Tritan, 33}}, {1, 180, 170, {VisionKind::Mono, 95}},
        {1, 255, 0, {VisionKind::Deutan, 100}},
    };
    const Image capture = BandedScreenshot(90, 84);
    for (const Case& c : cases) {
        const LightSettings s = Settings()
                                    .Light(Lighting::Dawn)
                                    .FiltersOff(c.filtersOff != 0)
                                    .Intensity(160)
                                    .Scale(c.scale)
                                    .Blur(c.blur)
                                    .BlueFilter(1);
        Render(capture, s, 90, 84);
        Image expected = canvas;
        const Image plainWork = work;
        ApplyVision(expected, c.vision);
        ASSERT_NE(expected, canvas);
        Render(capture, s, 90, 84, c.vision);
        const std::string what = std::string(VisionName(c.vision.kind)) + " filtersOff " +
                                 std::to_string(c.filtersOff) + " scale " + std::to_string(c.scale);
        EXPECT_EQ(canvas, expected) << what;
        EXPECT_EQ(work, plainWork) << what;
        EXPECT_EQ(modeAfter, DrawMode::Default);
    }
    // With the filters off at full size, each shown pixel is the captured one as the vision sees
    // it.
    Render(capture, Settings().FiltersOff().FullSize(), 90, 84, {VisionKind::Tritan, 100});
    for (int y = 0; y < 84; y += 5)
        for (int x = 0; x < 90; x += 3)
            ASSERT_EQ(WithoutAlpha(canvas.Pixel(x, y)),
                      WithoutAlpha(SeeColour(capture.Pixel(x, y), {VisionKind::Tritan, 100})));
}

}  // namespace
}  // namespace glintra
