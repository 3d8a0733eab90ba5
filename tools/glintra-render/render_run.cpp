// render_run.cpp - one run of glintra-render (see render_run.h).
#include "tools/glintra-render/render_run.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>

#include "settings/preset_file.h"
#include "tools/glintra-render/file_io.h"
#include "tools/glintra-render/png_codec.h"
#include "tools/glintra-render/render_batch.h"
#include "tools/glintra-render/render_picture.h"

namespace glintra::render {
namespace {

int Report(const std::string& message, int code) {
    std::fprintf(stderr, "glintra-render: %s\n", message.c_str());
    return code;
}

std::string InputNamed(const std::string& path) {
    return path == "-" ? "standard input" : path;
}

std::string OutputNamed(const std::string& path) {
    return path == "-" ? "output" : path;
}

// The options that make the largest input smaller, for the size error.
std::string LimitedBy(PictureKind kind) {
    std::string by;
    if (kind.output == OutputKind::Sheet) by += " --sheet";
    if (kind.output == OutputKind::VisionSheet) by += " --vision-sheet";
    if (kind.compare) by += " --compare";
    return by.empty() ? by : " for" + by;
}

InputOutcome Failed(InputOutcome outcome, std::string message, int code) {
    outcome.ok = false;
    outcome.error = std::move(message);
    outcome.exitCode = code;
    return outcome;
}

InputOutcome RenderOrFail(const RenderOptions& options, InputOutcome outcome, bool measure) {
    std::string error;
    std::vector<std::uint8_t> bytes;
    if (!ReadWholeFile(outcome.input, kMaxInputBytes, bytes, error)) {
        return Failed(outcome, InputNamed(outcome.input) + ": " + error, kExitBadInput);
    }
    const PictureKind kind{options.output, options.compare, options.vision};
    Image capture;
    {
        const PixelBudget::Share share(BatchPixelBudget(), PicturePixels(bytes, kind));
        if (!DecodePng(bytes, MaxInputWidth(kind), MaxInputHeight(kind), capture, error)) {
            if (error.rfind("image is", 0) == 0) error += LimitedBy(kind);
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
        bytes = EncodePng(made.picture);
    }
    if (bytes.empty())
        return Failed(outcome, "the picture could not be encoded as PNG", kExitFailed);
    if (!WriteWholeFile(outcome.output, bytes, error)) {
        return Failed(outcome, OutputNamed(outcome.output) + ": " + error, kExitBadInput);
    }
    outcome.ok = true;
    return outcome;
}

int RunSingle(const RenderOptions& options) {
    const bool measure = !options.reportPath.empty();
    const InputOutcome outcome =
        RenderOneFile(options, options.inputs.front(), options.outputPath, measure);
    if (!outcome.ok) Report(outcome.error, outcome.exitCode);
    std::string error;
    if (measure && !WriteReport(options, {outcome}, error)) {
        Report(error, kExitBadInput);
        return outcome.ok ? kExitBadInput : outcome.exitCode;
    }
    return outcome.ok ? kExitOk : outcome.exitCode;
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
    if (options.showVersion) return PrintText(std::string("glintra-render ") + kVersion + "\n");
    return options.IsBatch() ? RunBatch(options) : RunSingle(options);
}

}  // namespace

InputOutcome RenderOneFile(const RenderOptions& options, const std::string& input,
                           const std::string& output, bool measure) {
    InputOutcome outcome;
    outcome.input = input;
    outcome.output = output;
    try {
        return RenderOrFail(options, outcome, measure);
    } catch (const std::bad_alloc&) {
        return Failed(outcome, InputNamed(input) + ": out of memory", kExitFailed);
    } catch (const std::exception& e) {
        return Failed(outcome, InputNamed(input) + ": " + e.what(), kExitFailed);
    }
}

bool WriteReport(const RenderOptions& options, const std::vector<InputOutcome>& outcomes,
                 std::string& error) {
    const std::string json = ReportJson(options, outcomes);
    const std::vector<std::uint8_t> bytes(json.begin(), json.end());
    std::string reason;
    if (WriteWholeFile(options.reportPath, bytes, reason)) return true;
    error = "--report " + OutputNamed(options.reportPath) + ": " + reason;
    return false;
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
