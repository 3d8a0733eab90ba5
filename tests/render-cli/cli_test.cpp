// End-to-end runs of the built glintra-render on small PNG files made here:
// outputs and their sizes, pipes, presets, input kinds and the error paths.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/cli_fixture.h"
#include "tools/glintra-render/captions.h"

namespace glintra::render {
namespace {
using namespace glintra::render::test_support;

// The command line names no intensity, yet the expected picture is rendered in-process with
// Intensity(128), so this also pins the default. Comparing whole decoded images covers size and
// pixels together.
TEST_F(RenderCli, ViewerPictureIsTheFrameAtTheInputSize) {
    const Result r = Run("--light dawn --display amoled --scale 105 --blur 20 face.png out.png");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    Image expected;
    RenderViewer(input,
                 Settings().Light(Lighting::Dawn).Intensity(128).Scale(105).Blur(20).Amoled(),
                 expected);
    EXPECT_EQ(Decoded("out.png"), expected);
    // The whole folder listing is compared, so a leftover temporary file would fail here as well
    // as a missing output.
    EXPECT_EQ(Files(), (std::vector<std::string>{"face.png", "out.png"}));

    // A second run replaces the file.
    ASSERT_EQ(Run("--filters-off face.png out.png").code, 0);
    Image unfiltered = Decoded("out.png");
    EXPECT_EQ(unfiltered, input);  // full size, filters off: the input itself
}

// Checks dimensions only. The 120 x 90 input gives a 4 x 2 sheet of 480 x 180, and --scale 0
// leaves that unchanged because sheet tiles keep the input size.
TEST_F(RenderCli, SheetAndClipSizes) {
    struct Case {
        std::string options;
        int width, height;
    };
    // A clip, unlike a sheet, follows the scale: 105 halves 120 x 90 to 60 x 45. With scale 0 and
    // blur 85 the factor is 45 / 300, and 90 * 45 / 300 = 13.5 is cut down to 13, not rounded up.
    const Case cases[] = {
        {"--sheet", 480, 180},
        {"--sheet --scale 0", 480, 180},
        {"--clip", 120, 90},
        {"--clip --scale 105", 60, 45},
        {"--clip --scale 0 --blur 85", 18, 13},  // 120 * 45 / 300,
                                                 // 90 * 45 / 300
        // A caption row of 13 + 2 * 3 under each row of tiles; the input beside them, 8 apart.
        {"--sheet --labels", 480, 2 * (90 + 19)},
        {"--sheet --labels --compare", 120 + 8 + 480, 2 * (90 + 19)},
    };
    for (const Case& c : cases) {
        const Result r = Run(c.options + " face.png out.png");
        ASSERT_EQ(r.code, 0) << c.options << ": " << r.err;
        const Image out = Decoded("out.png");
        EXPECT_EQ(out.Width(), c.width) << c.options;
        EXPECT_EQ(out.Height(), c.height) << c.options;
    }
}

// Pins which tile sits where by rendering each light and display pair alone and comparing it with
// its cell in the sheet. The order of the two arrays below is the expected layout: lights run
// across, displays run down.
TEST_F(RenderCli, SheetTilesFollowTheDocumentedGrid) {
    ASSERT_EQ(Run("--sheet --scale 180 --intensity 200 face.png sheet.png").code, 0);
    const Image sheet = Decoded("sheet.png");
    const char* lights[] = {"bright-sun", "dawn", "cloudy", "icy"};
    const char* displays[] = {"mip", "amoled"};
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 4; ++column) {
            const std::string options = std::string("--scale 180 --intensity 200 --light ") +
                                        lights[column] + " --display " + displays[row];
            ASSERT_EQ(Run(options + " face.png tile.png").code, 0);
            const Image tile = Decoded("tile.png");
            // Sampling every 7th row and 5th column keeps the loop short and still touches 13 x 24
            // points per tile. Tile (row 1, column 2), for example, starts at x = 240, y = 90.
            for (int y = 0; y < 90; y += 7)
                for (int x = 0; x < 120; x += 5)
                    ASSERT_EQ(sheet.Pixel(column * 120 + x, row * 90 + y), tile.Pixel(x, y))
                        << options << " at " << x << "," << y;
        }
}

// The vision is the last stage of every picture, filters on or off, and the
// vision sheet is a row of the five, at the severity given.
TEST_F(RenderCli, VisionsAndTheVisionSheet) {
    const LightSettings dawn =
        Settings().Light(Lighting::Dawn).Intensity(128).Scale(105).Blur(20).Amoled();
    const Vision deutan{VisionKind::Deutan, 64};
    ASSERT_EQ(
        Run("--light dawn --display amoled --scale 105 --blur 20 --vision deutan --severity 64 "
            "face.png out.png")
            .code,
        0);
    // The filters run first and the vision is applied to their result. Swapping the two calls
    // would describe a different picture.
    Image expected;
    RenderViewer(input, dawn, expected);
    ApplyVision(expected, deutan);
    EXPECT_EQ(Decoded("out.png"), expected);

    // No severity is given here, so the expected value of 100 pins the default. With the filters
    // off, the vision works directly on the input.
    ASSERT_EQ(Run("--filters-off --vision tritan face.png off.png").code, 0);
    Image seen = input;
    ApplyVision(seen, {VisionKind::Tritan, 100});
    EXPECT_EQ(Decoded("off.png"), seen);

    ASSERT_EQ(Run("--clip --scale 105 --vision protan --severity 33 face.png clip.png").code, 0);
    // RenderClip takes the vision as an extra argument, so the clip is compared with one library
    // call and not with a separate ApplyVision step.
    RenderClip(input, Settings().Intensity(128).Scale(105), expected, {VisionKind::Protan, 33});
    EXPECT_EQ(Decoded("clip.png"), expected);
    // Proves the vision changes something. If the program and the library both ignored it, the
    // equality above would still hold.
    EXPECT_NE(Decoded("clip.png"), [&] {
        Image plain;
        RenderClip(input, Settings().Intensity(128).Scale(105), plain);
        return plain;
    }());

    ASSERT_EQ(Run("--vision-sheet --severity 64 --scale 180 face.png sheet.png").code, 0);
    ASSERT_EQ(Run("--vision-sheet --severity 64 --scale 180 --compare face.png compare.png").code,
              0);
    const Image sheet = Decoded("sheet.png"), compare = Decoded("compare.png");
    ASSERT_EQ(sheet.Width(), 5 * 120);
    ASSERT_EQ(sheet.Height(), 90);
    // With --compare the input takes the first 120 columns, then comes the gap, then the five
    // tiles. Tile k therefore starts at 120 + kCompareGap + k * 120.
    ASSERT_EQ(compare.Width(), 120 + kCompareGap + 5 * 120);
    // The loop counter is cast to VisionKind, so the tiles must stand in the order of the enum's
    // values. Each is checked against a single run with the same severity and scale, in the plain
    // sheet and in the compared one.
    for (int kind = 0; kind < kVisionKinds; ++kind) {
        const std::string options =
            std::string("--severity 64 --scale 180 --vision ") + VisionName(VisionKind(kind));
        ASSERT_EQ(Run(options + " face.png tile.png").code, 0);
        const Image tile = Decoded("tile.png");
        for (int y = 0; y < 90; y += 7)
            for (int x = 0; x < 120; x += 5) {
                ASSERT_EQ(sheet.Pixel(kind * 120 + x, y), tile.Pixel(x, y))
                    << options << " at " << x << "," << y;
                ASSERT_EQ(compare.Pixel(120 + kCompareGap + kind * 120 + x, y), tile.Pixel(x, y))
                    << options;
            }
    }
    // Column 0 lies in the input's part of the picture, which must show neither the filters nor a
    // vision.
    for (int y = 0; y < 90; y += 3) ASSERT_EQ(compare.Pixel(0, y), input.Pixel(0, y));

    // With captions: a caption row under the same five tiles.
    ASSERT_EQ(Run("--vision-sheet --labels --severity 64 --scale 180 face.png labelled.png").code,
              0);
    const Image labelled = Decoded("labelled.png");
    ASSERT_EQ(labelled.Width(), 5 * 120);
    ASSERT_EQ(labelled.Height(), 90 + CaptionRowHeight());
    // The captions must not move or tint the tiles, so the labelled sheet has to match the plain
    // one across its full 600 columns down to row 89.
    for (int y = 0; y < 90; y += 5)
        for (int x = 0; x < 600; x += 7)
            ASSERT_EQ(labelled.Pixel(x, y), sheet.Pixel(x, y)) << x << "," << y;
    // Row 90 is the first row below the tiles, and x = 1 is close enough to the edge to meet
    // background and not lettering.
    EXPECT_EQ(WithoutAlpha(labelled.Pixel(1, 90)), kCaptionBackground);

    // A batch sees through the same eyes.
    ASSERT_EQ(Run("--vision mono --severity 95 --out-dir o face.png").code, 0);
    ASSERT_EQ(Run("--vision mono --severity 95 face.png single.png").code, 0);
    EXPECT_EQ(Decoded("o/face.png"), Decoded("single.png"));
}

// The dash sends the report to standard output while the picture still goes to out.png. The test
// looks for fragments of text and does not parse the report, so spacing and key order inside each
// fragment matter. The 10 and 5 are defaults, since only the minimum area is given.
TEST_F(RenderCli, ReportHoldsTheVisionObject) {
    const Result r = Run("--vision deutan --severity 64 --report - --min-area 2 face.png out.png");
    ASSERT_EQ(r.code, 0) << r.err;
    for (const char* text : {"\"vision\": \"deutan\", \"severity\": 64",
                             "\"vision\": {\"severity\": 64, "
                             "\"distinct_de\": 10, \"confused_de\": 5, \"min_area_percent\": 2,",
                             "\"colours\": [", "\"confusions\": [", "\"seen\": {\"protan\": \"#"})
        EXPECT_NE(r.out.find(text), std::string::npos) << text << " in " << r.out;
}

TEST_F(RenderCli, DashReadsStandardInputAndWritesStandardOutput) {
    ASSERT_EQ(Run("--light cloudy face.png file.png").code, 0);
    // The redirection is part of the argument string, so Run has to pass its arguments through a
    // shell.
    const Result piped = Run("--light cloudy - - < face.png");
    ASSERT_EQ(piped.code, 0) << piped.err;
    const Bytes file = ReadBytes(dir / "file.png");
    // The comparison is byte for byte, so one stray message on standard output would break it, as
    // would encoding a piped picture differently from a file.
    EXPECT_EQ(piped.out, std::string(file.begin(), file.end()));
    // /dev/null gives an empty input, which fails as not being a PNG, and the message must name
    // standard input because there is no path to show.
    const Result bad = Run("- out.png < /dev/null");
    EXPECT_EQ(bad.code, 2);
    EXPECT_NE(bad.err.find("standard input: not a PNG file"), std::string::npos) << bad.err;
}

TEST_F(RenderCli, PresetSlotIsReadAndNeverWritten) {
    // The text starts with a UTF-8 byte order mark and uses CRLF line ends, so the reader has to
    // cope with both. "Default" is slot 0 and "Preset3" is slot 3.
    const std::string ini =
        "\xEF\xBB\xBF\r\n[Light]\r\nDefault = 1,0,0,200,105,0,1,2\r\nPreset3 = "
        "3,0,0,255,180,0,0,4\r\n";
    WriteText(dir / "Glintra.ini", ini);
    // Read-only permissions stop an ordinary user from writing but not root, which is why the
    // bytes are also compared at the end.
    fs::permissions(dir / "Glintra.ini", fs::perms::owner_read | fs::perms::group_read);

    // Slot 3 holds 3,0,0,255,180,0,0,4. The equivalent options show how it is read: first value 3
    // is icy, the fourth is intensity 255, the fifth is scale 180 and the last is blue filter 4.
    ASSERT_EQ(Run("--preset Glintra.ini:3 face.png preset.png").code, 0);
    ASSERT_EQ(Run("--light icy --intensity 255 --scale 180 --blue-filter 4 face.png same.png").code,
              0);
    EXPECT_EQ(Decoded("preset.png"), Decoded("same.png"));

    // Options after the preset override single values.
    ASSERT_EQ(Run("--preset Glintra.ini:0 --scale 255 face.png slot0.png").code, 0);
    Image expected;
    RenderViewer(input,
                 Settings().Light(Lighting::Dawn).Intensity(200).FullSize().Amoled().BlueFilter(2),
                 expected);
    EXPECT_EQ(Decoded("slot0.png"), expected);

    const Bytes after = ReadBytes(dir / "Glintra.ini");
    EXPECT_EQ(std::string(after.begin(), after.end()), ini);
    for (const std::string& name : Files()) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;

    const Result missing = Run("--preset nowhere.ini:1 face.png out.png");
    EXPECT_EQ(missing.code, 2);
    EXPECT_NE(missing.err.find("nowhere.ini"), std::string::npos) << missing.err;
}

// Stores the same six colours in several PNG encodings and expects one and the same 24-bit image
// from each. The filters are off so that only the decoding is tested.
TEST_F(RenderCli, EveryPngKindReadsAsItsColours) {
    // A 3 x 2 picture in each kind: red, green, blue over grey 0x40, white, black.
    const Image rgb8 = [] {
        Image img(3, 2, 24);
        // Image colours keep red in the lowest byte, so 0x0000FF is red here, while the PNG rows
        // below list their channels as red, green, blue.
        const Colour c[6] = {0x0000FF, 0x00FF00, 0xFF0000, 0x404040, 0xFFFFFF, 0x000000};
        for (int i = 0; i < 6; ++i) img.SetPixel(i % 3, i / 3, c[i]);
        return img;
    }();
    // The arguments after the size are the bit depth and the PNG colour type: 2 is RGB, 6 is RGBA,
    // 3 is palette and 0 is grey. Samples of 16 bits are stored high byte first, so 64, 9 is
    // 16393, and 16393 / 257 = 63.8 rounds to 64.
    const Bytes kinds[] = {
        MakePng(3, 2, 8, 2,
                {{255, 0, 0, 0, 255, 0, 0, 0, 255}, {64, 64, 64, 255, 255, 255, 0, 0, 0}}),
        MakePng(3, 2, 16, 2,
                {{255, 255, 0, 0, 0, 0, 0, 0, 255, 255, 0, 0, 0, 0, 0, 0, 255, 255},
                 {64, 9, 64, 9, 64, 9, 255, 255, 255, 255, 255, 255, 0, 0, 0, 0, 0, 0}}),
        // RGBA with alpha 0 and 0x80: the colours count, the alpha does not.
        MakePng(3, 2, 8, 6,
                {{255, 0, 0, 0, 0, 255, 0, 128, 0, 0, 255, 255},
                 {64, 64, 64, 0, 255, 255, 255, 0, 0, 0, 0, 0}}),
        MakePng(3, 2, 8, 3, {{0, 1, 2}, {3, 4, 5}},
                {255, 0, 0, 0, 255, 0, 0, 0, 255, 64, 64, 64, 255, 255, 255, 0, 0, 0}),
    };
    const std::string names[] = {"rgb8", "rgb16", "rgba8", "palette"};
    for (int k = 0; k < 4; ++k) {
        WriteBytes(dir / (names[k] + ".png"), kinds[k]);
        const Result r = Run("--filters-off " + names[k] + ".png out.png");
        ASSERT_EQ(r.code, 0) << names[k] << ": " << r.err;
        EXPECT_EQ(Decoded("out.png"), rgb8) << names[k];
    }
    // Grey, 8 and 16 bits.
    const Image grey = [] {
        Image img(2, 1, 24);
        img.SetPixel(0, 0, 0x202020);
        img.SetPixel(1, 0, 0xF0F0F0);
        return img;
    }();
    WriteBytes(dir / "grey8.png", MakePng(2, 1, 8, 0, {{0x20, 0xF0}}));
    // Repeating a byte multiplies it by 257, so 0x2020 is exactly level 32 and both grey files
    // must give the same image.
    WriteBytes(dir / "grey16.png", MakePng(2, 1, 16, 0, {{0x20, 0x20, 0xF0, 0xF0}}));
    for (const char* name : {"grey8.png", "grey16.png"}) {
        ASSERT_EQ(Run(std::string("--filters-off ") + name + " out.png").code, 0) << name;
        EXPECT_EQ(Decoded("out.png"), grey) << name;
    }
}

TEST_F(RenderCli, SixteenBitChannelsRoundToTheNearestLevel) {
    // v * 255 / 65535 rounded; the high byte alone would be one level off for
    // the values just below a level's middle.
    struct Case {
        std::uint16_t in;
        std::uint8_t out;
    };
    // Since 65535 / 255 = 257, the level is the value divided by 257 and rounded. 0x0080 is 128 /
    // 257 = 0.498 and gives 0, while 0x0081 gives 0.502 and so 1. 0xF001 gives 239.07 and so 239,
    // although its high byte is 240.
    const Case cases[] = {{0x0000, 0},   {0x0080, 0},   {0x0081, 1},   {0x2077, 32},
                          {0xF001, 239}, {0xF080, 240}, {0xFF7F, 255}, {0xFFFF, 255}};
    const int n = int(std::size(cases));
    Bytes row;
    // PNG stores 16-bit samples with the high byte first, so the shifted byte goes in before the
    // low one.
    for (const Case& c : cases)
        row.insert(row.end(), {std::uint8_t(c.in >> 8), std::uint8_t(c.in)});
    WriteBytes(dir / "grey16.png", MakePng(n, 1, 16, 0, {row}));
    ASSERT_EQ(Run("--filters-off grey16.png out.png").code, 0);
    const Image out = Decoded("out.png");
    ASSERT_EQ(out.Width(), n);
    for (int i = 0; i < n; ++i) {
        // Multiplying by 0x010101 repeats the grey level in all three channels. The mask drops the
        // top byte, which is not part of the colour.
        EXPECT_EQ(out.Pixel(i, 0) & 0xFFFFFF, cases[i].out * 0x010101u)
            << "0x" << std::hex << cases[i].in;
    }
}

// Each case must fail before anything is written: exit code 2, one prefixed line on standard
// error, nothing on standard output and no out.png. Messages are checked by fragments only, so
// their wording may change around those.
TEST_F(RenderCli, ErrorsExitWith2OnOneLineAndLeaveNoFile) {
    WriteText(dir / "notes.png", "these are notes, not a picture\n");
    Bytes truncated = EncodePng(input);
    // The first 60 bytes still hold the 8-byte signature and the 25-byte header chunk, so the file
    // is recognised as a PNG and fails as damaged.
    truncated.resize(60);
    WriteBytes(dir / "cut.png", truncated);
    // Each size is chosen to cross one limit. 9000 exceeds 8192 by itself. 3000 fits alone, but
    // not four or five times side by side. 1400 fits a plain vision sheet and fails only when
    // --compare adds a sixth picture. 4080 fits a plain sheet and fails only with captions.
    WriteBytes(dir / "huge.png", MakePng(9000, 1, 8, 0, {Bytes(9000, 0)}));
    WriteBytes(dir / "wide.png", MakePng(3000, 1, 8, 0, {Bytes(3000, 0)}));
    WriteBytes(dir / "narrow.png", MakePng(1400, 1, 8, 0, {Bytes(1400, 0)}));
    WriteBytes(dir / "tall.png", MakePng(1, 4080, 8, 0, std::vector<Bytes>(4080, Bytes(1, 0))));
    WriteText(dir / "kept.png", "old content");
    struct Case {
        std::string args;
        std::vector<std::string> mentions;
    };
    // The limits in the messages keep the whole output within 8192 x 8192. Four tiles allow 8192 /
    // 4 = 2048 and five allow 1638. Five plus the input and a gap of 8 allow (8192 - 8) / 6 =
    // 1364. Captions take 19 rows each, so two rows of tiles allow 8192 / 2 - 19 = 4077 and one
    // row allows 8173.
    const Case cases[] = {
        {"missing.png out.png", {"missing.png: no such file"}},
        {"notes.png out.png", {"notes.png: not a PNG file"}},
        {"cut.png out.png", {"cut.png: damaged PNG file"}},
        {"huge.png out.png", {"huge.png", "9000 x 1", "8192 x 8192"}},
        {"--sheet wide.png out.png", {"wide.png", "3000 x 1", "2048 x 4096", "--sheet"}},
        {"--sheet --labels tall.png out.png",
         {"tall.png", "1 x 4080", "2048 x 4077", "--sheet --labels"}},
        {"--vision-sheet wide.png out.png",
         {"wide.png", "3000 x 1", "1638 x 8192", "--vision-sheet"}},
        {"--vision-sheet --compare narrow.png out.png",
         {"narrow.png", "1400 x 1", "1364 x 8192", "--vision-sheet --compare"}},
        {"--vision-sheet --compare --labels wide.png out.png",
         {"wide.png", "1364 x 8173", "--vision-sheet --compare --labels"}},
        {". out.png", {".: is a folder"}},
        {"--blur 256 face.png out.png", {"--blur", "256", "0..255"}},
        {"--blue-filter=9 face.png out.png", {"--blue-filter", "0..5"}},
        {"--light sunset face.png out.png", {"--light", "bright-sun, dawn, cloudy, icy"}},
        {"--display oled face.png out.png", {"--display", "mip, amoled"}},
        {"--scale x face.png out.png", {"--scale", "0..255"}},
        {"--preset Glintra.ini face.png out.png", {"--preset", "0..9"}},
        {"face.png", {"expected INPUT.png and OUTPUT.png"}},
        {"face.png no-such-folder/out.png", {"no-such-folder/out.png: cannot be written"}},
        {"notes.png kept.png", {"notes.png: not a PNG file"}},
    };
    for (const Case& c : cases) {
        const Result r = Run(c.args);
        EXPECT_EQ(r.code, 2) << c.args;
        // This must stop the test first. For an empty string, find gives npos and size() - 1 wraps
        // to the same value, so the one-line check below would pass.
        ASSERT_FALSE(r.err.empty()) << c.args;
        // The first newline has to be the last character, which means exactly one line.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << c.args << ": " << r.err;
        EXPECT_EQ(r.err.rfind("glintra-render: ", 0), 0u) << r.err;
        for (const std::string& m : c.mentions)
            EXPECT_NE(r.err.find(m), std::string::npos) << "'" << r.err << "' lacks '" << m << "'";
        EXPECT_FALSE(fs::exists(dir / "out.png")) << c.args;
        EXPECT_EQ(r.out, "") << c.args;
    }
    // The full listing also rules out temporary files and a folder made for the output that could
    // not be written.
    EXPECT_EQ(Files(),
              (std::vector<std::string>{"cut.png", "face.png", "huge.png", "kept.png", "narrow.png",
                                        "notes.png", "tall.png", "wide.png"}));
    // The last case had a bad input and an existing output, so the input has to be refused before
    // the old file is touched.
    const Bytes kept = ReadBytes(dir / "kept.png");
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "old content");
}

