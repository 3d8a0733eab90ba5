// Whole runs of glintra-render --aod-check on sequences of PNG frames that
// each test writes: verdicts worked out by hand, exit codes, bad frames, the
// report, the heat map, and the memory of a long sequence.
#include <sys/resource.h>
#include <sys/stat.h>

#include "display/always_on.h"
#include "display/heat_colours.h"
#include "tests/support/cli_fixture.h"
#include "tests/support/peak_memory.h"

namespace glintra::render::test_support {
namespace {

// A frame drawn as text, one string per row: '#' lit white, '+' lit with
// red 1 only, '.' black.
Image Drawn(const std::vector<std::string>& rows) {
    // The first row sets the width, so `rows` must not be empty and no later row may be shorter; a
    // longer one would lose its tail.
    Image img(int(rows.front().size()), int(rows.size()), 24);
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x) {
            const char c = rows[std::size_t(y)][std::size_t(x)];
            img.SetPixel(x, y, c == '#' ? 0xFFFFFF : c == '+' ? ComposeColour(1, 0, 0) : 0);
        }
    return img;
}

// A 10 x 10 frame with the first `lit` pixels lit (so `lit` per cent).
Image Lit(int lit) {
    // The pixels fill row by row, at most 100 of them: Lit(12) is the whole first row and two
    // pixels of the second. A larger count lights all that a smaller one does, so pixel (0, 0)
    // stays lit through any run of frames made with 1 or more.
    std::vector<std::string> rows(10, std::string(10, '.'));
    for (int i = 0; i < lit; ++i) rows[std::size_t(i / 10)][std::size_t(i % 10)] = '#';
    return Drawn(rows);
}

// The figure that follows the first `key` at or after `from` in a report.
std::string FigureAfter(const std::string& json, const std::string& key, std::size_t from) {
    // `key` must include the colon and the space, since the figure is read from straight after it
    // up to the first character that is neither digit nor point. It stays text, so the tests
    // compare the printed decimals: 12.000 and 12 would differ. If the key is absent, a text that
    // matches no figure comes back instead.
    const std::size_t at = json.find(key, from);
    if (at == std::string::npos) return "(missing)";
    const std::size_t start = at + key.size();
    return json.substr(start, json.find_first_not_of("0123456789.", start) - start);
}

class AodCli : public RenderCli {
  protected:
    // Writes `frames` as files `names` and returns them as arguments.
    std::string Sequence(const std::vector<std::string>& names, const std::vector<Image>& frames) {
        // Each name gets a space in front and single quotes around it, so callers append the
        // result directly to their options, and a name with a newline remains one argument. A name
        // must not hold a single quote, and `frames` needs at least as many entries as `names`.
        std::string args;
        for (std::size_t i = 0; i < names.size(); ++i) {
            WriteBytes(dir / names[i], EncodePng(frames[i]));
            args += " '" + names[i] + "'";
        }
        return args;
    }
};

// Exit code 0 means that the rules held and 3 that one was broken; a figure equal to its limit
// still holds. Without --interval a frame lasts 60 s, so three lit frames reach exactly 3 min.
// Only an unbroken run counts towards the time: on, on, off, on, on gives 2 min, not 4.
TEST_F(AodCli, VerdictsWorkedOutByHand) {
    const Image on = Lit(1), off = Lit(0);
    struct Case {
        const char* what;
        std::string options;
        std::vector<std::string> names;
        std::vector<Image> frames;
        int code;
        std::string summary;
    };
    // 40 pixels of 100 at grey 60, 4.5 % of white's light each: 1.8 % in all.
    Image dim = Lit(0);
    for (int i = 0; i < 40; ++i) dim.SetPixel(i % 10, i / 10, ComposeColour(60, 60, 60));
    // 10 % of the light, and the same with the dimmest red pixel more.
    const Image tenth = Lit(10);
    Image aboveTenth = Lit(10);
    aboveTenth.SetPixel(9, 9, ComposeColour(1, 0, 0));
    // With --interval names a frame lasts until the next name's time, and the last one as long as
    // the one before: 0, 90000 and 181000 give 90, 91 and 91 s, and the two lit ones add up to 182
    // s. A figure is printed finely enough for the comparison to read true: 1.80745 % is shown as
    // 1.8 against 1.808, but as 1.81 against 1.807.
    const Case cases[] = {
        {"lit exactly 180 s",
         "",
         {"a.png", "b.png", "c.png"},
         {on, on, on},
         0,
         "always-on check: lit 1 % <= 10 %, time 3 min <= 3 min: passed; luminance 1 %, not "
         "checked"},
        {"lit 240 s",
         "",
         {"a.png", "b.png", "c.png", "d.png"},
         {on, on, on, on},
         3,
         "always-on check: lit 1 % <= 10 %, time 4 min > 3 min: failed"},
        {"by names, lit 180 s",
         "--interval names",
         {"0000000.png", "0060000.png", "0120000.png", "0180000.png"},
         {on, on, on, off},
         0,
         "time 3 min <= 3 min: passed"},
        {"by names, lit 181 s",
         "--interval names",
         {"0000000.png", "0060000.png", "0121000.png", "0181000.png"},
         {on, on, on, off},
         3,
         "time 3 min 1 s > 3 min: failed"},
        {"by names, the last frame lasts as long as the one before",
         "--interval names",
         {"0000000.png", "0090000.png", "0181000.png"},
         {off, on, on},
         3,
         "time 3 min 2 s > 3 min: failed"},
        {"a break of one frame",
         "",
         {"a.png", "b.png", "c.png", "d.png", "e.png"},
         {on, on, off, on, on},
         0,
         "time 2 min <= 3 min: passed"},
        {"exactly 10 % lit",
         "",
         {"a.png", "b.png"},
         {Lit(10), Lit(3)},
         0,
         "lit 10 % <= 10 %, time 2 min <= 3 min: passed"},
        {"one pixel more",
         "",
         {"a.png", "b.png"},
         {Lit(3), Lit(11)},
         3,
         "lit 11 % > 10 %, time 2 min <= 3 min: failed"},
        {"one frame",
         "",
         {"only.png"},
         {Lit(5)},
         0,
         "lit 5 % <= 10 %, time 1 min <= 3 min: passed; luminance 5 %, not checked"},
        {"nothing lit",
         "",
         {"a.png"},
         {off},
         0,
         "lit 0 % <= 10 %, time 0 s <= 3 min: passed; luminance 0 %, not checked"},
        {"a newline in a name", "", {"new\nline.png"}, {on}, 0, "lit 1 % <= 10 %"},
        {"limits of the options",
         "--interval 0.5 --lit-limit 11 --time-limit 1.5",
         {"a.png", "b.png", "c.png"},
         {Lit(11), Lit(11), Lit(11)},
         0,
         "lit 11 % <= 11 %, time 1.5 s <= 1.5 s: passed"},
        {"a dim face lit at 40 % fails the lit rule ...",
         "--rules lit,luminance",
         {"a.png"},
         {dim},
         3,
         "always-on check: lit 40 % > 10 %, luminance 1.8 % <= 10 %: failed\n"},
        {"... and passes the luminance rule alone",
         "--rules luminance",
         {"a.png"},
         {dim},
         0,
         "always-on check: luminance 1.8 % <= 10 %: passed\n"},
        {"exactly 10 % of the light",
         "--rules luminance",
         {"a.png", "b.png"},
         {off, tenth},
         0,
         "luminance 10 % <= 10 %: passed"},
        {"the dimmest pixel more",
         "--rules luminance",
         {"a.png", "b.png"},
         {aboveTenth, off},
         3,
         "luminance 10.0001 % > 10 %: failed"},
        {"a luminance limit of its own (1.80745 %)",
         "--rules time,luminance --luminance-limit 1.808",
         {"a.png"},
         {dim},
         0,
         "always-on check: time 1 min <= 3 min, luminance 1.8 % <= 1.808 %"},
        {"a thousandth below it",
         "--rules luminance --luminance-limit 1.807",
         {"a.png"},
         {dim},
         3,
         "always-on check: luminance 1.81 % > 1.807 %: failed"},
        {"rules in the order given",
         "--rules luminance,time,lit",
         {"a.png"},
         {dim},
         3,
         "always-on check: luminance 1.8 % <= 10 %, time 1 min <= 3 min, lit 40 % > 10 %: "
         "failed\n"},
    };
    for (const Case& c : cases) {
        const std::string files = Sequence(c.names, c.frames);
        const Result r = Run("--aod-check " + c.options + files);
        EXPECT_EQ(r.code, c.code) << c.what << ": " << r.err;
        EXPECT_NE(r.err.find(c.summary), std::string::npos) << c.what << ": " << r.err;
        // A single line end shows that the verdict takes one line, even for the frame whose own
        // name has a newline.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.what << ": " << r.err;
        EXPECT_EQ(r.err.rfind("glintra-render: always-on check: ", 0), 0u) << r.err;
        EXPECT_TRUE(r.out.empty()) << c.what;
        for (const std::string& name : c.names) fs::remove(dir / name);
    }
}

TEST_F(AodCli, BadFramesOrOutputsExit2WithOneLineAndWriteNothing) {
    WriteBytes(dir / "a.png", EncodePng(Lit(1)));
    WriteBytes(dir / "b.png", EncodePng(Lit(2)));
    WriteBytes(dir / "wide.png", EncodePng(Drawn({"#..........", "..........."})));
    WriteBytes(dir / "tall.png",
               EncodePng(Drawn(std::vector<std::string>(11, std::string(10, '.')))));
    WriteText(dir / "text.png", "not a picture");
    fs::create_directory(dir / "folder.png");
    // Nothing writes to this pipe, so a plain open for reading would wait without end; the run has
    // to report it as an error instead.
    ASSERT_EQ(::mkfifo((dir / "fifo.png").c_str(), 0600), 0);
    struct Case {
        std::string args;
        std::string error;
    };
    // The "./" spellings name a file that is also given without them, so the paths have to be
    // compared as files and not as text, even for out.json, which does not exist yet. Texts that
    // end in a colon and a space leave out the reason that follows.
    const Case cases[] = {
        {"a.png wide.png",
         "wide.png: the frame is 11 x 2 pixels, the first (a.png) 10 x 10; every frame must "
         "have the same size"},
        {"a.png b.png tall.png",
         "tall.png: the frame is 10 x 11 pixels, the first (a.png) 10 x 10; every frame must "
         "have the same size"},
        {"a.png missing.png b.png", "missing.png: "},
        {"a.png text.png", "text.png: not a PNG file"},
        {"folder.png", "folder.png: "},
        {"a.png fifo.png", "fifo.png: "},
        {"--interval names a.png b.png",
         "a.png: its name does not begin with a time in milliseconds"},
        {"--heatmap b.png a.png b.png",
         "--heatmap b.png: is one of the frames; nothing was written"},
        {"--report ./a.png a.png b.png",
         "--report ./a.png: is one of the frames; nothing was written"},
        {"--report out.json --heatmap ./out.json a.png",
         "--heatmap and --report name the same file; nothing was written"},
        {"--heatmap folder.png a.png", "--heatmap folder.png: "},
    };
    const Bytes a = ReadBytes(dir / "a.png"), b = ReadBytes(dir / "b.png");
    for (const Case& c : cases) {
        // Both outputs are asked for in each case, so that an error found late, in the last frame
        // for instance, can be shown to leave neither behind. A case that gives --heatmap or
        // --report again overrides the value set here, as the names in its error show.
        const Result r = Run("--aod-check --heatmap heat.png --report report.json " + c.args);
        EXPECT_EQ(r.code, 2) << c.args << ": " << r.err;
        // One error, and no verdict beside it.
        EXPECT_EQ(r.err.find("glintra-render: " + c.error), 0u) << c.args << ": " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_FALSE(fs::exists(dir / "heat.png")) << c.args;
        EXPECT_FALSE(fs::exists(dir / "report.json")) << c.args;
        EXPECT_FALSE(fs::exists(dir / "out.json")) << c.args;
        EXPECT_EQ(ReadBytes(dir / "a.png"), a);
        EXPECT_EQ(ReadBytes(dir / "b.png"), b);
        fs::remove(dir / "out.json");
    }
}

TEST_F(AodCli, ReportHoldsEveryFrameAndTheVerdict) {
    const Image face = Screenshot(10, 10);
    // The names give 60, 60 and 120 s, and the last frame takes 120 s from the gap before it. That
    // makes 360 s in all, the longest run in the report, since Lit(12) and Lit(1) both light pixel
    // (0, 0).
    const std::string files = Sequence({"0000000.png", "0060000.png", "0120000.png", "0240000.png"},
                                       {Lit(12), Lit(12), Lit(1), face});
    const Result r = Run("--aod-check --interval names --report -" + files);
    ASSERT_EQ(r.code, 3) << r.err;
    // The frames' own figures, and the simulated ones as the single-picture
    // report gives them for the AMOLED screen.
    const Result single = Run("--display amoled --report - 0240000.png out.png");
    ASSERT_EQ(single.code, 0) << single.err;
    // Both sections of the report use the same keys, so their positions tell FigureAfter which
    // lit_percent to take: the picture's own or the simulated one.
    const std::size_t input = single.out.find("\"input_picture\": ");
    const std::size_t simulated = single.out.find("\"simulated_picture\": ");
    ASSERT_NE(input, std::string::npos) << single.out;
    ASSERT_NE(simulated, std::string::npos) << single.out;
    // The face's figures are taken from the single-picture report rather than written out, so the
    // test holds the two reports to the same values and the same printed form. luminance_percent
    // repeats mean_luminance_percent here.
    const std::string faceEntry =
        "{\"file\": \"0240000.png\", \"seconds\": 120.000, \"lit_percent\": " +
        FigureAfter(single.out, "\"lit_percent\": ", input) + ", \"mean_luminance_percent\": " +
        FigureAfter(single.out, "\"mean_luminance_percent\": ", input) +
        ", \"luminance_percent\": " +
        FigureAfter(single.out, "\"mean_luminance_percent\": ", input) +
        ", \"simulated_lit_percent\": " + FigureAfter(single.out, "\"lit_percent\": ", simulated) +
        ", \"simulated_mean_luminance_percent\": " +
        FigureAfter(single.out, "\"mean_luminance_percent\": ", simulated) + "}";
    EXPECT_NE(r.out.find(faceEntry), std::string::npos) << r.out << "\nlacks " << faceEntry;
    const std::string expected[] = {
        "{\"settings\": {\"light\": \"bright-sun\", \"intensity\": 128, \"blue_filter\": 0, "
        "\"display\": \"amoled\", \"blur\": 0, \"scale\": 255, \"filters_off\": false},\n",
        " \"limits\": {\"lit_percent\": 10.000, \"lit_seconds\": 180.000, "
        "\"luminance_percent\": 10.000},\n",
        "  {\"file\": \"0000000.png\", \"seconds\": 60.000, \"lit_percent\": 12.000, "
        "\"mean_luminance_percent\": 12.000, \"luminance_percent\": 12.000, ",
        // The rules checked, the default ones: the most lit frame is the
        // face, and the first pixel's run reaches 360 s in it.
        "\n \"rules\": {\"lit\": {\"limit\": 10.000, \"worst\": 100.000, \"worst_frame\": 3, "
        "\"passed\": false}, \"time\": {\"limit\": 180.000, \"worst\": 360.000, "
        "\"worst_frame\": 3, \"passed\": false}}, \"passed\": false}\n",
        "  {\"file\": \"0120000.png\", \"seconds\": 120.000, \"lit_percent\": 1.000, ",
        // The first pixel is lit in all four frames (white in the face): 360 s.
        " \"worst_frame\": 3, \"longest_lit_seconds\": 360.000, \"longest_lit_pixel\": [0, 0], "
        "\"pixels_over_time_limit\": ",
        "\"passed\": false}\n",
        // Entries apart by commas, the last one without.
        "\"lit_percent\": 1.000, ",
        "},\n  {\"file\": \"0060000.png\"",
        "},\n  {\"file\": \"0240000.png\"",
        "}\n ],\n \"worst_frame\"",
    };
    for (const std::string& part : expected)
        EXPECT_NE(r.out.find(part), std::string::npos) << r.out << "\nlacks " << part;

    const Result mip = Run("--aod-check --display mip --report -" + files);
    EXPECT_NE(mip.out.find("\"display\": \"mip\""), std::string::npos) << mip.out;

    // Other rules, in the order given; the face gives the most light, the
    // first frames break the luminance limit of 5 % already.
    const Result rules =
        Run("--aod-check --interval names --rules luminance,lit --luminance-limit 5 --report -" +
            files);
    EXPECT_EQ(rules.code, 3) << rules.err;
    const std::string rulesPart =
        "\n \"rules\": {\"luminance\": {\"limit\": 5.000, \"worst\": " +
        FigureAfter(single.out, "\"mean_luminance_percent\": ", input) +
        ", \"worst_frame\": 3, \"passed\": false}, \"lit\": {\"limit\": 10.000, \"worst\": "
        "100.000, \"worst_frame\": 3, \"passed\": false}}, \"passed\": false}\n";
    EXPECT_NE(rules.out.find(rulesPart), std::string::npos) << rules.out << "\nlacks " << rulesPart;
    // A luminance rule alone that holds passes, though the lit rule would not.
    const Result lenient = Run(
        "--aod-check --interval names --rules luminance --luminance-limit 30 --report -" + files);
    EXPECT_EQ(lenient.code, 0) << lenient.err;
    EXPECT_NE(lenient.out.find("\"passed\": true}}, \"passed\": true}\n"), std::string::npos)
        << lenient.out;
}

TEST_F(AodCli, HeatMapShowsTheShareOfTimeLit) {
    // Three minutes: (0,0) lit in all three, (1,0) in one, (2,0) in two,
    // (0,1) never; with --time-limit 120 (0,0) breaks the limit.
    const std::string files =
        Sequence({"a.png", "b.png", "c.png"},
                 {Drawn({"##.+", "...."}), Drawn({"#.#.", "...."}), Drawn({"#.#.", "...."})});
    const auto& map = HeatMapColours();
    // The second pass differs by the time limit alone. (0, 0) is lit for 180 s, over 120 s, and
    // turns to the flag colour; (2, 0) is lit for exactly 120 s, holds the limit and keeps its
    // step. --lit-limit 100 keeps the lit rule from breaking, so the exit code depends on the time
    // rule.
    for (const bool flagged : {false, true}) {
        const Result r = Run("--aod-check --lit-limit 100 --heatmap - " +
                                 std::string(flagged ? "--time-limit 120" : "") + files,
                             "heat.png");
        EXPECT_EQ(r.code, flagged ? 3 : 0) << r.err;
        const Image heat = Decoded("heat.png");
        ASSERT_EQ(heat.Width(), 4);
        ASSERT_EQ(heat.Height(), 2);
        // The step is the lit share of the whole time, times 255: 60 s of 180 s gives 85, 120 s
        // gives 170, all of it 255.
        EXPECT_EQ(WithoutAlpha(heat.Pixel(0, 0)), flagged ? kOverTimeLimitColour : map[255]);
        EXPECT_EQ(WithoutAlpha(heat.Pixel(1, 0)), map[85]);   // 1/3 of the time
        EXPECT_EQ(WithoutAlpha(heat.Pixel(2, 0)), map[170]);  // 2/3
        EXPECT_EQ(WithoutAlpha(heat.Pixel(3, 0)), map[85]);   // red 1 is lit
        for (int x = 0; x < 4; ++x) EXPECT_EQ(WithoutAlpha(heat.Pixel(x, 1)), kNeverLitColour);
    }
    // Into a file, replacing what was there.
    WriteText(dir / "old.png", "old");
    EXPECT_EQ(Run("--aod-check --lit-limit 100 --heatmap old.png" + files).code, 0);
    EXPECT_EQ(Decoded("old.png").Width(), 4);
}

TEST_F(AodCli, WorstFrameMapsTheLightOfTheFrameNearestItsLimit) {
    // Frame a: 3 white pixels (the most light); b: 8 dim ones (the most lit);
    // c: the first pixel alone, lit since a (the longest run).
    const Image a = Lit(3);
    Image b = Lit(0);
    // These eight pixels include (0, 0), so its run goes on through b and lasts 180 s up to the
    // end of c. Together they give about 0.36 % of the light, less than the 3 % of a, which keeps
    // the most lit and the brightest frame apart.
    for (int i = 0; i < 8; ++i) b.SetPixel(i, 0, ComposeColour(60, 60, 60));
    const Image c = Lit(1);
    const std::string files = Sequence({"a.png", "b.png", "c.png"}, {a, b, c});
    const auto& map = HeatMapColours();
    // The expected colour is worked out from the pixel's light against white's, not from its grey
    // value: 60 of 255 is about 24 % of the value but about 4.5 % of the light.
    const Colour dimBlue = map[std::size_t(
        HeatStep(std::uint64_t(PixelLuminance(60, 60, 60)), std::uint64_t(kWhiteLuminance)))];
    struct Case {
        const char* what;
        std::string options;
        int code;
        const Image* frame;
    };
    // In the second case luminance (3 % over 2 %) and time (180 s over 1 s) are both broken, and
    // the one named first decides; the third case puts time first and gets c, where the longest
    // run ends. With nothing broken the lit rule decides, though the time stands exactly at its
    // limit of 180 s.
    const Case cases[] = {
        {"all held: the lit rule's worst, b", "", 0, &b},
        {"the first rule that broke: luminance, a",
         "--rules lit,luminance,time --luminance-limit 2 --time-limit 1", 3, &a},
        {"in the order given: time first, c",
         "--rules time,luminance --time-limit 1 "
         "--luminance-limit 2",
         3, &c},
        {"the lit rule broken, b", "--lit-limit 5", 3, &b},
    };
    for (const Case& k : cases) {
        const Result r = Run("--aod-check --worst-frame worst.png " + k.options + files);
        EXPECT_EQ(r.code, k.code) << k.what << ": " << r.err;
        const Image worst = Decoded("worst.png");
        ASSERT_EQ(worst.Width(), 10) << k.what;
        ASSERT_EQ(worst.Height(), 10);
        EXPECT_EQ(worst.BitsPerPixel(), 24);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) {
                const Colour in = WithoutAlpha(k.frame->Pixel(x, y));
                const Colour expected = in == 0          ? kNeverLitColour
                                        : in == 0xFFFFFF ? map[255]
                                                         : dimBlue;
                ASSERT_EQ(WithoutAlpha(worst.Pixel(x, y)), expected)
                    << k.what << " at " << x << ", " << y;
            }
    }
    EXPECT_NE(dimBlue, map[0]);
    // To standard output, beside a heat map in a file.
    const Result out = Run("--aod-check --worst-frame - --heatmap heat.png" + files, "piped.png");
    EXPECT_EQ(out.code, 0) << out.err;
    // This compares with the file left by the last case above, which mapped b; with the default
    // rules and limits b is mapped here as well. A new last case that maps another frame would
    // break it.
    EXPECT_EQ(Decoded("piped.png"), Decoded("worst.png"));
}

