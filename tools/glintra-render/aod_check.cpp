// aod_check.cpp - how long each frame is shown (see aod_check.h).
#include "tools/glintra-render/aod_check.h"

#include "tools/glintra-render/shown_name.h"

namespace glintra::render {
namespace {

// The most digits read as a frame's time: 10^15 ms is some 31 000 years.
constexpr std::size_t kMaxTimeDigits = 15;

// The time a recorded frame's name begins with, in milliseconds.
bool NameTime(const std::string& file, std::int64_t& ms, std::string& error) {
    // Only the base name is read, so digits in a folder's name are not taken for the time.
    const std::string name = BaseName(file);
    std::size_t digits = 0;
    while (digits < name.size() && name[digits] >= '0' && name[digits] <= '9') ++digits;
    if (digits == 0) {
        error = ShownName(file) +
                ": its name does not begin with a time in milliseconds "
                "(as 0060000.png; or give --interval S)";
        return false;
    }
    // Fifteen digits fit in 64 bits, so std::stoll below cannot overflow. Leading zeros count as
    // digits: 0060000.png has seven and gives 60000.
    if (digits > kMaxTimeDigits) {
        error = ShownName(file) + ": the time its name begins with has more than " +
                std::to_string(kMaxTimeDigits) + " digits";
        return false;
    }
    ms = std::stoll(name.substr(0, digits));
    return true;
}

// A frame lasts until the next one's time, and the last repeats the duration before it: 0, 1000
// and 3000 ms yield 1000, 2000 and 2000. Results are appended, so durations must be empty on
// entry.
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
            // Equal times are refused too, as they would give a frame of zero length.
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
    // The break above leaves durations short; testing that first also keeps back() from being
    // called on an empty vector. The second test adds the last frame's own duration: times 0, 1000
    // and 3000 make 3000 + 2000 = 5000 ms.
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

// An interval of 0 means the names carry the times. On false, durations may hold part of the
// result.
bool FrameDurations(const std::vector<std::string>& files, std::uint32_t intervalMs,
                    std::vector<std::uint32_t>& durations, std::string& error) {
    durations.clear();
    if (intervalMs == 0) return DurationsFromNames(files, durations, error);
    // The cast comes before the multiplication, so a 32-bit product cannot wrap and slip under the
    // limit.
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
    // A drive colon ends the folder part as well, so C:5.png gives 5.png.
    const std::size_t end = path.find_last_of("/\\:");
#else
    const std::size_t end = path.rfind('/');
#endif
    return end == std::string::npos ? path : path.substr(end + 1);
}

}  // namespace glintra::render
