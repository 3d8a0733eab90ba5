// aod_check.cpp - runs of lit pixels over a sequence of frames (see
// aod_check.h).
#include "tools/glintra-render/aod_check.h"

#include <algorithm>

#include "tools/glintra-render/heat_colours.h"
#include "tools/glintra-render/shown_name.h"

namespace glintra::render {
namespace {

// The most digits read as a frame's time: 10^15 ms is some 31 000 years.
constexpr std::size_t kMaxTimeDigits = 15;

// The time a recorded frame's name begins with, in milliseconds.
bool NameTime(const std::string& file, std::int64_t& ms, std::string& error) {
    const std::string name = BaseName(file);
    std::size_t digits = 0;
    while (digits < name.size() && name[digits] >= '0' && name[digits] <= '9') ++digits;
    if (digits == 0) {
        error = ShownName(file) +
                ": its name does not begin with a time in milliseconds "
                "(as 0060000.png; or give --interval S)";
        return false;
    }
    if (digits > kMaxTimeDigits) {
        error = ShownName(file) + ": the time its name begins with has more than " +
                std::to_string(kMaxTimeDigits) + " digits";
        return false;
    }
    ms = std::stoll(name.substr(0, digits));
    return true;
}

bool DurationsFromNames(const std::vector<std::string>& files,
                        std::vector<std::uint32_t>& durations, std::string& error) {
    if (files.size() < 2) {
        error =
            "--interval names: a single frame has no next frame to time it by "
            "(give --interval S)";
        return false;
    }
    std::int64_t first = 0, previous = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        std::int64_t time = 0;
        if (!NameTime(files[i], time, error)) return false;
        if (i == 0) {
            first = time;
        } else if (time <= previous) {
            error = ShownName(files[i]) + ": its time (" + std::to_string(time) +
                    " ms) does not come after the frame before it (" + ShownName(files[i - 1]) +
                    ", " + std::to_string(previous) + " ms); give the frames in time order";
            return false;
        } else {
            // Both lie within 10^15, so the span is exact; it is checked
            // against the whole sequence's limit before it is narrowed.
            if (std::uint64_t(time - first) > kMaxSequenceMs) break;
            durations.push_back(std::uint32_t(time - previous));
        }
        previous = time;
    }
    if (durations.size() + 1 != files.size() ||
        std::uint64_t(previous - first) + durations.back() > kMaxSequenceMs) {
        error = "the frames' names span more than " + SecondsText(kMaxSequenceMs) + " s" +
                ", the longest sequence that can be checked";
        return false;
    }
    durations.push_back(durations.back());
    return true;
}

}  // namespace

std::string SecondsText(std::uint64_t ms) {
    std::string text = std::to_string(ms / 1000);
    if (ms % 1000 == 0) return text;
    std::string fraction = std::to_string(1000 + ms % 1000).substr(1);
    while (fraction.back() == '0') fraction.pop_back();
    return text + "." + fraction;
}

double LitPercent(std::int64_t lit, std::int64_t pixels) {
    return pixels > 0 ? 100.0 * double(lit) / double(pixels) : 0.0;
}

bool AboveLitLimit(std::int64_t lit, std::int64_t pixels, std::int64_t litLimitMilli) {
    // lit / pixels > limit / 100000, without rounding; both products stay
    // far inside 64 bits (pixels <= 2^26, limit <= 100000).
    return lit * 100'000 > litLimitMilli * pixels;
}

double AodSummary::WorstLitPercent() const {
    return LitPercent(worstLitPixels, pixels);
}

AodCheck::AodCheck(int width, int height, AodLimits limits)
    : width_(width), height_(height), limits_(limits) {
    const std::size_t count = std::size_t(std::max(width, 0)) * std::size_t(std::max(height, 0));
    run_.assign(count, 0);
    litMs_.assign(count, 0);
    over_.assign(count, 0);
    summary_.pixels = std::int64_t(count);
}

std::int64_t AodCheck::AddFrame(const Image& frame, std::uint32_t durationMs) {
    const int bytes = frame.BytesPerPixel();
    // A run longer than the limit breaks it; the limit is at most 2^32 - 1 here.
    const std::uint32_t limit = std::uint32_t(
        std::clamp<std::int64_t>(limits_.timeLimitMs, 0, std::int64_t(kMaxSequenceMs)));
    std::uint32_t longest = std::uint32_t(summary_.longestLitMs);
    std::int64_t litPixels = 0;
    for (int y = 0; y < height_; ++y) {
        const std::uint8_t* p = frame.Row(y);
        const std::size_t row = std::size_t(y) * std::size_t(width_);
        std::uint32_t* run = run_.data() + row;
        std::uint32_t* litMs = litMs_.data() + row;
        std::uint8_t* over = over_.data() + row;
        std::int64_t rowLit = 0;
        for (int x = 0; x < width_; ++x, p += bytes) {
            const std::uint32_t lit = (p[0] | p[1] | p[2]) != 0 ? 1u : 0u;
            const std::uint32_t keep = 0u - lit;  // all ones when lit
            const std::uint32_t extended = (run[x] + durationMs) & keep;
            run[x] = extended;
            litMs[x] += durationMs & keep;
            over[x] |= std::uint8_t(extended > limit);
            rowLit += lit;
            if (extended > longest) {
                longest = extended;
                summary_.longestX = x;
                summary_.longestY = y;
            }
        }
        litPixels += rowLit;
    }
    summary_.longestLitMs = longest;
    if (summary_.worstFrame < 0 || litPixels > summary_.worstLitPixels) {
        summary_.worstFrame = summary_.frames;
        summary_.worstLitPixels = litPixels;
    }
    if (AboveLitLimit(litPixels, summary_.pixels, limits_.litLimitMilli))
        summary_.litLimitBroken = true;
    summary_.totalMs += durationMs;
    ++summary_.frames;
    return litPixels;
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
            } else if (litMs_[i] != 0) {
                c = colours[std::size_t(HeatStep(litMs_[i], summary_.totalMs))];
            }
            out.SetPixel(x, y, c);
        }
    }
}

bool FrameDurations(const std::vector<std::string>& files, std::uint32_t intervalMs,
                    std::vector<std::uint32_t>& durations, std::string& error) {
    durations.clear();
    if (intervalMs == 0) return DurationsFromNames(files, durations, error);
    if (std::uint64_t(intervalMs) * files.size() > kMaxSequenceMs) {
        error = std::to_string(files.size()) + " frames of " + SecondsText(intervalMs) + " s" +
                " last longer than " + SecondsText(kMaxSequenceMs) + " s" +
                ", the longest sequence that can be checked";
        return false;
    }
    durations.assign(files.size(), intervalMs);
    return true;
}

std::string BaseName(const std::string& path) {
#ifdef _WIN32
    const std::size_t end = path.find_last_of("/\\:");
#else
    const std::size_t end = path.rfind('/');
#endif
    return end == std::string::npos ? path : path.substr(end + 1);
}

}  // namespace glintra::render
