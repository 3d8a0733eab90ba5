// The viewer's always-on meter over captures with known times: how long
// each capture counts, the bar's line, when it turns red, and the verdict
// it gives on stopping; its worker thread.
#include "viewer/aod_meter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "display/heat_colours.h"
#include "display/simd.h"
#include "tests/support/counting_allocator.h"

namespace glintra {
namespace {

// A 10 x 10 capture whose first `count` pixels are `colour`.
Image Capture(int count, Colour colour = 0xFFFFFF) {
    // The 100 pixels fill row by row, so `count` is also the lit percentage the cases expect:
    // Capture(11) lights the whole first row and one pixel of the second, 11 %. A count above 100
    // would run past the last row.
    Image img(10, 10, 32);
    for (int i = 0; i < count; ++i) img.SetPixel(i % 10, i / 10, colour);
    return img;
}

// The clock is an absolute reading in milliseconds, on the same scale as the start time given to
// the meter, not a duration. Code that needs a duration takes the difference of two neighbours.
struct Taken {
    Image capture;
    std::int64_t clockMs;
};

TEST(AodMeter, CapturesCountFromTheOneBeforeAndTheLineFollows) {
    struct Case {
        const char* what;
        std::vector<Taken> captures;  // the meter starts at 1000 ms
        std::string line;
        bool broken;
        std::string verdict;
    };
    // The bar rounds up to whole seconds while the verdict keeps the milliseconds: captures at
    // 1000, 1250 and 61'250 give 250 + 60'000 = 60'250 ms, shown as 1:01 and as 1 min 0.25 s. The
    // time belongs to the capture that ends it, so a dark one at 62'000 after a lit one at 61'000
    // makes that second dark. After a clock that goes back from 1000 to 500, time goes on from
    // 1000: a capture at 1500 adds 500 ms. Captures of a wrong size do not move the clock, so 1000
    // to 3000 still counts 2 s.
    const Case cases[] = {
        {"the first capture at the start counts nothing",
         {{Capture(5), 1000}},
         "5 % lit \xC2\xB7 5 % light \xC2\xB7 0:00",
         false,
         "Always-on meter off: lit 5 % <= 10 %, time 0 s <= 3 min: passed"},
        {"each later one the time since the one before",
         {{Capture(5), 1000}, {Capture(5), 1250}, {Capture(5), 61'250}},
         "5 % lit \xC2\xB7 5 % light \xC2\xB7 1:01",
         false,
         "Always-on meter off: lit 5 % <= 10 %, time 1 min 0.25 s <= 3 min: passed"},
        {"a run of exactly three minutes holds",
         {{Capture(1), 1000}, {Capture(1), 91'000}, {Capture(1), 181'000}},
         "1 % lit \xC2\xB7 1 % light \xC2\xB7 3:00",
         false,
         "Always-on meter off: lit 1 % <= 10 %, time 3 min <= 3 min: passed"},
        {"a millisecond more turns the line red",
         {{Capture(1), 1000}, {Capture(1), 181'001}},
         "1 % lit \xC2\xB7 1 % light \xC2\xB7 3:01",
         true,
         "Always-on meter off: lit 1 % <= 10 %, time 3 min 0.001 s > 3 min: failed"},
        {"a dark capture ends the run; shares are the latest capture's",
         {{Capture(1), 1000}, {Capture(1), 61'000}, {Capture(0), 62'000}, {Capture(2), 63'000}},
         "2 % lit \xC2\xB7 2 % light \xC2\xB7 1:00",
         false,
         "Always-on meter off: lit 2 % <= 10 %, time 1 min <= 3 min: passed"},
        {"one capture above the lit limit keeps the line red",
         {{Capture(11), 1000}, {Capture(3), 2000}},
         "3 % lit \xC2\xB7 3 % light \xC2\xB7 0:01",
         true,
         "Always-on meter off: lit 11 % > 10 %, time 1 s <= 3 min: failed"},
        {"shares and seconds are rounded up",
         {{Capture(1, ComposeColour(128, 128, 128)), 1000}, {Capture(1, 0x010101), 1001}},
         "1 % lit \xC2\xB7 1 % light \xC2\xB7 0:01",
         false,
         "Always-on meter off: lit 1 % <= 10 %, time 0.001 s <= 3 min: passed"},
        {"a clock that goes back counts nothing",
         {{Capture(1), 1000}, {Capture(1), 500}, {Capture(1), 1500}},
         "1 % lit \xC2\xB7 1 % light \xC2\xB7 0:01",
         false,
         "Always-on meter off: lit 1 % <= 10 %, time 0.5 s <= 3 min: passed"},
        {"nothing lit for a minute: no run",
         {{Capture(0), 1000}, {Capture(0), 61'000}},
         "0 % lit \xC2\xB7 0 % light \xC2\xB7 0:00",
         false,
         "Always-on meter off: lit 0 % <= 10 %, time 0 s <= 3 min: passed"},
        {"held time reaches the runs once, with the next change",
         {{Capture(1), 1000}, {Capture(1), 2000}, {Capture(2), 3000}, {Capture(2), 4000}},
         "2 % lit \xC2\xB7 2 % light \xC2\xB7 0:03",
         false,
         "Always-on meter off: lit 2 % <= 10 %, time 3 s <= 3 min: passed"},
        {"a clock past the longest sequence stops at it (49.7 days)",
         {{Capture(1), 1000}, {Capture(1), 5'000'000'000}, {Capture(2), 6'000'000'000}},
         "2 % lit \xC2\xB7 2 % light \xC2\xB7 71582:48",
         true,
         "Always-on meter off: lit 2 % <= 10 %, time 71582 min 47.295 s > 3 min: failed"},
        {"captures of another size (ones that failed) are left out",
         {{Capture(1), 1000},
          {Image(3, 3, 32), 2000},
          {Image(10, 3, 32), 2500},
          {Image(3, 10, 32), 2700},
          {Capture(1), 3000}},
         "1 % lit \xC2\xB7 1 % light \xC2\xB7 0:02",
         false,
         "Always-on meter off: lit 1 % <= 10 %, time 2 s <= 3 min: passed"},
    };
    for (const Case& c : cases) {
        // A new meter for every case keeps a broken limit or a long run from reaching the next
        // one.
        AodMeter meter;
        EXPECT_FALSE(meter.On());
        meter.Start(10, 10, 1000);
        ASSERT_TRUE(meter.On());
        for (const Taken& t : c.captures) meter.AddCapture(t.capture, t.clockMs);
        // The line and the red state are read before Stop(), which hands out the verdict and
        // empties the line. The line shows the latest capture's shares, but a broken limit stays
        // broken: 11 % and then 3 % reads "3 % lit", still red, with 11 % in the verdict.
        EXPECT_EQ(meter.BarLine(), c.line) << c.what;
        EXPECT_EQ(meter.Broken(), c.broken) << c.what;
        EXPECT_EQ(meter.Stop(), c.verdict) << c.what;
        EXPECT_FALSE(meter.On());
        EXPECT_EQ(meter.BarLine(), "");
    }
}

TEST(AodMeter, TheSequenceStopsGrowingAtTheLongestTheCheckHolds) {
    AodMeter meter;
    meter.Start(10, 10, 1000);
    meter.AddCapture(Capture(1), 1000);
    // This capture is 4'999'999'000 ms after the one before, more than the 4'294'967'295 ms (71582
    // min 47.295 s) at which the sequence ends. The time has to be cut to that limit, not wrapped
    // round to a small number.
    meter.AddCapture(Capture(1), 5'000'000'000);  // held past the longest
    meter.AddCapture(Capture(2), 6'000'000'000);  // counts nothing more
    meter.AddCapture(Capture(0), 7'000'000'000);
    EXPECT_EQ(meter.Summary().totalMs, kMaxSequenceMs);
}

// MeterLine is called directly with the lit pixel count and the summed luminance, then the number
// of pixels and the longest run in milliseconds. This reaches shares and times that would be
// awkward to bring about with captures.
TEST(AodMeter, ADimFaceShowsManyPixelsLitAndLittleLight) {
    // 40 % lit at grey 60 (4.5 % of white's light each): 1.8 %, rounded up.
    EXPECT_EQ(MeterLine({40, 40 * PixelLuminance(60, 60, 60)}, 100, 0),
              "40 % lit \xC2\xB7 2 % light \xC2\xB7 0:00");
    EXPECT_EQ(MeterLine({0, 0}, 100, 600'000), "0 % lit \xC2\xB7 0 % light \xC2\xB7 10:00");
    // 1 of 99 pixels is 1.01 %: 2 % rounded up.
    EXPECT_EQ(MeterLine({1, 1}, 99, 1), "2 % lit \xC2\xB7 1 % light \xC2\xB7 0:01");
    // 59'001 ms rounds up to 60 s, and that has to carry into the minutes: 1:00, not 0:60.
    EXPECT_EQ(MeterLine({100, 100 * kWhiteLuminance}, 100, 59'001),
              "100 % lit \xC2\xB7 100 % light \xC2\xB7 1:00");
}

TEST(AodMeter, StartingAgainForgetsTheCapturesBefore) {
    AodMeter meter;
    meter.Start(10, 10, 0);
    meter.AddCapture(Capture(50), 0);
    // 50 % lit is over the 10 % limit and 400'000 ms is over the 180'000 ms limit, so both rules
    // are broken before the restart. Anything kept from this run would show as a red line below.
    meter.AddCapture(Capture(50), 400'000);
    EXPECT_TRUE(meter.Broken());
    meter.Stop();
    meter.Start(10, 10, 500'000);
    meter.AddCapture(Capture(0), 500'250);
    EXPECT_FALSE(meter.Broken());
    EXPECT_EQ(meter.BarLine(), "0 % lit \xC2\xB7 0 % light \xC2\xB7 0:00");
    // A meter stopped before any capture has no verdict to give.
    AodMeter fresh;
    fresh.Start(10, 10, 0);
    // Without a capture there are no figures to judge, so the text ends after "off", with neither
    // passed nor failed.
    EXPECT_EQ(fresh.Stop(), "Always-on meter off");
}

TEST(AodMeter, HeatMapOfTheCapturesSinceTheStart) {
    AodMeter meter;
    meter.Start(10, 10, 0);
    meter.AddCapture(Capture(2), 0);
    meter.AddCapture(Capture(2), 1000);  // pixels 0 and 1 lit for 1 s
    meter.AddCapture(Capture(1), 4000);  // pixel 0 lit for 3 s more: 4 s of 4
    Image heat;
    meter.DrawHeatmap(heat);
    ASSERT_EQ(heat.Width(), 10);
    const auto& map = HeatMapColours();
    EXPECT_EQ(WithoutAlpha(heat.Pixel(0, 0)), map[255]);
    // The colour's index is the lit share of the whole time, cut down to a whole number: 255 *
    // 1000 / 4000 = 63.75 gives 63. A pixel that was never lit has a colour of its own, checked on
    // the next line.
    EXPECT_EQ(WithoutAlpha(heat.Pixel(1, 0)), map[63]);  // 1 s of 4
    EXPECT_EQ(WithoutAlpha(heat.Pixel(2, 0)), kNeverLitColour);
}

// The threads of this process, as Linux lists them.
std::size_t ThreadCount() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

TEST(AodMeter, ItsWorkerRunsOnlyWhileTheMeterIsOnAndCountsEveryCaptureHandedOver) {
    // The counts below are compared with this one, not with 1, because the test process may
    // already have other threads.
    const std::size_t before = ThreadCount();
    {
        AodMeter meter;
        EXPECT_EQ(ThreadCount(), before);
        meter.Start(10, 10, 0);
        EXPECT_EQ(ThreadCount(), before + 1);
        // Starting again keeps one worker.
        meter.Start(10, 10, 0);
        EXPECT_EQ(ThreadCount(), before + 1);
        // Stopping right after a hand-over still counts that capture.
        meter.AddCapture(Capture(11), 0);
        meter.AddCapture(Capture(3), 2000);
        EXPECT_EQ(meter.Stop(), "Always-on meter off: lit 11 % > 10 %, time 2 s <= 3 min: failed");
        // Nothing waits between Stop() and this count, so the worker must have ended by the time
        // Stop() returns.
        EXPECT_EQ(ThreadCount(), before);
        meter.Start(10, 10, 0);
        meter.AddCapture(Capture(5), 0);  // left counting as the meter ends
    }
    // The meter went out of scope while still on, so its destructor has to end the worker, even
    // with a capture just handed over.
    EXPECT_EQ(ThreadCount(), before);
}

TEST(AodMeter, HandingOverCapturesAllocatesNothingOnceBothBuffersAreFilled) {
    const Image faces[2] = {Capture(5), Capture(6)};
    AodMeter meter;
    meter.Start(10, 10, 0);
    // Two different pictures are needed here: a second one like the first could be held without
    // filling the other buffer. The pictures themselves were built above, and the count is first
    // read after this warm-up, so neither adds to the difference.
    meter.AddCapture(faces[0], 0);
    meter.AddCapture(faces[1], 250);
    meter.BarLine();
    // Two alike, two others, ...: the held capture and the new one change places.
    const long before = test_support::AllocationCount();
    for (int i = 2; i < 40; ++i) meter.AddCapture(faces[(i / 2) % 2], 250 * i);
    // This has to stand before the second reading of the count. Without the wait, the worker could
    // still be busy with the last capture, and an allocation it made there would be missed.
    EXPECT_FALSE(meter.Broken());  // waits for the last hand-over; allocates nothing itself
    EXPECT_EQ(test_support::AllocationCount() - before, 0);
    // Pixels 0 to 4 lit in every capture, from 0 to 9.75 s.
    EXPECT_EQ(meter.BarLine(), "6 % lit \xC2\xB7 6 % light \xC2\xB7 0:10");
}

// A capture of noise: about two pixels in three lit, in colours and alpha
// at random.
Image NoiseCapture(int width, int height, int bits, std::uint32_t seed) {
    Image img(width, height, bits);
    // The generator steps the function's own copy of the seed, so the same seed gives the same
    // picture on every run. The unsigned product wraps round, which is well defined.
    const auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The low bits of such a generator repeat after a few steps, so the choice is made
            // from the high ones. An unlit pixel still gets a random alpha below, so alpha must
            // not make a black pixel count as lit.
            const bool lit = (next() >> 16) % 3 != 0;
            const Colour c = next() >> 8;
            img.SetPixel(x, y,
                         ComposeColour(lit ? (c >> 16) & 0xFF : 0, lit ? (c >> 8) & 0xFF : 0,
                                       lit ? c & 0xFF : 0, next() >> 24));
        }
    return img;
}

TEST(AodMeter, FiguresAreThoseOfTheCheckOnTheSameFramesOnEveryVectorLevel) {
    // Captures that change completely, alike ones held between, and a long
    // hold that takes runs past the time limit; each capture as a frame of
    // the check lasts from the capture before.
    const SimdLevel before = ActiveSimdLevel();
    for (const int bits : {24, 32}) {
        // A width of 37 is no multiple of 4, 8, 16 or 32, so vector code also meets the pixels
        // left over at the end of a row.
        const int width = 37, height = 23;
        const Image a = NoiseCapture(width, height, bits, 1),
                    b = NoiseCapture(width, height, bits, 2);
        const Image c = NoiseCapture(width, height, bits, 3);
        // Pixels lit in `a` stay lit from 1250 to 190'000 ms, a run of at least 188'750 ms and so
        // past the 180'000 ms limit. The changes that follow show whether both sides keep that
        // longest run once it has ended.
        const std::vector<Taken> captures = {
            {a, 0},    {a, 250},     {b, 500},     {b, 750},     {b, 1000},    {c, 1250},
            {a, 1500}, {a, 150'000}, {a, 190'000}, {b, 190'250}, {a, 190'500}, {c, 400'000}};
        for (const SimdLevel level :
             {SimdLevel::Plain, SimdLevel::Sse2, SimdLevel::Ssse3, SimdLevel::Avx2}) {
            if (level > before) continue;
            SetActiveSimdLevel(level);
            const std::string where =
                std::to_string(bits) + " bits, " + std::string(SimdLevelName(level));
            AodMeter meter;
            meter.Start(width, height, 0);
            AodCheck check(width, height, AodLimits{});
            LightShare latest;
            std::int64_t lastMs = 0;
            for (const Taken& t : captures) {
                meter.AddCapture(t.capture, t.clockMs);
                // The check takes durations where the meter takes clock readings, so the
                // difference is formed here; the first frame lasts 0 ms.
                latest = check.AddFrame(t.capture, std::uint32_t(t.clockMs - lastMs));
                lastMs = t.clockMs;
                const AodSummary progress = check.Summary();
                EXPECT_EQ(meter.BarLine(),
                          MeterLine(latest, progress.pixels, progress.longestLitMs))
                    << where << " at " << t.clockMs;
                EXPECT_EQ(meter.Broken(), !progress.Passed()) << where << " at " << t.clockMs;
            }
            const AodSummary expected = check.Summary();
            // This guards the test's own data: if no run broke the time limit, the two sides could
            // agree without that path being tried.
            EXPECT_TRUE(expected.timeLimitBroken) << where;
            Image meterHeat, checkHeat;
            meter.DrawHeatmap(meterHeat);
            check.DrawHeatmap(checkHeat);
            EXPECT_TRUE(meterHeat == checkHeat) << where;
            const AodSummary got = meter.Summary();
            // The summary is flattened to one list of numbers, the flags as 0 or 1, so that a
            // single comparison covers these fields and a failure prints both lists. A field added
            // to AodSummary is not compared until it is added here.
            const auto figures = [](const AodSummary& s) {
                return std::vector<std::int64_t>{
                    std::int64_t(s.totalMs),      s.worstLitPixels, s.worstLuminance,
                    std::int64_t(s.longestLitMs), s.longestX,       s.longestY,
                    s.pixelsOverTimeLimit,        s.litLimitBroken, s.timeLimitBroken,
                    s.luminanceLimitBroken};
            };
            EXPECT_EQ(figures(got), figures(expected)) << where;
            EXPECT_EQ(meter.Stop(),
                      "Always-on meter off: " + VerdictText(expected, AodLimits{}, kDefaultRules))
                << where;
        }
    }
    // The loops above hold EXPECT checks and no ASSERT, so a failed comparison does not return
    // early and this line still runs. Otherwise later tests would go on at the last level tried.
    SetActiveSimdLevel(before);
}

}  // namespace
}  // namespace glintra