// ---- hostile inputs, presets and outputs ---------------------------------

// A device node of the given kind in the test folder (never a real /dev entry). Only
// root may make one (CI runs as root); elsewhere the cases that need one are left out.
bool MakeDevice(const fs::path& p, unsigned minor) {
    return ::mknod(p.c_str(), S_IFCHR | 0666, makedev(1, minor)) == 0;
}

// symlink_status does not follow links, so a link is reported as a link and not as its target. The
// error code keeps a missing path from throwing.
fs::file_type TypeOf(const fs::path& p) {
    std::error_code ec;
    return fs::symlink_status(p, ec).type();
}

// Follows links and keeps the permission, setuid, setgid and sticky bits. The structure starts
// zeroed, so a path that cannot be read gives 0.
unsigned ModeOf(const fs::path& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_mode & 07777;
}

// Unlike the fragment checks above, these cases pin the end of each message in full. They also
// show that special files are recognised by type before being read, since a FIFO without a writer
// would block and a zero device never ends.
TEST_F(RenderCli, HostileInputsAndPresetsGiveOneLineAndExit2) {
    const Bytes pixel = Scanlines({{1, 2, 3}});
    // A valid start of a PNG followed by an IDAT chunk that claims 0xFFFFFFFF bytes and holds
    // none. PNG limits a chunk to 2^31 - 1 bytes, so the length has to be refused before memory is
    // taken for it.
    Bytes hugeIdat = {0x89, 'P',  'N',  'G',  '\r', '\n', 0x1A, '\n', 0,    0,   0,   13,  'I', 'H',
                      'D',  'R',  0,    0,    0,    4,    0,    0,    0,    4,   8,   2,   0,   0,
                      0,    0x26, 0x93, 0x09, 0x29, 0xFF, 0xFF, 0xFF, 0xFF, 'I', 'D', 'A', 'T'};
    Bytes noEnd = PngFile(Header(1, 1, 8, 2), Deflated(pixel));
    // An IEND chunk is 12 bytes: length, type and checksum with no data. Cutting it leaves
    // complete image data and only the end missing.
    noEnd.resize(noEnd.size() - 12);
    Bytes badCrc = PngFile(Header(1, 1, 8, 2), Deflated(pixel));
    // The last byte belongs to the checksum of the final chunk, so checking has to continue after
    // the pixels are complete.
    badCrc.back() ^= 1;
    WriteBytes(dir / "idat-2g.png", hugeIdat);
    // 16 MiB of zeros pack into a small file whose header promises a single pixel, so the reader
    // has to stop at the expected amount and not inflate the rest.
    WriteBytes(dir / "bomb.png",
               PngFile(Header(1, 1, 8, 2), Deflated(Bytes(std::size_t(16) << 20, 0), 9)));
    WriteBytes(dir / "no-iend.png", noEnd);
    WriteBytes(dir / "empty-idat.png", PngFile(Header(1, 1, 8, 2), {}));
    // There is no image data in this file, yet the expected message is about the size, so the
    // dimensions have to be checked before the data.
    WriteBytes(dir / "20000.png", PngFile(Header(20000, 20000, 8, 2), {}));
    WriteBytes(dir / "0x0.png", PngFile(Header(0, 0, 8, 2), {}));
    WriteBytes(dir / "0x7.png", PngFile(Header(0, 7, 8, 2), {}));
    WriteBytes(dir / "bad-crc.png", badCrc);
    // The palette has three bytes, which is one colour, so index 0 is valid and index 9 is not.
    WriteBytes(dir / "index.png", MakePng(2, 1, 8, 3, {{0, 9}}, {1, 2, 3}));
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
    const bool devices = MakeDevice(dir / "zero", 5);
    fs::create_directory(dir / "folder");
    {
        // The block closes the stream, so the file is complete on disk before the program runs.
        // Its 64 lines of 1 MiB are far above the 1 MiB limit for presets.
        std::ofstream big(dir / "big.ini", std::ios::binary);
        const std::string lines(1 << 20, 'x');
        for (int i = 0; i < 64; ++i) big << lines << '\n';
    }
    struct Case {
        std::string args;
        std::string message;  // the whole line after "glintra-render: "
    };
    const std::string allowed = " (allowed 1 x 1 up to 8192 x 8192)";
    const Case cases[] = {
        {"idat-2g.png out.png",
         "idat-2g.png: damaged PNG file (chunk exceeds maximum standard length)"},
        {"bomb.png out.png",
         "bomb.png: damaged PNG file (more image data than its 1 x 1 pixels hold)"},
        {"no-iend.png out.png", "no-iend.png: damaged PNG file (the file ends early)"},
        {"empty-idat.png out.png",
         "empty-idat.png: damaged PNG file (image data ends before the last row)"},
        {"20000.png out.png", "20000.png: image is 20000 x 20000 pixels" + allowed},
        {"0x0.png out.png", "0x0.png: image is 0 x 0 pixels" + allowed},
        {"0x7.png out.png", "0x7.png: image is 0 x 7 pixels" + allowed},
        {"bad-crc.png out.png", "bad-crc.png: damaged PNG file (invalid chunk checksum)"},
        {"index.png out.png",
         "index.png: damaged PNG file (palette index 9 outside its 1 colours)"},
        {"fifo out.png", "fifo: is a FIFO, not a regular file"},
        {"zero out.png", "zero: is a device, not a regular file"},
        {"--preset fifo:0 face.png out.png",
         "cannot read preset file \"fifo\": is a FIFO, not a regular file"},
        {"--preset zero:0 face.png out.png",
         "cannot read preset file \"zero\": is a device, not a regular file"},
        {"--preset folder:0 face.png out.png",
         "cannot read preset file \"folder\": is a folder, not a file"},
        {"--preset big.ini:0 face.png out.png",
         "cannot read preset file \"big.ini\": is larger than 1 MiB"},
    };
    for (const Case& c : cases) {
        if (!devices && c.args.find("zero") != std::string::npos) continue;
        const Result r = Run(c.args);
        EXPECT_EQ(r.code, 2) << c.args;
        // One line, ending in the message (a preset's names its option first).
        const std::string tail = c.message + "\n";
        EXPECT_EQ(r.err.rfind("glintra-render: ", 0), 0u) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
        // The length test comes first because a shorter message would make the unsigned
        // subtraction wrap and compare would throw.
        EXPECT_TRUE(r.err.size() >= tail.size() &&
                    r.err.compare(r.err.size() - tail.size(), tail.size(), tail) == 0)
            << "'" << r.err << "' does not end in '" << c.message << "'";
        EXPECT_FALSE(fs::exists(dir / "out.png")) << c.args;
    }
    // A refused input has to be left as it was, so the special files are still there with their
    // types.
    EXPECT_EQ(TypeOf(dir / "fifo"), fs::file_type::fifo);
    if (devices) {
        EXPECT_EQ(TypeOf(dir / "zero"), fs::file_type::character);
    }
}

