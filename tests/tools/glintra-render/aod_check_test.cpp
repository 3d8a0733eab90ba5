// The timing of an always-on check's frames: by a fixed interval, or by the
// times a recording names its frames by.
#include "tools/glintra-render/aod_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace glintra::render {
namespace {

// A nonzero interval gives every frame that duration and the names need hold no digits. With
// interval 0, each frame lasts until the time in the next name, and the last frame, having no
// next, repeats the duration before it: 0, 60000 and 121000 give 60000, 61000 and again 61000.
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
    // Declared outside the loop, so each later case also starts with the results of the case
    // before it.
    std::vector<std::uint32_t> durations = {7};  // replaced, never added to
    for (const Case& c : cases) {
        std::string error;
        EXPECT_TRUE(FrameDurations(c.files, c.intervalMs, durations, error)) << error;
        EXPECT_EQ(durations, c.expected) << c.files.front();
    }
}

// The message is compared whole, so a change to its wording must be made here too. Times must
// strictly increase: an equal time is refused like an earlier one.
TEST(FrameDurations, NamesThatCannotTimeTheFramesAreErrorsNamingTheFile) {
    struct Case {
        std::vector<std::string> files;
        std::uint32_t intervalMs;
        std::string error;
    };
    // The repeated last duration counts towards the limit. 0 and 4294967295 span just the limit,
    // but the second frame doubles it; 4294967294 + 1 + 1 is over by a single millisecond. The
    // 50000 frames come to 4320000000000 ms, which cut to 32 bits would be 3557867520 and seem to
    // fit.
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
    for (const std::int64_t start :
         {std::int64_t(0), std::int64_t(1000), std::int64_t(1'000'000'000'000)}) {
        // Sums in 64 bits, since 2863311530 is already past a signed 32-bit int; the latest start
        // still gives names of 13 digits, within the 15 that are read.
        const auto name = [&](std::int64_t ms) { return std::to_string(start + ms) + ".png"; };
        std::vector<std::uint32_t> durations;
        std::string error;
        EXPECT_TRUE(
            FrameDurations({name(0), name(1431655765), name(2863311530)}, 0, durations, error))
            << error;
        EXPECT_EQ(durations, std::vector<std::uint32_t>(3, 1431655765u)) << start;
        // One millisecond more in the last name counts twice, in the second gap and in its repeat:
        // 1431655765 + 2 * 1431655766 is 4294967297, two over the limit.
        EXPECT_FALSE(
            FrameDurations({name(0), name(1431655765), name(2863311531)}, 0, durations, error))
            << start;
    }
}

TEST(FrameDurations, TheLongestSequenceFitsExactlyByInterval) {
    std::vector<std::uint32_t> durations;
    std::string error;
    EXPECT_TRUE(FrameDurations({"a", "b", "c"}, 1431655765, durations, error)) << error;
    // Four frames make 5726623060 ms, which a 32-bit total would wrap to 1431655764 and let
    // through.
    EXPECT_FALSE(FrameDurations({"a", "b", "c", "d"}, 1431655765, durations, error));
}

}  // namespace
}  // namespace glintra::render
