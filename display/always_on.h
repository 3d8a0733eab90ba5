// always_on.h - the always-on rules of AMOLED watches: does a sequence of
// frames keep to what the watches allow in their low-power mode?
//
// A pixel is lit when any of red, green and blue is above 0. Three rules can
// be checked, each with an inclusive limit (exactly at the limit passes):
//   - lit: no frame lights more than the lit limit (10 % of its pixels);
//   - time: no pixel stays lit longer than the time limit (180 s) in a row;
//   - luminance: no frame's luminance share is above the luminance limit
//     (10 %). A frame's luminance share is its mean relative luminance in
//     per cent of an all-white frame of its size: each channel decoded from
//     sRGB to linear light and weighted with Rec. 709 (0.2126 red, 0.7152
//     green, 0.0722 blue). This is the physical measure; the watches' own
//     is not published.
// Luminance is counted in integers, in billionths of white per pixel, so
// that every limit is held exactly.
//
// AodCheck takes the frames one at a time with how long each is shown and
// keeps per pixel only its current run, the lit time of its runs that have
// ended and whether it broke the time limit (9 bytes), so a sequence of any
// length needs a few pictures' worth of memory; a frame in which a pixel
// stays lit writes only its run. The glintra-render check and the viewer's
// always-on meter both run on it.
//
//   AodCheck check(width, height, AodLimits{});
//   for (...) check.AddFrame(frame, durationMs);
//   const AodSummary summary = check.Summary();
//   std::string line = VerdictText(summary, limits, kDefaultRules);
//   Image heat;
//   check.DrawHeatmap(heat);
//
// Times are whole milliseconds; a sequence lasts at most kMaxSequenceMs, so
// no sum of them overflows.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "display/image.h"

namespace glintra {

// The longest sequence that can be checked, in milliseconds (49.7 days).
inline constexpr std::uint64_t kMaxSequenceMs = 0xFFFFFFFFu;

// The luminance of a white pixel: luminance is counted in billionths of it.
inline constexpr std::int64_t kWhiteLuminance = 1'000'000'000;

enum class AodRule { Lit, Time, Luminance };

// The rules as --rules names them, in this order.
inline constexpr AodRule kAllRules[] = {AodRule::Lit, AodRule::Time, AodRule::Luminance};
std::string_view RuleName(AodRule rule);

// The rules of the first AMOLED watches: lit share and time.
inline constexpr AodRule kDefaultRules[] = {AodRule::Lit, AodRule::Time};

struct AodLimits {
    std::int64_t litLimitMilli = 10'000;        // lit share, in thousandths of a per cent
    std::int64_t timeLimitMs = 180'000;         // longest run of one pixel
    std::int64_t luminanceLimitMilli = 10'000;  // luminance share, in thousandths of a per cent
};

// The lit pixels of a frame and their luminance in all (billionths of white).
struct LightShare {
    std::int64_t litPixels = 0;
    std::int64_t luminance = 0;
};

// The lit pixels and luminance of a 24- or 32-bit image; alpha is not looked at.
LightShare MeasureLightShare(const Image& image);

// The luminance of one pixel in billionths of white: 0 only for black, and
// exactly kWhiteLuminance for white.
std::int64_t PixelLuminance(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

// The share of `lit` in `pixels`, and a luminance sum's share of white's,
// in per cent; 0 without pixels.
double LitPercent(std::int64_t lit, std::int64_t pixels);
double LuminancePercent(std::int64_t luminance, std::int64_t pixels);

// True when `lit` of `pixels` (or the luminance sum over `pixels`) is above
// the limit in thousandths of a per cent, exact in integers.
bool AboveLitLimit(std::int64_t lit, std::int64_t pixels, std::int64_t litLimitMilli);
bool AboveLuminanceLimit(std::int64_t luminance, std::int64_t pixels,
                         std::int64_t luminanceLimitMilli);

struct AodSummary {
    int frames = 0;
    std::int64_t pixels = 0;    // per frame
    std::uint64_t totalMs = 0;  // how long the sequence lasts
    int worstFrame = -1;        // the first of the frames with the most lit pixels
    std::int64_t worstLitPixels = 0;
    int worstLuminanceFrame = -1;  // the first of the frames with the most luminance
    std::int64_t worstLuminance = 0;
    std::uint64_t longestLitMs = 0;     // the longest run of any pixel
    int longestX = -1, longestY = -1;   // the first pixel to reach it; -1 when none was lit
    int longestFrame = -1;              // the frame in which it was reached
    std::uint64_t latestLongestMs = 0;  // the longest run still going in the latest frame
    std::int64_t pixelsOverTimeLimit = 0;
    bool litLimitBroken = false;
    bool timeLimitBroken = false;
    bool luminanceLimitBroken = false;

    bool Broken(AodRule rule) const;
    // True when none of `rules` is broken.
    bool Passed(std::span<const AodRule> rules = kDefaultRules) const;
    double WorstLitPercent() const;
    double WorstLuminancePercent() const;
    // The frame that came closest to the rule's limit or furthest past it.
    int WorstFrameOf(AodRule rule) const;
};

// Milliseconds as seconds without trailing zeros: "180", "180.5", "0.001".
std::string SecondsText(std::uint64_t ms);

// Milliseconds as minutes and seconds: "2 min 40 s", "3 min", "40.5 s".
std::string MinutesText(std::uint64_t ms);

// One figure per rule with its limit, then the verdict:
// "lit 7.2 % <= 10 %, time 2 min 40 s <= 3 min: passed". A figure shows as
// many decimals as it needs to stand on its side of the limit.
std::string VerdictText(const AodSummary& summary, const AodLimits& limits,
                        std::span<const AodRule> rules);

// A per cent to one decimal, without a trailing zero ("7.2", "10").
std::string PercentText(double percent);

// A per cent given in thousandths, without trailing zeros ("10", "12.25").
std::string MilliPercentText(std::int64_t milli);

class AodCheck {
  public:
    AodCheck(int width, int height, AodLimits limits);

    int Width() const { return width_; }
    int Height() const { return height_; }
    const AodLimits& Limits() const { return limits_; }

    // Adds a frame of the check's size (24 or 32 bits) shown for durationMs;
    // returns its lit pixels and luminance. Every pixel lit in it extends its
    // run, every other ends its run. The caller keeps the sequence within
    // kMaxSequenceMs.
    LightShare AddFrame(const Image& frame, std::uint32_t durationMs);

    AodSummary Summary() const;
    // The summary so far without the count of pixels over the time limit
    // (which Summary counts over every pixel): cheap after every frame.
    const AodSummary& Progress() const { return summary_; }

    // The heat map (24 bits, the frames' size): black where a pixel was never
    // lit, kOverTimeLimitColour where it broke the time limit, else the
    // map's colour for its share of the time lit (heat_colours.h).
    void DrawHeatmap(Image& out) const;

  private:
    int width_;
    int height_;
    AodLimits limits_;
    std::vector<std::uint32_t> run_;        // the current run of lit time, per pixel
    std::vector<std::uint32_t> ended_;      // lit time of the runs that have ended, per pixel
    std::vector<std::uint8_t> over_;        // 1 once a run broke the time limit
    std::vector<std::uint32_t> rowLit_;     // AddFrame's masks of one row's lit pixels
    std::vector<std::uint8_t> rowRunning_;  // 1 while some run of the row goes on
    AodSummary summary_;
};

// The luminance map of one frame (24 bits, its size): black where the frame
// is dark, each lit pixel in the heat map's colour for its luminance as a
// share of white's, so that what costs the most light stands out.
void DrawLuminanceMap(const Image& frame, Image& out);

}  // namespace glintra
