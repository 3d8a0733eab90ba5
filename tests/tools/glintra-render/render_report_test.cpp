// The report's figures on small hand-made pictures, and its JSON text.
#include <gtest/gtest.h>

#include "display/vision.h"

#include <string>

#include "tests/support/settings_builder.h"
#include "tools/glintra-render/picture_figures.h"
#include "tools/glintra-render/render_report.h"
#include "tools/glintra-render/vision_figures.h"

namespace glintra::render {
namespace {

using test_support::Settings;

Image Row(std::initializer_list<Colour> pixels, int bitsPerPixel = 24) {
    Image img(int(pixels.size()), 1, bitsPerPixel);
    int x = 0;
    for (Colour c : pixels) img.SetPixel(x++, 0, c);
    return img;
}

TEST(PictureFigures, HandWorkedPictures) {
    // Linear light of sRGB v: v/255/12.92 up to 10, else ((v/255 + 0.055)/1.055)^2.4;
    // luminance 0.2126 R + 0.7152 G + 0.0722 B of the linear channels.
    struct Case {
        const char* what;
        Image picture;
        double lit, luminance;
        std::int64_t colours;
    };
    const Colour grey128 = ComposeColour(128, 128, 128);  // linear 0.215861
    const Case cases[] = {
        // black, white, red, black: (1 + 0.2126) / 4.
        {"white and red", Row({0, 0xFFFFFF, 0x0000FF, 0}), 50.0, 30.315, 3},
        // (0.215861 + 0.0722 * 1/255/12.92) / 4: blue 1 is lit though nearly black.
        {"grey and faint blue", Row({ComposeColour(0, 0, 1), grey128, 0, 0}), 50.0, 5.397, 3},
        // (0.2126 * 10/255/12.92 + 0.7152 + 0.0722) / 3.
        {"dim red, green, blue", Row({ComposeColour(10, 0, 0), 0x00FF00, 0xFF0000}), 100.0, 26.268,
         3},
        {"all black", Image(5, 5, 24), 0.0, 0.0, 1},
        // Alpha is not looked at: 0xFF000000 is black.
        {"32-bit", Row({0xFF000000, 0x00FFFFFF, 0x80FFFFFF, 0x00000000}, 32), 50.0, 50.0, 2},
        {"empty", Image(), 0.0, 0.0, 0},
    };
    for (const Case& c : cases) {
        const PictureFigures f = MeasurePicture(c.picture);
        EXPECT_NEAR(f.litPercent, c.lit, 0.0005) << c.what;
        EXPECT_NEAR(f.meanLuminancePercent, c.luminance, 0.0005) << c.what;
        EXPECT_EQ(f.colours, c.colours) << c.what;
    }
    EXPECT_NEAR(SrgbToLinear(128), 0.215861, 1e-6);
    EXPECT_NEAR(SrgbToLinear(10), 10 / 255.0 / 12.92, 1e-12);  // the straight part
    EXPECT_NEAR(SrgbToLinear(11), 0.003347, 1e-6);             // the curve
}

TEST(PictureFigures, EveryColourIsCountedOnce) {
    Image img(256, 256, 24);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            img.SetPixel(x, y, ComposeColour(x, y, (x + y) & 1 ? 255 : 0));
    EXPECT_EQ(MeasurePicture(img).colours, 256 * 256);
}

TEST(RenderReport, JsonStringsAreEscapedAndValidUtf8) {
    const struct {
        std::string text, json;
    } cases[] = {
        {"plain.png", "\"plain.png\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {"tab\there\n", "\"tab\\u0009here\\u000a\""},
        {"zifferblatt-\xC3\xA4.png", "\"zifferblatt-\xC3\xA4.png\""},
        {"\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\""},   // four bytes
        {"bad-\xC3(.png", "\"bad-\\ufffd(.png\""},      // cut sequence
        {"\xE0\x80\xAF", "\"\\ufffd\\ufffd\\ufffd\""},  // overlong
        {"\xED\xA0\x80", "\"\\ufffd\\ufffd\\ufffd\""},  // surrogate
        {"end\xE2\x82", "\"end\\ufffd\\ufffd\""},       // ends mid-sequence
    };
    for (const auto& c : cases) EXPECT_EQ(JsonString(c.text), c.json) << c.text;
}

// Each edge of what UTF-8 allows, on both sides: lead bytes C1/C2, DF/E0,
// EF/F0, F4/F5 (also before the continuation bytes a longer lead would
// take); the smallest code points of three and four bytes (and the
// overlong forms just below them); the surrogates; the last code point; the
// escape character. Valid text passes byte for byte, everything else is
// U+FFFD per byte.
TEST(RenderReport, JsonStringsKeepExactlyTheValidUtf8) {
    const std::string bad1 = "\\ufffd", bad2 = bad1 + bad1, bad3 = bad2 + bad1, bad4 = bad3 + bad1;
    const struct {
        const char* what;
        std::string text;
        std::string inner;  // the JSON string without its quotes
    } cases[] = {
        {"C1 lead (overlong 2-byte)", "\xC1\xBF", bad2},
        {"C2 lead, U+0080", "\xC2\x80", "\xC2\x80"},
        {"DF lead, U+07FF", "\xDF\xBF", "\xDF\xBF"},
        {"E0 lead, U+0800", "\xE0\xA0\x80", "\xE0\xA0\x80"},
        {"E0 overlong, U+07FF", "\xE0\x9F\xBF", bad3},
        {"EF lead, U+FFFF", "\xEF\xBF\xBF", "\xEF\xBF\xBF"},
        {"last before the surrogates, U+D7FF", "\xED\x9F\xBF", "\xED\x9F\xBF"},
        {"first surrogate, U+D800", "\xED\xA0\x80", bad3},
        {"last surrogate, U+DFFF", "\xED\xBF\xBF", bad3},
        {"first after the surrogates, U+E000", "\xEE\x80\x80", "\xEE\x80\x80"},
        {"F0 lead, U+10000", "\xF0\x90\x80\x80", "\xF0\x90\x80\x80"},
        {"F0 overlong, U+FFFF", "\xF0\x8F\xBF\xBF", bad4},
        {"F4 lead, U+10FFFF", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
        {"F4 past the end, U+110000", "\xF4\x90\x80\x80", bad4},
        {"F5 lead", "\xF5\x80\x80\x80", bad4},
        // Bytes that lead no sequence, before three continuation bytes that
        // would make a code point of four bytes.
        {"C1 lead, then three continuation bytes", "\xC1\x80\x80\x80", bad4},
        {"F9 lead, then three continuation bytes", "\xF9\x80\x80\x80", bad4},
        {"a continuation byte alone", "\x80", bad1},
        {"FF", "\xFF", bad1},
        {"escape character", "\x1b[31m", "\\u001b[31m"},
        {"DEL stays", "\x7f", "\x7f"},
        {"two bytes where three are needed",
         "\xE2\x82"
         "a",
         bad2 + "a"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(JsonString(c.text), "\"" + c.inner + "\"") << c.what;
    }
}

TEST(RenderReport, EntriesHoldSizeSettingsAndFiguresOrTheError) {
    RenderOptions options;
    options.settings =
        Settings().Light(Lighting::Dawn).Intensity(200).Scale(180).Blur(85).Amoled().BlueFilter(3);
    options.output = OutputKind::Sheet;
    options.compare = true;
    options.vision = {VisionKind::Deutan, 64};
    InputOutcome good;
    good.input = "a.png";
    good.output = "out/a.png";
    good.ok = true;
    good.width = 454;
    good.height = 390;
    good.inputFigures = {12.5, 3.25, 17};
    good.simulatedFigures = {100, 41.25, 9};
    good.vision.severity = 64;
    good.vision.colours = {{0x28A03C, 62.5, {0x3C9091, 0x448895, 0x8B9C00}}};
    good.vision.confusions = {{VisionKind::Tritan, 0x28A03C, 0x0000FF, 12.345, 4.999}};
    InputOutcome bad;
    bad.input = "b.png";
    bad.output = "out/b.png";
    bad.error = "b.png: not a PNG file";
    EXPECT_EQ(
        ReportJson(options, {good, bad}),
        "{\"files\": [\n"
        "    {\"input\": \"a.png\", \"output\": \"out/a.png\", \"width\": 454, \"height\": 390,\n"
        "     \"settings\": {\"light\": \"dawn\", \"intensity\": 200, \"blue_filter\": 3, "
        "\"display\": \"amoled\", \"blur\": 85, \"scale\": 180, \"filters_off\": false, "
        "\"vision\": \"deutan\", \"severity\": 64, \"picture\": \"sheet\", \"compare\": true},\n"
        "     \"input_picture\": {\"lit_percent\": 12.500, \"mean_luminance_percent\": 3.250, "
        "\"colours\": 17},\n"
        "     \"simulated_picture\": {\"lit_percent\": 100.000, \"mean_luminance_percent\": "
        "41.250, \"colours\": 9},\n"
        "     \"vision\": {\"severity\": 64, \"distinct_de\": 10, \"confused_de\": 5, "
        "\"min_area_percent\": 0.5,\n"
        "      \"colours\": [\n"
        "        {\"rgb\": \"#3CA028\", \"percent\": 62.500, \"seen\": {\"protan\": \"#91903C\", "
        "\"deutan\": \"#958844\", \"tritan\": \"#009C8B\"}}],\n"
        "      \"confusions\": [\n"
        "        {\"vision\": \"tritan\", \"a\": \"#3CA028\", \"b\": \"#FF0000\", \"delta_e\": "
        "12.35, "
        "\"delta_e_seen\": 5.00}]}},\n"
        "    {\"input\": \"b.png\", \"output\": \"out/b.png\",\n"
        "     \"error\": \"b.png: not a PNG file\"}\n"
        "]}\n");
    EXPECT_EQ(ReportJson(options, {}), "{\"files\": [\n]}\n");
}

// A hand-made picture of 400 pixels: a green track, a red step, black,
// white, an orange mark, two small specks at 0.5 % and one stray pixel. The
// expected objects are worked out by tests/oracle/vision_report_cases.py with
// colorspacious and scikit-image.
Image HandMadeFace() {
    const struct {
        Colour colour;
        int pixels;
    } parts[] = {{ComposeColour(110, 125, 40), 160}, {ComposeColour(200, 70, 50), 100},
                 {ComposeColour(0, 0, 0), 79},       {ComposeColour(255, 255, 255), 40},
                 {ComposeColour(250, 130, 20), 16},  {ComposeColour(60, 80, 200), 2},
                 {ComposeColour(120, 70, 160), 2},   {ComposeColour(1, 2, 3), 1}};
    Image face(20, 20, 32);
    int at = 0;
    for (const auto& part : parts) {
        for (int i = 0; i < part.pixels; ++i, ++at) {
            // Spread over the picture, so no colour is one run of pixels.
            const int spread = (at * 7) % 400;
            face.SetPixel(spread % 20, spread / 20,
                          part.colour | 0xAB000000u);  // alpha is not looked at
        }
    }
    return face;
}

TEST(VisionFigures, MainColoursAndConfusionsOfAHandMadePicture) {
    const struct {
        int severity;
        ConfusionThresholds thresholds;
        const char* json;
        std::vector<double> deltas;  // delta_e and delta_e_seen of each confusion, to six places
    } cases[] = {
        {100,
         {10, 5, 0.5},
         R"({"severity": 100, "distinct_de": 10, "confused_de": 5, "min_area_percent": 0.5,
 "colours": [
   {"rgb": "#6E7D28", "percent": 40.000, "seen": {"protan": "#85761C", "deutan": "#84762E", "tritan": "#74766C"}},
   {"rgb": "#C84632", "percent": 25.000, "seen": {"protan": "#6B602F", "deutan": "#8B7D2D", "tritan": "#DC2342"}},
   {"rgb": "#000000", "percent": 19.750, "seen": {"protan": "#000000", "deutan": "#000000", "tritan": "#000000"}},
   {"rgb": "#FFFFFF", "percent": 10.000, "seen": {"protan": "#FFFFFF", "deutan": "#FFFFFF", "tritan": "#FFFFFF"}},
   {"rgb": "#FA8214", "percent": 4.000, "seen": {"protan": "#A69200", "deutan": "#C2AD10", "tritan": "#FF6670"}},
   {"rgb": "#7846A0", "percent": 0.500, "seen": {"protan": "#285BA3", "deutan": "#395D9E", "tritan": "#72566C"}},
   {"rgb": "#3C50C8", "percent": 0.500, "seen": {"protan": "#0063CC", "deutan": "#0056C6", "tritan": "#006E84"}}],
 "confusions": [
   {"vision": "deutan", "a": "#6E7D28", "b": "#C84632", "delta_e": 45.18, "delta_e_seen": 2.94}]})",
         {45.175839, 2.935276}},
        {64,
         {20, 25, 1},
         R"({"severity": 64, "distinct_de": 20, "confused_de": 25, "min_area_percent": 1,
 "colours": [
   {"rgb": "#6E7D28", "percent": 40.000, "seen": {"protan": "#807822", "deutan": "#80782C", "tritan": "#707A53"}},
   {"rgb": "#C84632", "percent": 25.000, "seen": {"protan": "#895E2E", "deutan": "#98732D", "tritan": "#D3363A"}},
   {"rgb": "#000000", "percent": 19.750, "seen": {"protan": "#000000", "deutan": "#000000", "tritan": "#000000"}},
   {"rgb": "#FFFFFF", "percent": 10.000, "seen": {"protan": "#FFFFFF", "deutan": "#FFFFFF", "tritan": "#FFFFFF"}},
   {"rgb": "#FA8214", "percent": 4.000, "seen": {"protan": "#BF9100", "deutan": "#CEA40B", "tritan": "#FF7551"}}],
 "confusions": [
   {"vision": "deutan", "a": "#6E7D28", "b": "#C84632", "delta_e": 45.18, "delta_e_seen": 10.12},
   {"vision": "protan", "a": "#6E7D28", "b": "#FA8214", "delta_e": 38.88, "delta_e_seen": 16.61},
   {"vision": "protan", "a": "#6E7D28", "b": "#C84632", "delta_e": 45.18, "delta_e_seen": 16.83},
   {"vision": "tritan", "a": "#C84632", "b": "#FA8214", "delta_e": 23.87, "delta_e_seen": 17.85},
   {"vision": "deutan", "a": "#C84632", "b": "#FA8214", "delta_e": 23.87, "delta_e_seen": 18.45},
   {"vision": "deutan", "a": "#6E7D28", "b": "#FA8214", "delta_e": 38.88, "delta_e_seen": 20.55},
   {"vision": "protan", "a": "#C84632", "b": "#FA8214", "delta_e": 23.87, "delta_e_seen": 22.64}]})",
         {45.175839, 10.121993, 38.879190, 16.607919, 45.175839, 16.828158, 23.874045, 17.851720,
          23.874045, 18.447254, 38.879190, 20.552989, 23.874045, 22.635989}},
    };
    const Image face = HandMadeFace();
    for (const auto& c : cases) {
        const VisionFigures f = MeasureVision(face, c.severity, c.thresholds);
        EXPECT_EQ(VisionFiguresJson(f, ""), c.json) << "severity " << c.severity;
        ASSERT_EQ(2 * f.confusions.size(), c.deltas.size());
        for (std::size_t i = 0; i < f.confusions.size(); ++i) {
            EXPECT_NEAR(f.confusions[i].deltaE, c.deltas[2 * i], 1e-6) << i;
            EXPECT_NEAR(f.confusions[i].deltaESeen, c.deltas[2 * i + 1], 1e-6) << i;
        }
    }
}

