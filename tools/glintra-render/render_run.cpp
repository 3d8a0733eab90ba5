// render_run.cpp - one run of glintra-render (see render_run.h).
#include "tools/glintra-render/render_run.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>

#include "display/png_codec.h"
#include "settings/preset_file.h"
#include "tools/glintra-render/aod_run.h"
#include "tools/glintra-render/file_io.h"
#include "tools/glintra-render/render_batch.h"
#include "tools/glintra-render/render_picture.h"
#include "tools/glintra-render/run_outputs.h"
#include "tools/glintra-render/shown_name.h"

namespace glintra::render {
namespace {

// The options that make the largest input smaller, for the size error.
std::string LimitedBy(PictureKind kind) {
    std::string by;
    if (kind.output == OutputKind::Sheet) by += " --sheet";
    if (kind.output == OutputKind::VisionSheet) by += " --vision-sheet";
    if (kind.compare) by += " --compare";
    if (kind.labels) by += " --labels";
    return by.empty() ? by : " for" + by;
}

InputOutcome Failed(InputOutcome outcome, std::string message, int code) {
    outcome.ok = false;
    outcome.error = std::move(message);
    outcome.exitCode = code;
    return outcome;
}

// The bytes of a PNG file that hold its size: the signature and the IHDR
// chunk's length, type, width and height.
constexpr std::size_t kHeaderBytes = 24;

// What a picture of `pixels` pixels made from a file of `fileBytes` bytes
// takes of the pixel budget: the pixels, and the file's bytes counted as
// four to a pixel, so that large files wait their turn as large pictures do.
std::int64_t BudgetShare(std::int64_t pixels, std::uintmax_t fileBytes) {
    return pixels + std::int64_t(std::min<std::uintmax_t>(fileBytes, kMaxInputBytes) / 4);
}

// Reads the rest of the input, decodes, renders, encodes and writes it.
// Every buffer of the picture (the input's bytes, the decoded picture, the
// encoded output) is a local of this function, made after `held` and so
// freed before it, while the caller still holds `share`.
InputOutcome RenderWithinShare(const PixelBudget::Share& share, const RenderOptions& options,
                               PictureKind kind, InputFile& in,
                               const std::vector<std::uint8_t>& header, InputOutcome outcome,
                               bool measure, RunOutputs& outputs, int picture) {
    const PixelBudget::Held held(share);
    std::string error;
    std::vector<std::uint8_t> bytes;
    // Read into room of the file's size: no growth by doubling.
    bytes.reserve(std::size_t(std::min<std::uintmax_t>(in.Size(), kMaxInputBytes)) + 1);
    bytes.assign(header.begin(), header.end());
    if (!in.Read(kMaxInputBytes + 1, bytes, error)) {
        return Failed(outcome, InputNamed(outcome.input) + ": " + error, kExitBadInput);
    }
    Image capture;
    if (!DecodePng(bytes, MaxInputWidth(kind), MaxInputHeight(kind), capture, error)) {
        if (error.rfind("image is", 0) == 0) error += LimitedBy(kind);
        outcome.outOfMemory = error == "out of memory";
        return Failed(outcome, InputNamed(outcome.input) + ": " + error, kExitBadInput);
    }
    bytes = {};
    outcome.width = capture.Width();
    outcome.height = capture.Height();

    RenderedPicture made;
    RenderPicture(capture, options.settings, kind, made);
    if (measure) {
        outcome.inputFigures = MeasurePicture(capture);
        outcome.simulatedFigures = MeasurePicture(made.simulated);
        outcome.vision = MeasureVision(made.simulated, options.vision.severity, options.thresholds);
    }
    capture = Image();
    made.simulated = Image();
    bytes = EncodePng(made.picture, options.pngLevel);
    made.picture = Image();
    if (bytes.empty()) {
        // The writer fails only for want of memory (the small level's
        // compressor takes 9 MB): in a batch the file is tried again alone.
        outcome.outOfMemory = true;
        return Failed(outcome, InputNamed(outcome.input) + ": out of memory for its PNG file",
                      kExitFailed);
    }
    // Into its temporary file, so that the bytes go before the share does.
    if (!outputs.Put(picture, std::move(bytes), error))
        return Failed(outcome, error, kExitBadInput);
    outcome.ok = true;
    return outcome;
}

InputOutcome RenderOrFail(const RenderOptions& options, InputOutcome outcome, bool measure,
                          RunOutputs& outputs, int picture) {
    std::string error;
    std::vector<std::uint8_t> header;
    InputFile in;
    // Only the header is read before the share of the budget is taken: a
    // worker that waits holds a few bytes, not its whole input.
    if (!in.Open(outcome.input, kMaxInputBytes, error) || !in.Read(kHeaderBytes, header, error)) {
        return Failed(outcome, InputNamed(outcome.input) + ": " + error, kExitBadInput);
    }
    const PictureKind kind{options.output, options.compare, options.labels, options.vision};
    const PixelBudget::Share share(BatchPixelBudget(),
                                   BudgetShare(PicturePixels(header, kind), in.Size()));
    return RenderWithinShare(share, options, kind, in, header, std::move(outcome), measure, outputs,
                             picture);
}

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
    outcome = RenderOneFile(options, options.inputs.front(), options.outputPath, outputs, picture,
                            measure);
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

InputOutcome RenderOneFile(const RenderOptions& options, const std::string& input,
                           const std::string& output, RunOutputs& outputs, int picture,
                           bool measure) {
    InputOutcome outcome;
    outcome.input = input;
    outcome.output = output;
    try {
        return RenderOrFail(options, outcome, measure, outputs, picture);
    } catch (const std::bad_alloc&) {
        outcome.outOfMemory = true;
        return Failed(outcome, InputNamed(input) + ": out of memory", kExitFailed);
    } catch (const std::exception& e) {
        return Failed(outcome, InputNamed(input) + ": " + e.what(), kExitFailed);
    }
}

InputOutcome RenderOneFile(const RenderOptions& options, const std::string& input,
                           const std::string& output, bool measure) {
    RunOutputs outputs;
    const int picture = outputs.Add("", output);
    std::string error;
    InputOutcome outcome;
    if (!outputs.Open(error)) {
        outcome.input = input;
        outcome.output = output;
        return Failed(outcome, error, kExitBadInput);
    }
    outcome = RenderOneFile(options, input, output, outputs, picture, measure);
    if (outcome.ok && !outputs.Commit(error)) return Failed(outcome, error, kExitBadInput);
    return outcome;
}

std::vector<std::uint8_t> ReportBytes(const RenderOptions& options,
                                      const std::vector<InputOutcome>& outcomes) {
    const std::string json = ReportJson(options, outcomes);
    return std::vector<std::uint8_t>(json.begin(), json.end());
}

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
