// always_on.cpp - lit runs, lit and luminance shares, and the verdict of the
// always-on rules (see always_on.h).
#include "display/always_on.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

#include "display/always_on_simd.h"
#include "display/heat_colours.h"
#include "display/simd.h"
#include "display/vision.h"

namespace glintra {
namespace {

// The Rec. 709 weights of red, green and blue in relative luminance, in
// billionths: they add up to kWhiteLuminance.
constexpr std::int64_t kRedWeight = 212'600'000;
constexpr std::int64_t kGreenWeight = 715'200'000;
constexpr std::int64_t kBlueWeight = 72'200'000;
static_assert(kRedWeight + kGreenWeight + kBlueWeight == kWhiteLuminance);

// Each channel value's weighted linear light, rounded to billionths of
// white; 255 gives the weight itself, so white is exactly kWhiteLuminance,
// and every value above 0 gives far more than 1 (the dimmest blue 21915).
using simd_aod::LuminanceTables;

const LuminanceTables& Tables() {
    static const LuminanceTables tables = [] {
        LuminanceTables t{};
        for (int v = 0; v < 256; ++v) {
            const double linear = SrgbToLinear(std::uint8_t(v));
            t.red[v] = std::uint32_t(std::llround(double(kRedWeight) * linear));
            t.green[v] = std::uint32_t(std::llround(double(kGreenWeight) * linear));
            t.blue[v] = std::uint32_t(std::llround(double(kBlueWeight) * linear));
        }
        return t;
    }();
    return tables;
}

// `value` with `decimals` decimals, without trailing zeros.
std::string DecimalText(double value, int decimals) {
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    std::string text(buffer, result.ptr);
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0') text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    return text;
}

// A per cent figure against its limit: one decimal, or more where rounding
// to fewer would put it on the wrong side of the limit.
std::string FigureText(double percent, std::int64_t limitMilli, bool broken) {
    const double limit = double(limitMilli) / 1000.0;
    constexpr int kMostDecimals = 9;
    int decimals = 1;
    for (; decimals < kMostDecimals; ++decimals) {
        const double scale = std::pow(10.0, decimals);
        const double rounded = std::round(percent * scale) / scale;
        if ((rounded > limit) == broken) break;
    }
    return DecimalText(percent, decimals);
}

std::string RuleText(const AodSummary& s, const AodLimits& limits, AodRule rule) {
    const bool broken = s.Broken(rule);
    const char* sign = broken ? " > " : " <= ";
    const std::string name(RuleName(rule));
    switch (rule) {
        case AodRule::Lit:
            return name + " " + FigureText(s.WorstLitPercent(), limits.litLimitMilli, broken) +
                   " %" + sign + MilliPercentText(limits.litLimitMilli) + " %";
        case AodRule::Time:
            return name + " " + MinutesText(s.longestLitMs) + sign +
                   MinutesText(std::uint64_t(limits.timeLimitMs));
        case AodRule::Luminance:
            return name + " " +
                   FigureText(s.WorstLuminancePercent(), limits.luminanceLimitMilli, broken) +
                   " %" + sign + MilliPercentText(limits.luminanceLimitMilli) + " %";
    }
    return name;
}

// Four pixels from `p` (12 or 16 bytes) are all black; alpha is not looked at.
bool FourBlack(const std::uint8_t* p, int bytes) {
    std::uint64_t a = 0, b = 0;
    if (bytes == 4) {
        std::memcpy(&a, p, 8);
        std::memcpy(&b, p + 8, 8);
        constexpr std::uint64_t kColour = 0x00FFFFFF00FFFFFFull;  // little-endian B, G, R, A
        return ((a | b) & kColour) == 0;
    }
    std::uint32_t c = 0;
    std::memcpy(&a, p, 8);
    std::memcpy(&c, p + 8, 4);
    return (a | c) == 0;
}

// Marks the row's lit pixels in `lit` (all ones, or 0 where black) and
// returns the row's luminance. An always-on face is mostly black: blocks of
// black pixels are passed over at once.
struct RowMask {
    std::uint64_t luminance = 0;
    bool anyLit = false;
};

// The plain pass over pixels from..width-1, four black pixels at a time.
RowMask MaskPixels(const std::uint8_t* row, int bytes, int from, int width,
                   const LuminanceTables& t, std::uint32_t* lit) {
    RowMask mask;
    std::uint32_t any = 0;
    int x = from;
    const std::uint8_t* p = row + std::size_t(x) * std::size_t(bytes);
    while (x < width) {
        if (x + 4 <= width && FourBlack(p, bytes)) {
            lit[x] = lit[x + 1] = lit[x + 2] = lit[x + 3] = 0;
            x += 4;
            p += 4 * bytes;
            continue;
        }
        const int stop = std::min(width, x + 4);
        for (; x < stop; ++x, p += bytes) {
            lit[x] = (p[0] | p[1] | p[2]) != 0 ? ~0u : 0u;
            any |= lit[x];
            mask.luminance += t.blue[p[0]] + t.green[p[1]] + t.red[p[2]];
        }
    }
    mask.anyLit = any != 0;
    return mask;
}

RowMask MaskRow(const std::uint8_t* row, int bytes, int width, const LuminanceTables& t,
                std::uint32_t* lit, SimdLevel level) {
#if GLINTRA_HAVE_AVX2
    if (level >= SimdLevel::Avx2) {
        const simd_aod::RowLight light = simd_aod::LightRowAvx2(t, row, bytes, width, lit);
        RowMask rest = MaskPixels(row, bytes, light.done, width, t, lit);
        rest.luminance += light.luminance;
        rest.anyLit = rest.anyLit || light.any != 0;
        return rest;
    }
#endif
    (void)level;
    return MaskPixels(row, bytes, 0, width, t, lit);
}

simd_aod::RowFigures ExtendRowRuns(const simd_aod::RowRuns& runs, int width, SimdLevel level) {
#if GLINTRA_HAVE_AVX2
    if (level >= SimdLevel::Avx2) return simd_aod::ExtendRunsAvx2(runs, width);
#endif
#if GLINTRA_HAVE_SSE2
    if (level >= SimdLevel::Sse2) return simd_aod::ExtendRunsSse2(runs, width);
#endif
    (void)level;
    return simd_aod::ExtendRuns(runs, 0, width, {});
}

}  // namespace

std::string_view RuleName(AodRule rule) {
    switch (rule) {
        case AodRule::Lit:
            return "lit";
        case AodRule::Time:
            return "time";
        case AodRule::Luminance:
            return "luminance";
    }
    return "";
}

std::int64_t PixelLuminance(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    const LuminanceTables& t = Tables();
    return std::int64_t(t.red[red]) + t.green[green] + t.blue[blue];
}

LightShare MeasureLightShare(const Image& image) {
    LightShare share;
    if (image.Empty()) return share;
    const LuminanceTables& t = Tables();
    const int bytes = image.BytesPerPixel();
    for (int y = 0; y < image.Height(); ++y) {
        const std::uint8_t* p = image.Row(y);
        std::int64_t rowLit = 0;
        std::uint64_t rowLuminance = 0;
        for (int x = 0; x < image.Width(); ++x, p += bytes) {
            rowLit += (p[0] | p[1] | p[2]) != 0 ? 1 : 0;
            rowLuminance += t.blue[p[0]] + t.green[p[1]] + t.red[p[2]];
        }
        share.litPixels += rowLit;
        share.luminance += std::int64_t(rowLuminance);
    }
    return share;
}

double LitPercent(std::int64_t lit, std::int64_t pixels) {
    return pixels > 0 ? 100.0 * double(lit) / double(pixels) : 0.0;
}

double LuminancePercent(std::int64_t luminance, std::int64_t pixels) {
    return pixels > 0 ? 100.0 * double(luminance) / (double(pixels) * double(kWhiteLuminance))
                      : 0.0;
}

bool AboveLitLimit(std::int64_t lit, std::int64_t pixels, std::int64_t litLimitMilli) {
    // lit / pixels > limit / 100000, without rounding; both products stay
    // far inside 64 bits (pixels <= 2^26, limit <= 100000).
    return lit * 100'000 > litLimitMilli * pixels;
}

bool AboveLuminanceLimit(std::int64_t luminance, std::int64_t pixels,
                         std::int64_t luminanceLimitMilli) {
    // luminance / (pixels x 10^9) x 100 > limit / 1000 is luminance > limit
    // x pixels x 10^4: exact, and below 2^56 for every frame (pixels <=
    // 2^26) and limit (<= 100000).
    return luminance > luminanceLimitMilli * pixels * 10'000;
}

bool AodSummary::Broken(AodRule rule) const {
    switch (rule) {
        case AodRule::Lit:
            return litLimitBroken;
        case AodRule::Time:
            return timeLimitBroken;
        case AodRule::Luminance:
            return luminanceLimitBroken;
    }
    return false;
}

bool AodSummary::Passed(std::span<const AodRule> rules) const {
    return std::none_of(rules.begin(), rules.end(), [this](AodRule r) { return Broken(r); });
}

double AodSummary::WorstLitPercent() const {
    return LitPercent(worstLitPixels, pixels);
}

double AodSummary::WorstLuminancePercent() const {
    return LuminancePercent(worstLuminance, pixels);
}

int AodSummary::WorstFrameOf(AodRule rule) const {
    switch (rule) {
        case AodRule::Lit:
            return worstFrame;
        case AodRule::Time:
            // With no pixel ever lit, every frame is as far from the limit.
            return longestFrame >= 0 ? longestFrame : worstFrame;
        case AodRule::Luminance:
            return worstLuminanceFrame;
    }
    return worstFrame;
}

std::string SecondsText(std::uint64_t ms) {
    std::string text = std::to_string(ms / 1000);
    if (ms % 1000 == 0) return text;
    std::string fraction = std::to_string(1000 + ms % 1000).substr(1);
    while (fraction.back() == '0') fraction.pop_back();
    return text + "." + fraction;
}

std::string MinutesText(std::uint64_t ms) {
    constexpr std::uint64_t kMinuteMs = 60'000;
    const std::uint64_t minutes = ms / kMinuteMs;
    const std::uint64_t rest = ms % kMinuteMs;
    if (minutes == 0) return SecondsText(rest) + " s";
    std::string text = std::to_string(minutes) + " min";
    if (rest != 0) text += " " + SecondsText(rest) + " s";
    return text;
}

std::string PercentText(double percent) {
    return DecimalText(percent, 1);
}

std::string MilliPercentText(std::int64_t milli) {
    return SecondsText(std::uint64_t(std::max<std::int64_t>(milli, 0)));
}

std::string VerdictText(const AodSummary& summary, const AodLimits& limits,
                        std::span<const AodRule> rules) {
    std::string text;
    for (const AodRule rule : rules) {
        if (!text.empty()) text += ", ";
        text += RuleText(summary, limits, rule);
    }
    return text + (summary.Passed(rules) ? ": passed" : ": failed");
}

AodCheck::AodCheck(int width, int height, AodLimits limits)
    : width_(width), height_(height), limits_(limits) {
    const std::size_t count = std::size_t(std::max(width, 0)) * std::size_t(std::max(height, 0));
    run_.assign(count, 0);
    ended_.assign(count, 0);
    over_.assign(count, 0);
    rowRunning_.assign(std::size_t(std::max(height, 0)), 0);
    summary_.pixels = std::int64_t(count);
}

LightShare AodCheck::AddFrame(const Image& frame, std::uint32_t durationMs) {
    const LuminanceTables& t = Tables();
    const int bytes = frame.BytesPerPixel();
    // A run longer than the limit breaks it; the limit is at most 2^32 - 1 here.
    const std::uint32_t limit = std::uint32_t(
        std::clamp<std::int64_t>(limits_.timeLimitMs, 0, std::int64_t(kMaxSequenceMs)));
    const std::uint32_t longestBefore = std::uint32_t(summary_.longestLitMs);
    std::uint32_t longest = longestBefore;
    std::uint32_t frameLongest = 0;
    LightShare share;
    rowLit_.resize(std::size_t(std::max(width_, 0)));
    const SimdLevel level = ActiveSimdLevel();
    std::uint32_t* const litRow = rowLit_.data();
    for (int y = 0; y < height_; ++y) {
        // First which pixels of the row are lit (a mask of all ones or 0)
        // and the row's light, then the runs from those masks alone, which
        // read no picture bytes and so go four pixels at a time.
        const RowMask mask = MaskRow(frame.Row(y), bytes, width_, t, litRow, level);
        // A dark row whose runs all ended before changes nothing: most rows
        // of an always-on face, which then read no run at all.
        if (!mask.anyLit && rowRunning_[std::size_t(y)] == 0) continue;
        const std::size_t row = std::size_t(y) * std::size_t(width_);
        std::uint32_t* const run = run_.data() + row;
        const simd_aod::RowRuns runs{run,    ended_.data() + row, over_.data() + row,
                                     litRow, durationMs,          limit};
        const simd_aod::RowFigures figures = ExtendRowRuns(runs, width_, level);
        const std::uint32_t rowLongest = figures.longest;
        rowRunning_[std::size_t(y)] = rowLongest > 0 ? 1 : 0;
        share.litPixels += figures.lit;
        share.luminance += std::int64_t(mask.luminance);
        frameLongest = std::max(frameLongest, rowLongest);
        if (rowLongest > longest) {
            // The first pixel of the row to reach the new longest run.
            longest = rowLongest;
            summary_.longestX = int(std::find(run, run + width_, rowLongest) - run);
            summary_.longestY = y;
        }
    }
    if (longest > longestBefore) summary_.longestFrame = summary_.frames;
    summary_.longestLitMs = longest;
    summary_.latestLongestMs = frameLongest;
    if (summary_.worstFrame < 0 || share.litPixels > summary_.worstLitPixels) {
        summary_.worstFrame = summary_.frames;
        summary_.worstLitPixels = share.litPixels;
    }
    if (summary_.worstLuminanceFrame < 0 || share.luminance > summary_.worstLuminance) {
        summary_.worstLuminanceFrame = summary_.frames;
        summary_.worstLuminance = share.luminance;
    }
    if (AboveLitLimit(share.litPixels, summary_.pixels, limits_.litLimitMilli))
        summary_.litLimitBroken = true;
    if (AboveLuminanceLimit(share.luminance, summary_.pixels, limits_.luminanceLimitMilli))
        summary_.luminanceLimitBroken = true;
    summary_.totalMs += durationMs;
    ++summary_.frames;
    return share;
}

AodSummary AodCheck::Summary() const {
    AodSummary summary = summary_;
    summary.pixelsOverTimeLimit = std::count(over_.begin(), over_.end(), std::uint8_t(1));
    summary.timeLimitBroken = summary.pixelsOverTimeLimit > 0;
    return summary;
}

void AodCheck::DrawHeatmap(Image& out) const {
    out.Reset(width_, height_, 24);
    const std::array<Colour, kHeatSteps>& colours = HeatMapColours();
    for (int y = 0; y < height_; ++y) {
        const std::size_t row = std::size_t(y) * std::size_t(width_);
        for (int x = 0; x < width_; ++x) {
            const std::size_t i = row + std::size_t(x);
            Colour c = kNeverLitColour;
            if (over_[i] != 0) {
                c = kOverTimeLimitColour;
            } else if (const std::uint64_t litMs = std::uint64_t(ended_[i]) + run_[i]; litMs != 0) {
                c = colours[std::size_t(HeatStep(litMs, summary_.totalMs))];
            }
            out.SetPixel(x, y, c);
        }
    }
}

void DrawLuminanceMap(const Image& frame, Image& out) {
    out.Reset(frame.Width(), frame.Height(), 24);
    const std::array<Colour, kHeatSteps>& colours = HeatMapColours();
    const int bytes = frame.BytesPerPixel();
    for (int y = 0; y < frame.Height(); ++y) {
        const std::uint8_t* p = frame.Row(y);
        for (int x = 0; x < frame.Width(); ++x, p += bytes) {
            Colour c = kNeverLitColour;
            if ((p[0] | p[1] | p[2]) != 0) {
                const std::int64_t luminance = PixelLuminance(p[2], p[1], p[0]);
                c = colours[std::size_t(HeatStep(std::uint64_t(luminance), kWhiteLuminance))];
            }
            out.SetPixel(x, y, c);
        }
    }
}

}  // namespace glintra
