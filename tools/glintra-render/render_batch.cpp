// render_batch.cpp - rendering many files on all cores (see render_batch.h).
#include "tools/glintra-render/render_batch.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <system_error>
#include <thread>

#include "tools/glintra-render/file_io.h"
#include "tools/glintra-render/png_codec.h"
#include "tools/glintra-render/render_run.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace glintra::render {
namespace fs = std::filesystem;

namespace {

std::string Utf8FromPath(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// The key under which the file system finds `path`.
std::string NameKey(const std::string& path) {
#ifdef _WIN32
    std::string key = path;
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c == '/') c = '\\';
    }
    return key;
#else
    return path;
#endif
}

bool IsSameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    return fs::equivalent(PathFromUtf8(a), PathFromUtf8(b), ec) && !ec;
}

bool StandardErrorIsTerminal() {
#ifdef _WIN32
    return _isatty(_fileno(stderr)) != 0;
#else
    return ::isatty(STDERR_FILENO) != 0;
#endif
}

// Error lines, the progress line and the summary on standard error, from
// any worker.
class Progress {
  public:
    Progress(std::size_t total, bool terminal)
        : total_(total), terminal_(terminal), start_(Clock::now()) {}

    void Error(const std::string& message) {
        const std::lock_guard<std::mutex> lock(mutex_);
        ClearLine();
        std::fprintf(stderr, "glintra-render: %s\n", message.c_str());
        if (done_ > 0) Draw();
    }

    void FileDone() {
        const std::lock_guard<std::mutex> lock(mutex_);
        ++done_;
        const Clock::time_point now = Clock::now();
        if (done_ == 1 || done_ == total_ || now - drawn_ >= std::chrono::milliseconds(100)) {
            drawn_ = now;
            Draw();
        }
    }

    void Summary(std::size_t failed) {
        const std::lock_guard<std::mutex> lock(mutex_);
        ClearLine();
        std::fprintf(stderr, "glintra-render: %zu of %zu files rendered, %zu failed\n",
                     total_ - failed, total_, failed);
    }

  private:
    using Clock = std::chrono::steady_clock;

    void Draw() {
        if (!terminal_) return;
        const double seconds = std::chrono::duration<double>(Clock::now() - start_).count();
        const double rate = seconds > 0 ? double(done_) / seconds : 0.0;
        char line[128];
        const int length = std::snprintf(
            line, sizeof line, "glintra-render: %zu/%zu files, %.1f files/s", done_, total_, rate);
        std::fprintf(stderr, "\r%s", line);
        shown_ = std::size_t(std::max(length, 0));
        std::fflush(stderr);
    }

    void ClearLine() {
        if (!terminal_ || shown_ == 0) return;
        std::fprintf(stderr, "\r%*s\r", int(shown_), "");
        shown_ = 0;
    }

    std::mutex mutex_;
    const std::size_t total_;
    const bool terminal_;
    const Clock::time_point start_;
    Clock::time_point drawn_{};
    std::size_t done_ = 0;
    std::size_t shown_ = 0;  // characters of the progress line on screen
};

bool MakeOutDir(const std::string& dir, std::string& error) {
    const fs::path path = PathFromUtf8(dir);
    std::error_code ec;
    if (fs::is_directory(path, ec)) return true;
    if (fs::exists(path, ec)) {
        error = "--out-dir: " + dir + " is not a folder";
        return false;
    }
    fs::create_directories(path, ec);
    if (ec) {
        error = "--out-dir: " + dir + " cannot be made (" + ec.message() + ")";
        return false;
    }
    return true;
}

std::uint32_t BigEndian(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return std::uint32_t(bytes[at]) << 24 | std::uint32_t(bytes[at + 1]) << 16 |
           std::uint32_t(bytes[at + 2]) << 8 | std::uint32_t(bytes[at + 3]);
}

}  // namespace

std::string BatchOutputPath(const std::string& input, const std::string& outDir,
                            const std::string& suffix) {
    const fs::path name = PathFromUtf8(input).filename();
    if (name.empty() || name == "." || name == "..") return std::string();
    fs::path file = name.stem();
    file += PathFromUtf8(suffix);
    file += name.extension();
    return Utf8FromPath(PathFromUtf8(outDir) / file);
}