// Writes the same picture to different kinds of existing and new outputs. Regular files must get
// the new content and keep their mode, links must stay links and lead to the new content, and
// devices and FIFOs must be written into, not replaced.
TEST_F(RenderCli, OutputsAreReplacedSafelyOrWrittenInto) {
    ASSERT_EQ(Run("face.png expected.png").code, 0);
    const Bytes expected = ReadBytes(dir / "expected.png");
    WriteText(dir / "private.png", "old");
    ::chmod((dir / "private.png").c_str(), 0600);
    // As root the owner and group are kept too (anyone else may not give a file away).
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown((dir / "private.png").c_str(), 4321, 8765), 0);
    }
    // Nobody has write permission on this file, yet the run must succeed. Replacing a file needs
    // write permission on its folder, not on the file itself.
    WriteText(dir / "protected.png", "old");
    ::chmod((dir / "protected.png").c_str(), 0444);
    WriteText(dir / "real.png", "old");
    fs::create_symlink("real.png", dir / "link.png");
    // The target does not exist yet, so the program has to create made.png through the link and
    // not put a file in the link's place.
    fs::create_symlink("made.png", dir / "dangling.png");
    const bool devices = MakeDevice(dir / "null", 3);
    // The names are 249 and 255 bytes long with their extension. 255 is the usual limit for one
    // name on Linux, so a temporary name made by adding to the output's name would be too long.
    const std::string name249 = std::string(245, 'n') + ".png";
    const std::string name255 = std::string(251, 'm') + ".png";
    struct Case {
        std::string output;   // the name given
        std::string written;  // where the PNG must be afterwards ("" for none)
        unsigned mode;        // its permission bits, 0 to skip
    };
    const Case cases[] = {
        {"private.png", "private.png", 0600},
        {"protected.png", "protected.png", 0444},
        {"link.png", "real.png", 0},
        {"dangling.png", "made.png", 0},
        {name249, name249, 0},
        {name255, name255, 0},
        {"null", "", 0},
    };
    for (const Case& c : cases) {
        if (!devices && c.output == "null") continue;
        const Result r = Run("face.png " + c.output);
        ASSERT_EQ(r.code, 0) << c.output << ": " << r.err;
        if (!c.written.empty()) {
            EXPECT_EQ(ReadBytes(dir / c.written), expected) << c.output;
        }
        if (c.mode != 0) {
            EXPECT_EQ(ModeOf(dir / c.written), c.mode) << c.output;
        }
    }
    if (root) {
        struct stat st {};
        ASSERT_EQ(::stat((dir / "private.png").c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, 4321u);
        EXPECT_EQ(st.st_gid, 8765u);
    }
    // The content checks above read real.png and made.png, so only this shows that the links
    // themselves survived.
    EXPECT_EQ(TypeOf(dir / "link.png"), fs::file_type::symlink);
    EXPECT_EQ(TypeOf(dir / "dangling.png"), fs::file_type::symlink);
    if (devices) {
        EXPECT_EQ(TypeOf(dir / "null"), fs::file_type::character);
    }
    for (const std::string& name : Files()) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;

    // A FIFO gets the bytes through it and stays a FIFO. The test holds the
    // reading end open before the program starts (a FIFO nobody reads is
    // refused at once), and reads until the program has ended.
    ASSERT_EQ(::mkfifo((dir / "fifo.png").c_str(), 0644), 0);
    // O_NONBLOCK lets the open return without a writer. Later reads then give 0 or an error when
    // nothing is waiting, and the loop can look at the child in between.
    const int reader = ::open((dir / "fifo.png").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    // The parent has to read while the program writes, because a pipe holds a limited amount and
    // the writer blocks when it is full. That is why the program is started by hand here and not
    // with Run.
    const pid_t child = ::fork();
    // The alarm survives execl, so a program that hangs is killed after 60 seconds and the loop
    // below can end. _exit leaves without running the test process's own exit handlers or flushing
    // its buffers a second time.
    if (child == 0) {
        ::alarm(60);
        if (::chdir(dir.c_str()) != 0) ::_exit(127);
        ::execl(GLINTRA_RENDER_EXE, GLINTRA_RENDER_EXE, "face.png", "fifo.png", nullptr);
        ::_exit(127);
    }
    ASSERT_GT(child, 0);
    Bytes got;
    int status = 0;
    // Reads until nothing is waiting, then asks whether the child has ended. Once it has, the loop
    // goes round again before stopping, because bytes may have arrived between the last empty read
    // and the exit.
    for (bool ended = false;;) {
        std::uint8_t buffer[4096];
        const ssize_t n = ::read(reader, buffer, sizeof buffer);
        if (n > 0) {
            got.insert(got.end(), buffer, buffer + n);
            continue;
        }
        if (ended) break;  // drained after the end
        // With WNOHANG waitpid gives 0 while the child still runs and its id once it has been
        // collected, and status is filled in at that point.
        ended = ::waitpid(child, &status, WNOHANG) == child;
        if (!ended) ::usleep(1000);
    }
    ::close(reader);
    // A child killed by the alarm did not exit normally, so WIFEXITED is false and the test fails
    // even if all bytes arrived.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(got, expected);
    EXPECT_EQ(TypeOf(dir / "fifo.png"), fs::file_type::fifo);
}

TEST_F(RenderCli, WriteFailuresAreReportedAndDestroyNothing) {
    // Every write to this device fails: no space left.
    if (!MakeDevice(dir / "full", 7)) GTEST_SKIP() << "making a device node needs root";
    WriteText(dir / "kept.png", "old content");
    struct Case {
        std::string args, output, message;
    };
    // The second field is where standard output goes. Pointing it at the full device makes the
    // picture, the help and the version text fail, which needs the program to check its writes and
    // not assume they worked.
    const Case cases[] = {
        {"face.png full", "stdout.txt", "full: cannot be written (No space left on device)"},
        {"face.png -", "full", "output: cannot write to standard output (No space left on device)"},
        {"--help", "full", "cannot write to standard output (No space left on device)"},
        {"--version", "full", "cannot write to standard output (No space left on device)"},
        {"face.png folder-missing/kept.png", "stdout.txt",
         "folder-missing/kept.png: cannot be written (No such file or directory)"},
    };
    for (const Case& c : cases) {
        const Result r = Run(c.args, c.output);
        EXPECT_EQ(r.code, 2) << c.args;
        // The whole of standard error is compared, including the system's reason, so a second
        // message or a different wording fails.
        EXPECT_EQ(r.err, "glintra-render: " + c.message + "\n") << c.args;
    }
    // The device must still be a device: a program that replaced it with a regular file would have
    // hidden the write error.
    EXPECT_EQ(TypeOf(dir / "full"), fs::file_type::character);
    EXPECT_EQ(Files(), (std::vector<std::string>{"face.png", "full", "kept.png"}));
}

TEST_F(RenderCli, HelpAndVersion) {
    const Result help = Run("--help");
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("Usage: glintra-render [options] INPUT.png OUTPUT.png"),
              std::string::npos);
    // Equality with UsageText() shows that the help is printed complete and with nothing added.
    // The literal usage line above is needed too, since a change in UsageText() would alter both
    // sides here.
    EXPECT_EQ(help.out, UsageText());
    const Result version = Run("--version");
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out, VersionText());
}

}  // namespace
}  // namespace glintra::render
