// The always-on check on frames made in memory: runs of lit pixels, the lit
// share, the verdict, the heat map and the timing of recorded frames by
// their names. Every expected figure is worked out by hand from the frames.
#include "tools/glintra-render/aod_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/glintra-render/heat_colours.h"

namespace glintra::render {
namespace {

// The colour of a pixel drawn as `c`: '#' white, 'r', 'g', '+' (or 'b') a 1
// in red, green or blue alone (the dimmest lit pixels), '.' black.
Colour Drawn(char c) {
    switch (c) {
        case '#':
            return 0xFFFFFF;
        case 'r':
            return ComposeColour(1, 0, 0);
        case 'g':
            return ComposeColour(0, 1, 0);
        case 'b':
        case '+':
            return ComposeColour(0, 0, 1);
        default:
            return 0;
    }
}

// A frame drawn as text, one string per row.
Image Frame(const std::vector<std::string>& rows, int bits = 24) {
    Image img(int(rows.front().size()), int(rows.size()), bits);
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x)
            img.SetPixel(x, y, Drawn(rows[std::size_t(y)][std::size_t(x)]));
    return img;
}

struct Shown {
    std::vector<std::string> frame;
    std::uint32_t ms;
};

AodCheck CheckOf(const std::vector<Shown>& sequence, AodLimits limits = {}) {
    const Image first = Frame(sequence.front().frame);
    AodCheck check(first.Width(), first.Height(), limits);
    for (const Shown& s : sequence) check.AddFrame(Frame(s.frame), s.ms);
    return check;
}

// One pixel of 20 lit (5 %, within the lit limit) or none.
const std::vector<std::string> kOn = {"#" + std::string(19, '.')};
const std::vector<std::string> kOff = {std::string(20, '.')};
const std::vector<std::string> kDim = {"+" + std::string(19, '.')};
constexpr std::uint32_t kMinute = 60'000;

TEST(AodCheck, RunsOfLitTimeAgainstTheTimeLimit) {
    struct Case {
        const char* what;
        std::vector<Shown> sequence;
        std::uint64_t longestMs;
        std::int64_t over;
    };
    const Case cases[] = {
        {"three minutes in a row is the limit itself",
         {{kOn, kMinute}, {kOn, kMinute}, {kOn, kMinute}},
         180'000,
         0},
        {"a fourth minute breaks it",
         {{kOn, kMinute}, {kOn, kMinute}, {kOn, kMinute}, {kOn, kMinute}},
         240'000,
         1},
        {"one second more breaks it", {{kOn, 60'000}, {kOn, 61'000}, {kOn, 60'000}}, 181'000, 1},
        {"one dark frame ends the run",
         {{kOn, kMinute}, {kOn, kMinute}, {kOff, kMinute}, {kOn, kMinute}, {kOn, kMinute}},
         120'000,
         0},
        {"a run after the break is counted afresh",
         {{kOn, kMinute},
          {kOff, kMinute},
          {kOn, kMinute},
          {kOn, kMinute},
          {kOn, kMinute},
          {kOn, kMinute}},
         240'000,
         1},
        {"the dimmest lit pixel counts as lit", {{kDim, 200'000}}, 200'000, 1},
        {"one frame is one run", {{kOn, kMinute}}, 60'000, 0},
        {"a limit of 0: a millisecond lit breaks it", {{kOn, 1}, {kOff, 1}}, 1, -1},
        {"nothing lit", {{kOff, kMinute}, {kOff, kMinute}}, 0, 0},
    };
    for (Case c : cases) {
        // over -1: one pixel over a time limit of 0.
        const AodLimits limits{10'000, c.over < 0 ? 0 : 180'000};
        c.over = std::abs(c.over);
        const AodSummary s = CheckOf(c.sequence, limits).Summary();
        EXPECT_EQ(s.longestLitMs, c.longestMs) << c.what;
        EXPECT_EQ(s.pixelsOverTimeLimit, c.over) << c.what;
        EXPECT_EQ(s.timeLimitBroken, c.over > 0) << c.what;
        EXPECT_EQ(s.Passed(), c.over == 0) << c.what;
        EXPECT_EQ(s.longestX, c.longestMs > 0 ? 0 : -1) << c.what;
    }
}

TEST(AodCheck, LongestPixelIsTheFirstToReachTheLongestRun) {
    // (1, 0) reaches 120 s in the second frame, (0, 1) only in the third.
    const AodSummary s = CheckOf({{{"..", "#."}, kMinute},
                                  {{".#", "#."}, kMinute},
                                  {{".#", ".."}, kMinute},
                                  {{"..", ".."}, kMinute}})
                             .Summary();
    EXPECT_EQ(s.longestLitMs, 120'000u);
    EXPECT_EQ(s.longestX, 0);
    EXPECT_EQ(s.longestY, 1);
    EXPECT_EQ(s.totalMs, 240'000u);
    EXPECT_EQ(s.frames, 4);
}

TEST(AodCheck, LitShareAgainstTheLitLimit) {
    // 10 x 10 frames: n lit pixels are n %.
    const auto framed = [](int lit) {
        std::vector<std::string> rows(10, std::string(10, '.'));
        for (int i = 0; i < lit; ++i) rows[std::size_t(i / 10)][std::size_t(i % 10)] = '#';
        return rows;
    };
    struct Case {
        std::vector<int> litPerFrame;
        std::int64_t limitMilli;
        int worst;
        bool broken;
    };
    const Case cases[] = {
        {{3, 10, 2}, 10'000, 1, false},  // exactly 10 % passes
        {{3, 11, 2}, 10'000, 1, true},   // one pixel more fails
        {{11, 4, 11}, 10'000, 0, true},  // the first of equal frames is the worst
        {{5, 5}, 5'000, 0, false},       // a limit of 5 %
        {{1}, 0, 0, true},               // a limit of 0: any lit pixel
        {{0}, 0, 0, false},
        {{11}, 10'999, 0, true},  // thousandths of a per cent count
        {{11}, 11'000, 0, false},
    };
    for (const Case& c : cases) {
        std::vector<Shown> sequence;
        for (int lit : c.litPerFrame) sequence.push_back({framed(lit), 1000});
        const AodSummary s = CheckOf(sequence, {c.limitMilli, 180'000}).Summary();
        EXPECT_EQ(s.worstFrame, c.worst) << c.litPerFrame.front();
        EXPECT_EQ(s.worstLitPixels, c.litPerFrame[std::size_t(c.worst)]);
        EXPECT_DOUBLE_EQ(s.WorstLitPercent(), double(c.litPerFrame[std::size_t(c.worst)]));
        EXPECT_EQ(s.litLimitBroken, c.broken) << "limit " << c.limitMilli;
        EXPECT_EQ(s.Passed(), !c.broken);
    }
}

TEST(AodCheck, LitLimitIsExactOnAWatchSizedFrame) {
    // 454 x 454 = 206116 pixels: 10 % is 20611.6, so 20611 pass and 20612 fail.
    const std::int64_t pixels = 454 * 454;
    EXPECT_FALSE(AboveLitLimit(20611, pixels, 10'000));
    EXPECT_TRUE(AboveLitLimit(20612, pixels, 10'000));
    EXPECT_FALSE(AboveLitLimit(pixels, pixels, 100'000));
    // The share of the smallest frames: one pixel, lit, is all of it.
    EXPECT_DOUBLE_EQ(LitPercent(1, 1), 100.0);
    EXPECT_DOUBLE_EQ(LitPercent(1, 2), 50.0);
    EXPECT_DOUBLE_EQ(LitPercent(0, 0), 0.0);
}

TEST(AodCheck, AddFrameCountsLitPixelsOfEitherDepth) {
    for (int bits : {24, 32}) {
        AodCheck check(3, 2, {});
        EXPECT_EQ(check.AddFrame(Frame({"#.+", "..#"}, bits), 1000), 3) << bits;
        EXPECT_EQ(check.AddFrame(Frame({"...", "..."}, bits), 1000), 0) << bits;
        // Each channel alone lights a pixel.
        EXPECT_EQ(check.AddFrame(Frame({"r.g", ".b."}, bits), 1000), 3) << bits;
        EXPECT_EQ(check.AddFrame(Frame({"..g", "..."}, bits), 1000), 1) << bits;
    }
}

TEST(AodCheck, HeatMapShowsTheShareOfTimeLitAndFlagsLongRuns) {
    // Four minutes: (0,0) never lit, (1,0) one minute, (2,0) two, (3,0) three
    // in a row, (0,1) three with a break, (1,1) four in a row.
    const AodCheck check = CheckOf({{{"...#", "##.."}, kMinute},
                                    {{"..##", ".#.."}, kMinute},
                                    {{"..##", "##.."}, kMinute},
                                    {{".#..", "##.."}, kMinute}});
    Image heat;
    check.DrawHeatmap(heat);
    ASSERT_EQ(heat.Width(), 4);
    ASSERT_EQ(heat.Height(), 2);
    EXPECT_EQ(heat.BitsPerPixel(), 24);
    const auto& map = HeatMapColours();
    EXPECT_EQ(WithoutAlpha(heat.Pixel(0, 0)), kNeverLitColour);
    EXPECT_EQ(WithoutAlpha(heat.Pixel(1, 0)), map[63]);   // 1/4: 255 / 4 = 63
    EXPECT_EQ(WithoutAlpha(heat.Pixel(2, 0)), map[127]);  // 2/4: 510 / 4 = 127
    EXPECT_EQ(WithoutAlpha(heat.Pixel(3, 0)), map[191]);  // 3/4 in a row, at the limit
    EXPECT_EQ(WithoutAlpha(heat.Pixel(0, 1)), map[191]);  // 3/4 with a break
    EXPECT_EQ(WithoutAlpha(heat.Pixel(1, 1)), kOverTimeLimitColour);
    EXPECT_EQ(WithoutAlpha(heat.Pixel(2, 1)), kNeverLitColour);
    EXPECT_EQ(check.Summary().pixelsOverTimeLimit, 1);
}

TEST(AodCheck, HeatColoursAreViridisAndTheFlagIsNotAmongThem) {
    const auto& map = HeatMapColours();
    EXPECT_EQ(map.front(), ComposeColour(68, 1, 84));
    EXPECT_EQ(map[128], ComposeColour(33, 145, 140));
    EXPECT_EQ(map.back(), ComposeColour(253, 231, 37));
    EXPECT_EQ(HeatStep(1, 240'000), 0);
    EXPECT_EQ(HeatStep(239'999, 240'000), 254);
    EXPECT_EQ(HeatStep(240'000, 240'000), 255);
    for (std::size_t i = 0; i < map.size(); ++i) {
        // Far from both the flag and black in at least one channel.
        const auto far = [&](Colour other) {
            const int dr = int(RedOf(map[i])) - int(RedOf(other));
            const int dg = int(GreenOf(map[i])) - int(GreenOf(other));
            const int db = int(BlueOf(map[i])) - int(BlueOf(other));
            return std::max({std::abs(dr), std::abs(dg), std::abs(db)}) >= 64;
        };
        EXPECT_TRUE(far(kOverTimeLimitColour)) << i;
        EXPECT_TRUE(far(kNeverLitColour)) << i;
    }
}

TEST(FrameDurations, ByIntervalOrByTheTimesInTheNames) {
    struct Case {
        std::vector<std::string> files;
        std::uint32_t intervalMs;
        std::vector<std::uint32_t> expected;
    };
    const Case cases[] = {
        {{"a.png", "b.png", "c.png"}, 60'000, {60'000, 60'000, 60'000}},
        {{"one.png"}, 500, {500}},
        {{"0000000.png", "0060000.png", "0121000.png"}, 0, {60'000, 61'000, 61'000}},
        // Only the leading digits of the base name count, not the folders'.
        {{"rec-2026/0000500-x.png", "rec-2026/0001500.png"}, 0, {1000, 1000}},
        {{"/tmp/7/25.png", "/tmp/7/31"}, 0, {6, 6}},
        {{"0.png", "000000000000001.png"}, 0, {1, 1}},  // 15 digits are read
    };
    std::vector<std::uint32_t> durations = {7};  // replaced, never added to
    for (const Case& c : cases) {
        std::string error;
        EXPECT_TRUE(FrameDurations(c.files, c.intervalMs, durations, error)) << error;
        EXPECT_EQ(durations, c.expected) << c.files.front();
    }
}

TEST(FrameDurations, NamesThatCannotTimeTheFramesAreErrorsNamingTheFile) {
    struct Case {
        std::vector<std::string> files;
        std::uint32_t intervalMs;
        std::string error;
    };
    const Case cases[] = {
        {{"0000000.png", "shot.png"},
         0,
         "shot.png: its name does not begin with a time in milliseconds (as 0060000.png; or "
         "give --interval S)"},
        {{"0060000.png", "0000000.png"},
         0,
         "0000000.png: its time (0 ms) does not come after the frame before it (0060000.png, "
         "60000 ms); give the frames in time order"},
        {{"5.png", "5.png"},
         0,
         "5.png: its time (5 ms) does not come after the frame before it (5.png, 5 ms); give "
         "the frames in time order"},
        {{"0000000.png"},
         0,
         "--interval names: a single frame has no next frame to time it by (give --interval S)"},
        {{"0.png", "1234567890123456.png"},
         0,
         "1234567890123456.png: the time its name begins with has more than 15 digits"},
        {{"0.png", "4294967295.png"},
         0,
         "the frames' names span more than 4294967.295 s, the longest sequence that can be "
         "checked"},
        {{"0.png", "4294967294.png", "4294967295.png"},
         0,
         "the frames' names span more than 4294967.295 s, the longest sequence that can be "
         "checked"},
        {std::vector<std::string>(50'000, "f.png"), 86'400'000,
         "50000 frames of 86400 s last longer than 4294967.295 s, the longest sequence that can "
         "be checked"},
    };
    for (const Case& c : cases) {
        std::vector<std::uint32_t> durations;
        std::string error;
        EXPECT_FALSE(FrameDurations(c.files, c.intervalMs, durations, error)) << c.files.back();
        EXPECT_EQ(error, c.error);
    }
}

TEST(FrameDurations, TheLongestSequenceFitsExactly) {
    // 2^32 - 1 ms in all: three frames of 1431655765 ms, from any start,
    // also one later than the longest sequence (frames cut from the end of a
    // long recording): only the span counts.
    for (const std::int64_t start : {std::int64_t(0), std::int64_t(1000), std::int64_t(1'000'000'000'000)}) {
        const auto name = [&](std::int64_t ms) { return std::to_string(start + ms) + ".png"; };
        std::vector<std::uint32_t> durations;
        std::string error;
        EXPECT_TRUE(
            FrameDurations({name(0), name(1431655765), name(2863311530)}, 0, durations, error))
            << error;
        EXPECT_EQ(durations, std::vector<std::uint32_t>(3, 1431655765u)) << start;
        EXPECT_FALSE(
            FrameDurations({name(0), name(1431655765), name(2863311531)}, 0, durations, error))
            << start;
    }
}

TEST(FrameDurations, TheLongestSequenceFitsExactlyByInterval) {
    std::vector<std::uint32_t> durations;
    std::string error;
    EXPECT_TRUE(FrameDurations({"a", "b", "c"}, 1431655765, durations, error)) << error;
    EXPECT_FALSE(FrameDurations({"a", "b", "c", "d"}, 1431655765, durations, error));
}

TEST(SecondsText, WholeAndFractionsWithoutTrailingZeros) {
    EXPECT_EQ(SecondsText(180'000), "180");
    EXPECT_EQ(SecondsText(180'500), "180.5");
    EXPECT_EQ(SecondsText(1), "0.001");
    EXPECT_EQ(SecondsText(4'294'967'295), "4294967.295");
}

}  // namespace
}  // namespace glintra::render