TEST_F(AodCli, WorstFrameIsNeverAnInputNorAnotherOutput) {
    WriteBytes(dir / "a.png", EncodePng(Lit(1)));
    const Bytes a = ReadBytes(dir / "a.png");
    WriteText(dir / "old.png", "old");
    struct Case {
        std::string args;
        int code;
        std::string error;
    };
    // Two outputs may not share a file or standard output, and neither may be a frame. The
    // option's value can be lacking in two ways, empty after the equals sign or absent at the end
    // of the line, each with its own message.
    const Case cases[] = {
        {"--worst-frame ./a.png a.png", 2,
         "--worst-frame ./a.png: is one of the frames; nothing was written"},
        {"--worst-frame old.png --heatmap ./old.png a.png", 2,
         "--heatmap and --worst-frame name the same file; nothing was written"},
        {"--worst-frame old.png --report old.png a.png", 2,
         "--worst-frame and --report name the same file; nothing was written"},
        {"--worst-frame - --report - a.png", 2,
         "--worst-frame -: standard output already takes the report"},
        {"--worst-frame - --heatmap - a.png", 2,
         "--worst-frame -: standard output already takes the heat map"},
        {"--worst-frame= a.png", 2,
         "--worst-frame: empty value (allowed a file name or - for standard output)"},
        {"--worst-frame missing/w.png a.png", 2, "--worst-frame missing/w.png: "},
        {"a.png --worst-frame", 2,
         "--worst-frame needs a value (allowed a file name or - for standard output)"},
    };
    for (const Case& c : cases) {
        const Result r = Run("--aod-check " + c.args);
        EXPECT_EQ(r.code, c.code) << c.args << ": " << r.err;
        EXPECT_NE(r.err.find("glintra-render: " + c.error), std::string::npos)
            << c.args << ": " << r.err;
        EXPECT_EQ(ReadBytes(dir / "a.png"), a) << c.args;
        EXPECT_EQ(ReadBytes(dir / "old.png"), (Bytes{'o', 'l', 'd'})) << c.args;
    }
    // A worst frame's map that cannot be written leaves the other outputs
    // unwritten too, and the old files as they were.
    fs::create_directory(dir / "folder.png");
    // The heat map and the report could be written here; only the third output, whose name is a
    // folder, fails. So outputs must not be put in place one by one as they are finished.
    const Result r =
        Run("--aod-check --heatmap old.png --report r.json --worst-frame folder.png a.png");
    EXPECT_EQ(r.code, 2) << r.err;
    EXPECT_NE(r.err.find("--worst-frame folder.png: "), std::string::npos) << r.err;
    EXPECT_EQ(ReadBytes(dir / "old.png"), (Bytes{'o', 'l', 'd'}));
    EXPECT_FALSE(fs::exists(dir / "r.json"));
    EXPECT_EQ(Run("--worst-frame w.png a.png b.png").err,
              "glintra-render: --worst-frame works only with --aod-check\n");
}

