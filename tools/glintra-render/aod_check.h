// aod_check.h - the always-on check: does a sequence of frames keep to the
// burn-in rules of AMOLED watches in their low-power mode?
//
// The rules, on the pixels the frames light (a pixel is lit when any of red,
// green and blue is above 0):
//   - no frame lights more than the lit limit (10 % of its pixels);
//   - no pixel stays lit longer than the time limit (180 s) without a break.
// Both limits are inclusive: a frame at exactly 10 % and a pixel lit exactly
// 180 s pass.
//
// AodCheck takes the frames one at a time with how long each is shown and
// keeps per pixel only its current run, its lit time in all and whether it
// broke the time limit (9 bytes), so a sequence of any length needs a few
// pictures' worth of memory.
//
//   AodCheck check(width, height, AodLimits{});
//   for (...) check.AddFrame(frame, durationMs);   // the frame's lit pixels
//   const AodSummary summary = check.Summary();
//   Image heat;
//   check.DrawHeatmap(heat);
//
// Times are whole milliseconds; a sequence lasts at most kMaxSequenceMs
// (FrameDurations refuses longer ones), so no sum of them overflows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "display/image.h"

namespace glintra::render {

// The longest sequence that can be checked, in milliseconds (49.7 days).
inline constexpr std::uint64_t kMaxSequenceMs = 0xFFFFFFFFu;

struct AodLimits {
    std::int64_t litLimitMilli = 10'000;  // lit share, in thousandths of a per cent
    std::int64_t timeLimitMs = 180'000;   // longest run of one pixel
};

struct AodSummary {
    int frames = 0;
    std::int64_t pixels = 0;    // per frame
    std::uint64_t totalMs = 0;  // how long the sequence lasts
    int worstFrame = -1;        // the first of the frames with the most lit pixels
    std::int64_t worstLitPixels = 0;
    std::uint64_t longestLitMs = 0;    // the longest run of any pixel
    int longestX = -1, longestY = -1;  // the first pixel to reach it; -1 when none was lit
    std::int64_t pixelsOverTimeLimit = 0;
    bool litLimitBroken = false;
    bool timeLimitBroken = false;

    bool Passed() const { return !litLimitBroken && !timeLimitBroken; }
    double WorstLitPercent() const;
};

// Milliseconds as seconds without trailing zeros: "180", "180.5", "0.001".
std::string SecondsText(std::uint64_t ms);

// The share of `lit` in `pixels`, in per cent.
double LitPercent(std::int64_t lit, std::int64_t pixels);

// True when `lit` of `pixels` is above the limit in thousandths of a per
// cent (exact, in integers).
bool AboveLitLimit(std::int64_t lit, std::int64_t pixels, std::int64_t litLimitMilli);

class AodCheck {
  public:
    AodCheck(int width, int height, AodLimits limits);

    int Width() const { return width_; }
    int Height() const { return height_; }

    // Adds a frame of the check's size (24 or 32 bits) shown for durationMs;
    // returns how many of its pixels are lit. Every pixel lit in it extends
    // its run, every other ends its run.
    std::int64_t AddFrame(const Image& frame, std::uint32_t durationMs);

    AodSummary Summary() const;

    // The heat map (24 bits, the frames' size): black where a pixel was never
    // lit, kOverTimeLimitColour where it broke the time limit, else the
    // map's colour for its share of the time lit (heat_colours.h).
    void DrawHeatmap(Image& out) const;

  private:
    int width_;
    int height_;
    AodLimits limits_;
    std::vector<std::uint32_t> run_;    // the current run of lit time, per pixel
    std::vector<std::uint32_t> litMs_;  // lit time in all, per pixel
    std::vector<std::uint8_t> over_;    // 1 once a run broke the time limit
    AodSummary summary_;
};

// How long each frame is shown, in milliseconds.
//   - intervalMs > 0: every frame lasts intervalMs;
//   - intervalMs == 0: each frame lasts from the time its file name begins
//     with (leading decimal digits of the base name, in milliseconds, as the
//     viewer's recording names its frames) to the next frame's time; the last
//     frame lasts as long as the one before it.
// False with a one-line message (naming the file where one is at fault) when
// a name has no time, times do not rise from frame to frame, there is a
// single frame to time by names, or the whole lasts longer than
// kMaxSequenceMs.
bool FrameDurations(const std::vector<std::string>& files, std::uint32_t intervalMs,
                    std::vector<std::uint32_t>& durations, std::string& error);

// The file name part of a path ("rec/0060000.png" gives "0060000.png"); on
// Windows "\" and a drive's ":" end a folder too.
std::string BaseName(const std::string& path);

}  // namespace glintra::render
