// render_run.cpp - one run of glintra-render (see render_run.h).
#include "tools/glintra-render/render_run.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>

#include "settings/preset_file.h"
#include "tools/glintra-render/aod_run.h"
#include "tools/glintra-render/pixel_budget.h"
#include "tools/glintra-render/render_batch.h"
#include "tools/glintra-render/render_file.h"
#include "tools/glintra-render/render_options.h"
#include "tools/glintra-render/render_report.h"
#include "tools/glintra-render/run_limits.h"
#include "tools/glintra-render/run_outputs.h"
#include "tools/glintra-render/run_plan.h"
#include "tools/glintra-render/shown_name.h"

namespace glintra::render {
namespace {

int RunSingle(const RenderOptions& options) {
    const bool measure = !options.reportPath.empty();
    // The output and the report are checked against the inputs and each
    // other, then opened, before anything is read; they are put in place
    // together once both are written whole.
    const RunPlan plan = PlanRun(options);
    if (!plan.error.empty()) return Report(plan.error, kExitBadInput);
    if (!plan.items.front().error.empty()) return Report(plan.items.front().error, kExitBadInput);
    InputOutcome outcome;
    RunOutputs outputs;
    const int picture = outputs.Add("", options.outputPath);
    outputs.Add("--report", options.reportPath,
                [&](std::string&) { return ReportBytes(options, {outcome}); });
    std::string error;
    if (!outputs.Open(error)) return Report(error, kExitBadInput);
    WorkerMemory memory(BatchPixelBudget(), WorkerMemory::kOnePicture);
    outcome = RenderOneFile(options, options.inputs.front(), options.outputPath, outputs, picture,
                            measure, memory);
    if (!outcome.ok) return Report(outcome.error, outcome.exitCode);
    if (!outputs.Commit(error)) return Report(error, kExitBadInput);
    return kExitOk;
}

// Prints help or version text; a failed write (a full disk, a closed pipe)
// is an error like any other.
int PrintText(const std::string& text) {
    errno = 0;
    if (std::fputs(text.c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
        const int err = errno;
        return Report(std::string("cannot write to standard output (") +
                          (err != 0 ? std::strerror(err) : "unknown error") + ")",
                      kExitBadInput);
    }
    return kExitOk;
}

int RunGuarded(const std::vector<std::string>& args) {
    RenderOptions options;
    std::string error;
    if (!ParseRenderOptions(args, ReadPresetSlot, options, error)) {
        return Report(error, kExitBadInput);
    }
    if (options.showHelp) return PrintText(UsageText());
    if (options.showVersion) return PrintText(VersionText());
    if (options.aod.enabled) return RunAodCheck(options);
    return options.IsBatch() ? RunBatch(options) : RunSingle(options);
}

}  // namespace

int Run(const std::vector<std::string>& args) {
    // Every failure ends here as one line and exit 2, also one that the
    // parsing or the rendering did not foresee.
    try {
        return RunGuarded(args);
    } catch (const std::bad_alloc&) {
        return Report("out of memory", kExitBadInput);
    } catch (const std::exception& e) {
        return Report(std::string("failed: ") + e.what(), kExitBadInput);
    } catch (...) {
        return Report("failed", kExitBadInput);
    }
}

}  // namespace glintra::render