// Every pixel is counted by both ways of counting: pictures below 2^24
// pixels sort their pixels, larger ones count each colour. Black on the
// left half and white on the right give exactly half each, which a count
// that missed the first row, the last column or the colour 0 would not.
TEST(VisionFigures, EveryPixelCountsOnEitherSideOfTwoTo24Pixels) {
    for (const int side : {64, 4095, 4096}) {
        SCOPED_TRACE(std::to_string(side) + " x " + std::to_string(side));
        Image halves(side, side, 24);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                halves.SetPixel(x, y, x < side / 2 ? 0x000000 : 0xFFFFFF);
        const VisionFigures f = MeasureVision(halves, 100, {10, 5, 0});
        ASSERT_EQ(f.colours.size(), 2u);
        const double black = 100.0 * (side / 2) / side;
        EXPECT_EQ(f.colours[0].rgb, side % 2 == 0 ? 0x000000u : 0xFFFFFFu);
        EXPECT_DOUBLE_EQ(f.colours[side % 2 == 0 ? 0 : 1].percent, black);
        EXPECT_DOUBLE_EQ(f.colours[side % 2 == 0 ? 1 : 0].percent, 100.0 - black);
    }
}

TEST(VisionFigures, FewerThanAllColoursOfABusyPicture) {
    // 64 colours of equal area: only the 32 with the lowest values are kept.
    Image busy(64, 2, 24);
    for (int x = 0; x < 64; ++x)
        for (int y = 0; y < 2; ++y) busy.SetPixel(x, y, ComposeColour(4 * x, 0, 0));
    const VisionFigures f = MeasureVision(busy, 100, {10, 5, 0});
    ASSERT_EQ(f.colours.size(), std::size_t(kMaxReportedColours));
    EXPECT_EQ(f.colours.front().rgb, ComposeColour(0, 0, 0));
    EXPECT_EQ(f.colours.back().rgb, ComposeColour(124, 0, 0));
    EXPECT_TRUE(MeasureVision(Image(), 100, {}).colours.empty());
    // A threshold no colour reaches leaves none.
    EXPECT_TRUE(MeasureVision(busy, 100, {10, 5, 2}).colours.empty());
}

}  // namespace
}  // namespace glintra::render
