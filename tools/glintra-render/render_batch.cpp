// render_batch.cpp - rendering many files on all cores (see render_batch.h).
#include "tools/glintra-render/render_batch.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <new>
#include <optional>
#include <system_error>
#include <thread>

#include "display/png_codec.h"
#include "files/file_identity.h"
#include "tools/glintra-render/file_io.h"
#include "tools/glintra-render/path_claims.h"
#include "tools/glintra-render/render_run.h"
#include "tools/glintra-render/run_outputs.h"
#include "tools/glintra-render/shown_name.h"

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

bool IsSameFile(const std::string& a, const std::string& b) {
    const std::optional<FileIdentity> x = IdentityOfPath(PathFromUtf8(a));
    return x && x == IdentityOfPath(PathFromUtf8(b));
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
        Report(message, kExitBadInput);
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

    // The last line: how many were rendered, and that the report is missing
    // when it could not be written (its error is on the line before).
    void Summary(std::size_t failed, bool reportLost) {
        const std::lock_guard<std::mutex> lock(mutex_);
        ClearLine();
        Report(std::to_string(total_ - failed) + " of " + std::to_string(total_) +
                   " files rendered, " + std::to_string(failed) + " failed" +
                   (reportLost ? "; the report was not written" : ""),
               kExitOk);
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

// Makes the folder `dir` with the folders above it that are missing, and
// lists those it made (the deepest last), so that a run that fails after
// this can remove them again.
bool MakeOutDir(const std::string& dir, std::vector<fs::path>& made, std::string& error) {
    const fs::path path = PathFromUtf8(dir);
    std::error_code ec;
    if (fs::is_directory(path, ec)) return true;
    const fs::file_status own = fs::symlink_status(path, ec);
    if (fs::is_symlink(own) && !fs::exists(fs::status(path, ec))) {
        const fs::path target = fs::read_symlink(path, ec);
        error = "--out-dir: " + ShownName(dir) + " is a link to nothing (" +
                ShownName(Utf8FromPath(target)) + " does not exist)";
        return false;
    }
    if (fs::exists(own)) {
        error = "--out-dir: " + ShownName(dir) + " is not a folder";
        return false;
    }
    fs::path missing = fs::absolute(path, ec).lexically_normal();
    if (missing.has_parent_path() && missing.filename().empty()) missing = missing.parent_path();
    std::error_code probe;
    while (missing.has_relative_path() &&
           fs::symlink_status(missing, probe).type() == fs::file_type::not_found) {
        made.insert(made.begin(), missing);
        missing = missing.parent_path();
    }
    fs::create_directories(path, ec);
    if (ec) {
        error = "--out-dir: " + ShownName(dir) + " cannot be made (" + ec.message() + ")";
        return false;
    }
    return true;
}

// Removes the folders MakeOutDir made, while they are empty.
void RemoveMadeFolders(const std::vector<fs::path>& made) {
    for (auto folder = made.rbegin(); folder != made.rend(); ++folder) {
        std::error_code ec;
        fs::remove(*folder, ec);  // only an empty folder goes
    }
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

namespace {

// Checks the output of `item` against the inputs and the outputs claimed so
// far, and claims it; sets item.error when it must not be written.
void ClaimOutput(PathClaims& claims, bool batch, BatchItem& item) {
    if (item.output.empty()) {
        // An empty input names no file to read either: reading it says so,
        // in the words of every other form.
        if (!item.input.empty()) item.error = ShownName(item.input) + ": names no file";
        return;
    }
    const std::string remedy =
        batch ? " (use another --out-dir or a --suffix)" : " (give another OUTPUT.png)";
    if (item.input != "-" && IsSameFile(item.input, item.output)) {
        item.error = ShownName(item.input) + ": its output would replace the input itself" + remedy;
        return;
    }
    const PathClaims::Clash clash = claims.Claim(item.output, item.input);
    switch (clash.kind) {
        case PathClaims::ClashKind::None:
            return;
        case PathClaims::ClashKind::Input:
            item.error =
                clash.other == item.input
                    ? ShownName(item.input) + ": its output would replace the input itself" + remedy
                    : ShownName(item.input) + ": its output " + ShownName(item.output) +
                          " is the input " + ShownName(clash.other) + remedy;
            return;
        case PathClaims::ClashKind::Preset:
            item.error = ShownName(item.input) + ": its output " + ShownName(item.output) +
                         " is the preset file " + ShownName(clash.other) + remedy;
            return;
        case PathClaims::ClashKind::Output:
            item.error = ShownName(item.input) + ": its output " + ShownName(item.output) +
                         " is already " + ShownName(clash.other) +
                         "'s (rename one, or use another --out-dir or --suffix)";
            return;
    }
}

}  // namespace

RunPlan PlanRun(const RenderOptions& options) {
    RunPlan plan;
    PathClaims claims;
    for (const std::string& input : options.inputs) claims.AddInput(input);
    for (const std::string& preset : options.presetFiles) claims.AddPresetFile(preset);
    const bool batch = options.IsBatch();
    for (const std::string& input : options.inputs) {
        BatchItem item{
            input,
            batch ? BatchOutputPath(input, options.outDir, options.suffix) : options.outputPath,
            {}};
        ClaimOutput(claims, batch, item);
        plan.items.push_back(std::move(item));
    }
    if (!options.reportPath.empty()) {
        const PathClaims::Clash clash = claims.Claim(options.reportPath, "--report");
        const std::string report = "--report " + ShownName(options.reportPath);
        if (clash.kind == PathClaims::ClashKind::Input) {
            plan.error = report + ": would replace the input " + ShownName(clash.other) +
                         " (give another file)";
        } else if (clash.kind == PathClaims::ClashKind::Preset) {
            plan.error = report + ": would replace the preset file " + ShownName(clash.other) +
                         " (give another file)";
        } else if (clash.kind == PathClaims::ClashKind::Output) {
            plan.error = report + ": would replace the output of " + ShownName(clash.other) +
                         " (give another file)";
        }
    }
    return plan;
}

std::vector<BatchItem> PlanBatch(const RenderOptions& options) {
    return PlanRun(options).items;
}

int WorkerCount(int jobs, std::size_t inputs) {
    std::size_t count = jobs > 0 ? std::size_t(jobs) : std::thread::hardware_concurrency();
    count = std::min(std::max<std::size_t>(count, 1), std::max<std::size_t>(inputs, 1));
    return int(count);
}

int RunBatch(const RenderOptions& options) {
    // Every name is checked before anything (the folder included) is made,
    // and the report is opened before any input is rendered; a report that
    // cannot be written leaves no folder made for it.
    const RunPlan plan = PlanRun(options);
    const std::vector<BatchItem>& items = plan.items;
    const bool measure = !options.reportPath.empty();
    std::vector<InputOutcome> outcomes(items.size());
    RunOutputs report;
    report.Add("--report", options.reportPath,
               [&](std::string&) { return ReportBytes(options, outcomes); });
    std::string error = plan.error;
    std::vector<fs::path> madeFolders;
    if (error.empty()) MakeOutDir(options.outDir, madeFolders, error);
    if (error.empty() && !report.Open(error)) RemoveMadeFolders(madeFolders);
    if (!error.empty()) return Report(error, kExitBadInput);
    Progress progress(items.size(), StandardErrorIsTerminal());

    // Each worker takes the next input until none is left. A worker that runs
    // out of memory (an address-space limit, a full machine) stops, and its
    // input is tried again at the end on the calling thread alone, with the
    // memory of the others given back.
    std::atomic<std::size_t> next{0};
    std::vector<char> again(items.size(), 0);
    const auto render = [&](std::size_t i) {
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
    };
    const auto finish = [&](std::size_t i) {
        if (!outcomes[i].ok) progress.Error(outcomes[i].error);
        progress.FileDone();
    };
    const auto work = [&] {
        for (std::size_t i = next++; i < items.size(); i = next++) {
            render(i);
            if (outcomes[i].outOfMemory) {
                again[i] = 1;
                return;
            }
            finish(i);
        }
    };
    // A thread that cannot be started (a process or memory limit) is no
    // failure: the run goes on with those it has, the calling thread at least.
    const int workers = WorkerCount(options.jobs, items.size());
    std::vector<std::thread> threads;
    try {
        threads.reserve(std::size_t(workers));
        for (int w = 1; w < workers; ++w) threads.emplace_back(work);
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
    work();
    for (std::thread& thread : threads) thread.join();
    // What is left when every worker stopped, and what ran out of memory
    // beside others, in the order given.
    for (std::size_t i = std::min(next.load(), items.size()); i < items.size(); ++i) again[i] = 1;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (again[i] == 0) continue;
        render(i);
        finish(i);
    }

    const std::size_t failed = std::size_t(std::count_if(
        outcomes.begin(), outcomes.end(), [](const InputOutcome& o) { return !o.ok; }));
    const bool reported = report.Commit(error);
    if (!reported) progress.Error(error);
    progress.Summary(failed, !reported);
    return failed == 0 && reported ? kExitOk : kExitBadInput;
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
        budget_.NotePeaks();
    }
    budget_.freed_.notify_all();
}

PixelBudget::Held::Held(const Share& share) : budget_(share.budget_), pixels_(share.pixels_) {
    const std::lock_guard<std::mutex> lock(budget_.mutex_);
    budget_.held_ += pixels_;
    budget_.NotePeaks();
}

PixelBudget::Held::~Held() {
    const std::lock_guard<std::mutex> lock(budget_.mutex_);
    budget_.held_ -= pixels_;
}

void PixelBudget::NotePeaks() {
    peaks_.held = std::max(peaks_.held, held_);
    peaks_.heldBeyondShares = std::max(peaks_.heldBeyondShares, held_ - used_);
}

PixelBudget::Peaks PixelBudget::PeaksSoFar() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return peaks_;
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
