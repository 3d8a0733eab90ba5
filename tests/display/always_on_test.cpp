// The always-on rules on frames made in memory: runs of lit pixels, the lit
// and luminance shares, the verdict, the heat map and the luminance map.
// Every expected figure is worked out by hand from the frames.
#include "display/always_on.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "display/heat_colours.h"
#include "display/simd.h"

namespace glintra {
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
        {"a run of a millisecond ends in the dark too",
         {{kOn, 1}, {kOff, kMinute}, {kOn, kMinute}},
         60'000,
         0},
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
        EXPECT_EQ(check.AddFrame(Frame({"#.+", "..#"}, bits), 1000).litPixels, 3) << bits;
        EXPECT_EQ(check.AddFrame(Frame({"...", "..."}, bits), 1000).litPixels, 0) << bits;
        // Each channel alone lights a pixel.
        EXPECT_EQ(check.AddFrame(Frame({"r.g", ".b."}, bits), 1000).litPixels, 3) << bits;
        EXPECT_EQ(check.AddFrame(Frame({"..g", "..."}, bits), 1000).litPixels, 1) << bits;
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

// A frame of `side` x `side` pixels whose first `count` pixels are `colour`.
Image FirstPixels(int side, int count, Colour colour) {
    Image img(side, side, 24);
    for (int i = 0; i < count; ++i) img.SetPixel(i % side, i / side, colour);
    return img;
}

TEST(Luminance, WhiteIsTheWholeAndEveryLitValueCounts) {
    EXPECT_EQ(PixelLuminance(255, 255, 255), kWhiteLuminance);
    EXPECT_EQ(PixelLuminance(0, 0, 0), 0);
    // The Rec. 709 weights of the three channels at full value.
    EXPECT_EQ(PixelLuminance(255, 0, 0), 212'600'000);
    EXPECT_EQ(PixelLuminance(0, 255, 0), 715'200'000);
    EXPECT_EQ(PixelLuminance(0, 0, 255), 72'200'000);
    // Mid grey is 21.586 % of white's light, though 50 % of its value.
    EXPECT_EQ(PixelLuminance(128, 128, 128), 215'860'500);
    // The dimmest value of each channel still counts (a lit pixel is never free).
    EXPECT_EQ(PixelLuminance(0, 0, 1), 21'915);
    EXPECT_EQ(PixelLuminance(1, 0, 0), 64'530);
}

TEST(Luminance, EachChannelCountsWithItsOwnWeight) {
    // Pure red, green and blue add up to white; alpha is not looked at.
    for (const int bits : {24, 32}) {
        Image frame(5, 1, bits);
        frame.SetPixel(0, 0, ComposeColour(255, 0, 0));
        frame.SetPixel(1, 0, ComposeColour(0, 255, 0));
        frame.SetPixel(2, 0, ComposeColour(0, 0, 255));
        frame.SetPixel(3, 0, ComposeColour(0, 0, 0, 0xFF));
        frame.SetPixel(4, 0, ComposeColour(0, 1, 0));
        const LightShare share = MeasureLightShare(frame);
        EXPECT_EQ(share.litPixels, 4) << bits;
        EXPECT_EQ(share.luminance, kWhiteLuminance + PixelLuminance(0, 1, 0)) << bits;
        AodCheck check(5, 1, {});
        const LightShare added = check.AddFrame(frame, 1000);
        EXPECT_EQ(added.litPixels, share.litPixels) << bits;
        EXPECT_EQ(added.luminance, share.luminance) << bits;
    }
    EXPECT_EQ(MeasureLightShare(Image()).litPixels, 0);
    EXPECT_EQ(LuminancePercent(0, 0), 0.0);
    EXPECT_EQ(LuminancePercent(kWhiteLuminance, 4), 25.0);
}

TEST(Luminance, ShareOfAFrameAgainstItsLimit) {
    // 10 x 10 frames; luminance is exact in integers, so the limit is held
    // to the last billionth of white.
    const Colour grey128 = ComposeColour(128, 128, 128);
    struct Case {
        const char* what;
        Image frame;
        std::int64_t limitMilli;
        bool broken;
        double percent;
    };
    Image atLimitPlusDim = FirstPixels(10, 10, 0xFFFFFF);
    atLimitPlusDim.SetPixel(9, 9, ComposeColour(0, 0, 1));
    const Case cases[] = {
        {"10 white pixels of 100 are 10 %, the limit itself", FirstPixels(10, 10, 0xFFFFFF), 10'000,
         false, 10.0},
        {"one dimmest blue pixel more breaks it", atLimitPlusDim, 10'000, true, 10.000021915},
        {"11 white pixels break it", FirstPixels(10, 11, 0xFFFFFF), 10'000, true, 11.0},
        {"a dark frame passes a limit of 0", FirstPixels(10, 0, 0xFFFFFF), 0, false, 0.0},
        {"one dim pixel breaks a limit of 0", FirstPixels(10, 1, ComposeColour(0, 0, 1)), 0, true,
         0.000021915},
        {"an all-white frame is 100 %", FirstPixels(10, 100, 0xFFFFFF), 100'000, false, 100.0},
        {"40 % of the pixels at mid grey are 8.63442 %", FirstPixels(10, 40, grey128), 8'634, true,
         8.63442},
        {"... and pass a limit a thousandth above", FirstPixels(10, 40, grey128), 8'635, false,
         8.63442},
    };
    for (const Case& c : cases) {
        AodCheck check(10, 10, {100'000, 180'000, c.limitMilli});
        const LightShare share = check.AddFrame(c.frame, 1000);
        EXPECT_EQ(share.luminance, MeasureLightShare(c.frame).luminance) << c.what;
        const AodSummary s = check.Summary();
        EXPECT_EQ(s.luminanceLimitBroken, c.broken) << c.what;
        EXPECT_EQ(s.Passed(std::span(kAllRules)), !c.broken) << c.what;
        EXPECT_NEAR(s.WorstLuminancePercent(), c.percent, 1e-6) << c.what;
    }
}

TEST(AodRules, ADimFaceWithManyLitPixelsFailsLitAndPassesLuminance) {
    // 40 % of the pixels lit at grey 60 (4.5 % of white's light each): today's
    // watches take it, the first ones do not.
    AodCheck check(10, 10, {});
    check.AddFrame(FirstPixels(10, 40, ComposeColour(60, 60, 60)), 60'000);
    const AodSummary s = check.Summary();
    EXPECT_TRUE(s.Broken(AodRule::Lit));
    EXPECT_FALSE(s.Broken(AodRule::Luminance));
    EXPECT_FALSE(s.Broken(AodRule::Time));
    const AodRule luminanceOnly[] = {AodRule::Luminance};
    EXPECT_TRUE(s.Passed(luminanceOnly));
    EXPECT_FALSE(s.Passed());
    EXPECT_EQ(VerdictText(s, {}, kAllRules),
              "lit 40 % > 10 %, time 1 min <= 3 min, luminance 1.8 % <= 10 %: failed");
    EXPECT_EQ(VerdictText(s, {}, luminanceOnly), "luminance 1.8 % <= 10 %: passed");
}

TEST(AodRules, VerdictShowsEnoughDecimalsToStandOnItsSideOfTheLimit) {
    struct Case {
        int lit;  // of 454 x 454 pixels
        std::int64_t limitMilli;
        const char* text;
    };
    const Case cases[] = {
        {20611, 10'000, "lit 10 % <= 10 %: passed"},  // 9.99966 rounds to 10, still within
        {20612, 10'000, "lit 10.0002 % > 10 %: failed"},
        {14840, 7'200, "lit 7.2 % <= 7.2 %: passed"},  // 7.19983
        {0, 0, "lit 0 % <= 0 %: passed"},
        {1, 0, "lit 0.0005 % > 0 %: failed"},
    };
    for (const Case& c : cases) {
        AodCheck check(454, 454, {c.limitMilli, 180'000});
        check.AddFrame(FirstPixels(454, c.lit, 0xFFFFFF), 1000);
        const AodRule lit[] = {AodRule::Lit};
        EXPECT_EQ(VerdictText(check.Summary(), check.Limits(), lit), c.text);
    }
}

TEST(AodRules, TimesInMinutesAndSeconds) {
    EXPECT_EQ(MinutesText(160'000), "2 min 40 s");
    EXPECT_EQ(MinutesText(180'000), "3 min");
    EXPECT_EQ(MinutesText(40'500), "40.5 s");
    EXPECT_EQ(MinutesText(0), "0 s");
    EXPECT_EQ(MinutesText(180'001), "3 min 0.001 s");
    EXPECT_EQ(MilliPercentText(10'000), "10");
    EXPECT_EQ(MilliPercentText(12'250), "12.25");
}

TEST(AodRules, TheWorstFrameOfEachRule) {
    // Frame 0: 3 white pixels; frame 1: 8 dim ones (more lit, less light);
    // frame 2: 1 white pixel that has been lit since frame 0 (the longest run).
    AodCheck check(10, 10, {});
    check.AddFrame(FirstPixels(10, 3, 0xFFFFFF), 1000);
    check.AddFrame(FirstPixels(10, 8, ComposeColour(0, 0, 40)), 1000);
    check.AddFrame(FirstPixels(10, 1, 0xFFFFFF), 1000);
    const AodSummary s = check.Summary();
    EXPECT_EQ(s.WorstFrameOf(AodRule::Lit), 1);
    EXPECT_EQ(s.WorstFrameOf(AodRule::Luminance), 0);
    EXPECT_EQ(s.WorstFrameOf(AodRule::Time), 2);
    EXPECT_EQ(s.longestLitMs, 3000u);
    // Nothing ever lit: every frame is as far from the time limit; the first.
    AodCheck dark(2, 2, {});
    dark.AddFrame(FirstPixels(2, 0, 0), 1000);
    EXPECT_EQ(dark.Summary().WorstFrameOf(AodRule::Time), 0);
}

TEST(LuminanceMap, DarkStaysBlackAndEachLitPixelTakesTheColourOfItsLight) {
    Image frame(5, 1, 32);
    frame.SetPixel(4, 0, ComposeColour(0, 255, 0));  // green alone: 71.52 %, 255 x 0.7152 = 182
    frame.SetPixel(0, 0, 0);
    frame.SetPixel(1, 0, 0xFFFFFF);
    frame.SetPixel(2, 0, ComposeColour(128, 128, 128));  // 21.586 %: 255 x 0.21586 = 55
    frame.SetPixel(3, 0, ComposeColour(0, 0, 1));        // the dimmest: the map's first
    Image map;
    DrawLuminanceMap(frame, map);
    ASSERT_EQ(map.Width(), 5);
    ASSERT_EQ(map.BitsPerPixel(), 24);
    EXPECT_EQ(WithoutAlpha(map.Pixel(4, 0)), HeatMapColours()[182]);
    const auto& colours = HeatMapColours();
    EXPECT_EQ(WithoutAlpha(map.Pixel(0, 0)), kNeverLitColour);
    EXPECT_EQ(WithoutAlpha(map.Pixel(1, 0)), colours[255]);
    EXPECT_EQ(WithoutAlpha(map.Pixel(2, 0)), colours[55]);
    EXPECT_EQ(WithoutAlpha(map.Pixel(3, 0)), colours[0]);
}

TEST(AodCheck, EveryVectorLevelGivesThePlainRunsAndFigures) {
    // Widths around the four- and eight-pixel blocks (a 24-bit block needs
    // room for ten), colours and alpha at random, some pixels and a row
    // black, runs that cross a short time limit and go on past it.
    const SimdLevel before = ActiveSimdLevel();
    for (const int width : {1, 3, 4, 5, 7, 8, 9, 10, 11, 13, 17, 18, 19, 33}) {
        std::vector<Image> frames;
        std::uint32_t seed = 7u * std::uint32_t(width);
        const auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
        for (int f = 0; f < 8; ++f) {
            Image frame(width, 5, f % 2 == 0 ? 24 : 32);
            for (int y = 0; y < 5; ++y)
                for (int x = 0; x < width; ++x) {
                    // Dark, one channel alone lit (so that the channels of
                    // each pixel must be told apart from its neighbours'),
                    // or all three at random.
                    const std::uint32_t kind = y == 2 ? 0 : (next() >> 16) % 5;
                    std::uint32_t channels = next() >> 8;
                    if (kind >= 1 && kind <= 3) channels &= 0xFFu << (8 * (kind - 1));
                    if (kind == 0) channels = 0;
                    frame.SetPixel(x, y,
                                   ComposeColour(channels & 0xFF, (channels >> 8) & 0xFF,
                                                 channels >> 16, next() >> 24));
                }
            frames.push_back(frame);
        }
        const auto run = [&](SimdLevel level) {
            SetActiveSimdLevel(level);
            AodCheck check(width, 5, {10'000, 2'500, 10'000});
            std::vector<std::int64_t> figures;
            for (const Image& frame : frames) {
                const LightShare share = check.AddFrame(frame, 1000);
                figures.push_back(share.litPixels);
                figures.push_back(share.luminance);
            }
            const AodSummary s = check.Summary();
            figures.insert(figures.end(), {std::int64_t(s.longestLitMs), s.longestX, s.longestY,
                                           s.longestFrame, s.pixelsOverTimeLimit});
            Image heat;
            check.DrawHeatmap(heat);
            return std::make_pair(figures, heat);
        };
        const auto plain = run(SimdLevel::Plain);
        // Each frame's share is what the plain measure of one image gives.
        for (std::size_t f = 0; f < frames.size(); ++f) {
            const LightShare alone = MeasureLightShare(frames[f]);
            EXPECT_EQ(plain.first[2 * f], alone.litPixels) << width;
            EXPECT_EQ(plain.first[2 * f + 1], alone.luminance) << width;
        }
        for (const SimdLevel level : {SimdLevel::Sse2, SimdLevel::Ssse3, SimdLevel::Avx2}) {
            if (level > before) continue;
            const auto vector = run(level);
            EXPECT_EQ(vector.first, plain.first) << width << " " << SimdLevelName(level);
            EXPECT_TRUE(vector.second == plain.second) << width << " " << SimdLevelName(level);
        }
    }
    SetActiveSimdLevel(before);
}

TEST(SecondsText, WholeAndFractionsWithoutTrailingZeros) {
    EXPECT_EQ(SecondsText(180'000), "180");
    EXPECT_EQ(SecondsText(180'500), "180.5");
    EXPECT_EQ(SecondsText(1), "0.001");
    EXPECT_EQ(SecondsText(4'294'967'295), "4294967.295");
}

}  // namespace
}  // namespace glintra
