// render_batch.cpp - rendering many files on all cores (see render_batch.h).
#include "tools/glintra-render/render_batch.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "tools/glintra-render/file_io.h"
#include "tools/glintra-render/pixel_budget.h"
#include "tools/glintra-render/render_file.h"
#include "tools/glintra-render/render_report.h"
#include "tools/glintra-render/run_limits.h"
#include "tools/glintra-render/run_outputs.h"
#include "tools/glintra-render/run_plan.h"
#include "tools/glintra-render/shown_name.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace glintra::render {
namespace fs = std::filesystem;

namespace {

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
        const int length = std::snprintf(line, sizeof line, "%s%zu/%zu files, %.1f files/s",
                                         kLinePrefix, done_, total_, rate);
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

}  // namespace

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
    const auto render = [&](std::size_t i, WorkerMemory& memory) {
        const BatchItem& item = items[i];
        InputOutcome& outcome = outcomes[i];
        if (!item.error.empty()) {
            outcome.input = item.input;
            outcome.output = item.output;
            outcome.exitCode = kExitBadInput;
            outcome.error = item.error;
        } else {
            outcome = RenderOneFile(options, item.input, item.output, measure, memory);
        }
    };
    const auto finish = [&](std::size_t i) {
        if (!outcomes[i].ok) progress.Error(outcomes[i].error);
        progress.FileDone();
    };
    // Each worker's buffers go from picture to picture, and back with its
    // share when it stops.
    const auto work = [&] {
        WorkerMemory memory(BatchPixelBudget(), WorkerMemory::kKeep);
        for (std::size_t i = next++; i < items.size(); i = next++) {
            render(i, memory);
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
        WorkerMemory alone(BatchPixelBudget(), WorkerMemory::kOnePicture);
        render(i, alone);
        finish(i);
    }

    const std::size_t failed = std::size_t(std::count_if(
        outcomes.begin(), outcomes.end(), [](const InputOutcome& o) { return !o.ok; }));
    const bool reported = report.Commit(error);
    if (!reported) progress.Error(error);
    progress.Summary(failed, !reported);
    return failed == 0 && reported ? kExitOk : kExitBadInput;
}

}  // namespace glintra::render