// Peak memory in KB of glintra-render run in `dir` with `args`.
long PeakKilobytes(const fs::path& dir, const std::vector<std::string>& args) {
    // The program is started by fork and exec without a shell, so the pid waited for below is its
    // own. A child that fails to start it leaves through _exit, which keeps it from running the
    // test program's exit handlers or flushing its buffers a second time.
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(dir.c_str()) != 0) ::_exit(127);
        // execv takes pointers to non-const characters but does not change the strings. The
        // pointers refer into `args`, which has to live until the exec, and a null pointer has to
        // end the list.
        std::vector<char*> argv = {const_cast<char*>(GLINTRA_RENDER_EXE)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::freopen("/dev/null", "w", stderr);
        ::execv(GLINTRA_RENDER_EXE, argv.data());
        ::_exit(127);
    }
    const ::glintra::test_support::ChildPeak end = ::glintra::test_support::WaitWithPeak(pid);
    // 0 and 3 both mean a completed check, passed or failed. Anything else, such as 127 from a
    // failed exec or a signal, gives -1, which the caller's check for a figure above 0 catches.
    // WEXITSTATUS means something only once WIFEXITED holds, hence the order.
    if (!WIFEXITED(end.status) || (WEXITSTATUS(end.status) != 0 && WEXITSTATUS(end.status) != 3))
        return -1;
    return end.kib;
}