std::vector<BatchItem> PlanBatch(const RenderOptions& options) {
    std::vector<BatchItem> items;
    std::map<std::string, std::string> claimed;  // output key -> the input that has it
    for (const std::string& input : options.inputs) {
        BatchItem item{input, BatchOutputPath(input, options.outDir, options.suffix), {}};
        if (item.output.empty()) {
            item.error = input + ": names no file";
        } else if (const auto [at, fresh] = claimed.emplace(NameKey(item.output), input); !fresh) {
            item.error = input + ": its output " + item.output + " is already " + at->second +
                         "'s (rename one, or use another --out-dir or --suffix)";
        } else if (IsSameFile(input, item.output)) {
            item.error = input +
                         ": its output would replace the input itself (use another "
                         "--out-dir or a --suffix)";
        }
        items.push_back(std::move(item));
    }
    return items;
}

int WorkerCount(int jobs, std::size_t inputs) {
    std::size_t count = jobs > 0 ? std::size_t(jobs) : std::thread::hardware_concurrency();
    count = std::min(std::max<std::size_t>(count, 1), std::max<std::size_t>(inputs, 1));
    return int(count);
}

int RunBatch(const RenderOptions& options) {
    std::string error;
    if (!MakeOutDir(options.outDir, error)) {
        std::fprintf(stderr, "glintra-render: %s\n", error.c_str());
        return kExitBadInput;
    }
    const std::vector<BatchItem> items = PlanBatch(options);
    const bool measure = !options.reportPath.empty();
    std::vector<InputOutcome> outcomes(items.size());
    Progress progress(items.size(), StandardErrorIsTerminal());

    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t i = next++; i < items.size(); i = next++) {
            const BatchItem& item = items[i];
            InputOutcome& outcome = outcomes[i];
            if (!item.error.empty()) {
                outcome.input = item.input;
                outcome.output = item.output;
                outcome.exitCode = kExitBadInput;
                outcome.error = item.error;
            } else {
                outcome = RenderOneFile(options, item.input, item.output, measure);
            }
            if (!outcome.ok) progress.Error(outcome.error);
            progress.FileDone();
        }
    };
    const int workers = WorkerCount(options.jobs, items.size());
    std::vector<std::thread> threads;
    for (int w = 1; w < workers; ++w) threads.emplace_back(work);
    work();
    for (std::thread& thread : threads) thread.join();

    const std::size_t failed = std::size_t(std::count_if(
        outcomes.begin(), outcomes.end(), [](const InputOutcome& o) { return !o.ok; }));
    int code = failed == 0 ? kExitOk : kExitBadInput;
    if (measure && !WriteReport(options, outcomes, error)) {
        progress.Error(error);
        code = kExitBadInput;
    }
    progress.Summary(failed);
    return code;
}

PixelBudget::Share::Share(PixelBudget& budget, std::int64_t pixels)
    : budget_(budget), pixels_(std::min(pixels, budget.limit_)) {
    std::unique_lock<std::mutex> lock(budget_.mutex_);
    budget_.freed_.wait(lock, [&] { return budget_.used_ + pixels_ <= budget_.limit_; });
    budget_.used_ += pixels_;
}

PixelBudget::Share::~Share() {
    {
        const std::lock_guard<std::mutex> lock(budget_.mutex_);
        budget_.used_ -= pixels_;
    }
    budget_.freed_.notify_all();
}

PixelBudget& BatchPixelBudget() {
    static PixelBudget budget(std::int64_t(kMaxSide) * kMaxSide);
    return budget;
}

std::int64_t PicturePixels(const std::vector<std::uint8_t>& bytes, PictureKind kind) {
    // The signature, then the IHDR chunk: length, type, width, height.
    if (bytes.size() < 24 || !LooksLikePng(bytes)) return 0;
    if (bytes[12] != 'I' || bytes[13] != 'H' || bytes[14] != 'D' || bytes[15] != 'R') return 0;
    const std::int64_t width = BigEndian(bytes, 16);
    const std::int64_t height = BigEndian(bytes, 20);
    if (width > kMaxSide || height > kMaxSide) return 0;  // refused before anything is made
    const std::int64_t tiles = kind.output == OutputKind::Sheet         ? kSheetColumns * kSheetRows
                               : kind.output == OutputKind::VisionSheet ? kVisionKinds
                                                                        : 1;
    const std::int64_t cells = tiles + (kind.compare ? 1 : 0);
    return width * height * cells;
}

}  // namespace glintra::render