TEST_F(AodCli, MemoryOfALongSequenceStaysWithinAFewPictures) {
    SKIP_WHERE_PEAK_MEMORY_IS_NOT_THE_PROGRAMS();
    // Three watch-sized frames, each lit in its own place, given over and
    // over: 10 000 frames against 30, with every rule, the report, the heat
    // map and the worst frame's map.
    for (int i = 0; i < 3; ++i) {
        // A frame takes 454 * 454 * 3 = 618348 bytes decoded, so 10 000 kept in memory would need
        // about 6 GB, far over the limits below.
        Image frame(454, 454, 24);
        // The bands cover rows 0 to 39, 100 to 139 and 200 to 239 and do not overlap, so no pixel
        // is lit in two frames running.
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 454; ++x) frame.SetPixel(x, 100 * i + y, 0x80FF40);
        WriteBytes(dir / ("f" + std::to_string(i) + ".png"), EncodePng(frame));
    }
    const auto args = [](int frames) {
        std::vector<std::string> a = {"--aod-check", "--rules",       "lit,time,luminance",
                                      "--report",    "r.json",        "--heatmap",
                                      "h.png",       "--worst-frame", "w.png"};
        for (int i = 0; i < frames; ++i) a.push_back("f" + std::to_string(i % 3) + ".png");
        return a;
    };
    const long shortRun = PeakKilobytes(dir, args(30));
    const long longRun = PeakKilobytes(dir, args(10'000));
    ASSERT_GT(shortRun, 0);
    ASSERT_GT(longRun, 0);
    // This caps the total; the difference checked below is stricter about growth: 8 MB over 9970
    // more frames leaves about 840 bytes for each, so keeping even one decoded frame in a hundred
    // would break it.
    EXPECT_LT(longRun, 100 * 1024) << longRun << " KB";
    std::printf("peak memory: %ld KB for 30 frames, %ld KB for 10000\n", shortRun, longRun);
    // What grows with the frames is their names and five figures each.
    EXPECT_LT(longRun - shortRun, 8 * 1024) << longRun << " KB against " << shortRun << " KB";
}

}  // namespace
}  // namespace glintra::render::test_support
