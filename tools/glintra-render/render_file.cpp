// render_file.cpp - one input file to one output file, stage by stage (see
// render_file.h).
#include "tools/glintra-render/render_file.h"

#include <algorithm>
#include <exception>
#include <new>
#include <utility>

#include "display/blur.h"
#include "display/resize.h"
#include "tools/glintra-render/file_io.h"
#include "tools/glintra-render/run_limits.h"
#include "tools/glintra-render/shown_name.h"

namespace glintra::render {
namespace {

// The bytes of a PNG file that hold its size: the signature and the IHDR
// chunk's length, type, width and height.
constexpr std::size_t kHeaderBytes = 24;

InputOutcome Failed(InputOutcome outcome, std::string message, int code) {
    outcome.ok = false;
    outcome.error = std::move(message);
    outcome.exitCode = code;
    return outcome;
}

// A stage's failure: the input's name, then the reason.
InputOutcome InputFailed(InputOutcome outcome, const std::string& why, int code) {
    std::string message = InputNamed(outcome.input) + ": " + why;
    return Failed(std::move(outcome), std::move(message), code);
}

// The options that make the largest input smaller, for the size error.
std::string LimitedBy(PictureKind kind) {
    std::string by;
    if (kind.output == OutputKind::Sheet) by += " --sheet";
    if (kind.output == OutputKind::VisionSheet) by += " --vision-sheet";
    if (kind.compare) by += " --compare";
    if (kind.labels) by += " --labels";
    return by.empty() ? by : " for" + by;
}

PictureKind KindOf(const RenderOptions& options) {
    return {options.output, options.compare, options.labels, options.vision};
}

// Opens the input and reads the bytes that hold the picture's size. Only
// these are read before the share of the budget is taken: a worker that
// waits holds a few bytes, not its whole input.
bool OpenInput(const std::string& path, InputFile& in, std::vector<std::uint8_t>& header,
               std::string& error) {
    return in.Open(path, kMaxInputBytes, error) && in.Read(kHeaderBytes, header, error);
}

// The whole file, header first, into room of the file's size (no growth by
// doubling; a kept buffer that is large enough is reused).
bool ReadRest(InputFile& in, const std::vector<std::uint8_t>& header,
              std::vector<std::uint8_t>& bytes, std::string& error) {
    bytes.clear();
    bytes.reserve(std::size_t(std::min<std::uintmax_t>(in.Size(), kMaxInputBytes)) + 1);
    bytes.assign(header.begin(), header.end());
    return in.Read(kMaxInputBytes + 1, bytes, error);
}

// Decodes the input's bytes into b.capture; the reason names the options
// that limit the size when the picture is too large for them.
bool DecodeInput(PictureBuffers& b, PictureKind kind, std::string& error) {
    if (DecodePng(b.bytes, MaxInputWidth(kind), MaxInputHeight(kind), b.capture, error,
                  b.reading)) {
        return true;
    }
    if (error.rfind("image is", 0) == 0) error += LimitedBy(kind);
    return false;
}

// The input's, the simulated picture's and the vision's figures.
void MeasureInto(const PictureBuffers& b, const RenderOptions& options, InputOutcome& outcome) {
    outcome.inputFigures = MeasurePicture(b.capture);
    outcome.simulatedFigures = MeasurePicture(b.made.simulated);
    outcome.vision = MeasureVision(b.made.simulated, options.vision.severity, options.thresholds);
}

// The working pictures of the render (the canvas beside what is written, a
// clip, a sheet's tiles, the blur's and the reduction's buffers), which the encoding does not
// read: kept through it they would raise the picture's peak. Kept: the
// display simulation's tables, for the next picture.
void FreeWorkingPictures(PictureWork& work, bool keepTables) {
    if (!keepTables) {
        work = PictureWork();
        return;
    }
    work.viewer = Image();
    work.clip = Image();
    work.work = Image();
    work.tile = Image();
    work.sim.blur = BlurBuffers();
    work.sim.scaled = Image();
    work.sim.resizer = Resizer();
}

// Renders the decoded input into b.made and measures it when asked; then
// frees what the encoding does not read.
void RenderAndMeasure(PictureBuffers& b, const RenderOptions& options, PictureKind kind,
                      bool measure, bool keep, InputOutcome& outcome) {
    outcome.width = b.capture.Width();
    outcome.height = b.capture.Height();
    RenderPicture(b.capture, options.settings, kind, b.made, b.work);
    if (measure) MeasureInto(b, options, outcome);
    b.capture = Image();
    b.made.simulated = Image();
    FreeWorkingPictures(b.work, keep);
}

// Encodes the picture and puts the bytes into the output's temporary file,
// so that they go before the share does.
InputOutcome EncodeAndPut(PictureBuffers& b, const RenderOptions& options, bool keep,
                          RunOutputs& outputs, int picture, InputOutcome outcome) {
    std::vector<std::uint8_t> png = EncodePng(b.made.picture, options.pngLevel);
    if (!keep) b.made.picture = Image();
    if (png.empty()) {
        // The writer fails only for want of memory (the small level's
        // compressor takes 9 MB): in a batch the file is tried again alone.
        outcome.outOfMemory = true;
        return InputFailed(outcome, "out of memory for its PNG file", kExitFailed);
    }
    std::string error;
    if (!outputs.Put(picture, std::move(png), error)) return Failed(outcome, error, kExitBadInput);
    outcome.ok = true;
    return outcome;
}

// The stages from the budget's share on: every buffer is in `b`, which the
// share held by `memory` stands for. What no later stage reads goes as soon
// as its stage is done, whether the buffers are kept or not, so that a worker
// that keeps some holds no more at once than a run of one picture does.
InputOutcome RenderWithinShare(const RenderOptions& options, PictureKind kind, InputFile& in,
                               const std::vector<std::uint8_t>& header, InputOutcome outcome,
                               bool measure, RunOutputs& outputs, int picture,
                               WorkerMemory& memory) {
    PictureBuffers& b = memory.Take(ShareOfPicture(header, kind, in.Size()));
    const bool keep = memory.KeepsBuffers();
    std::string error;
    if (!ReadRest(in, header, b.bytes, error)) return InputFailed(outcome, error, kExitBadInput);
    if (!DecodeInput(b, kind, error)) {
        outcome.outOfMemory = error == "out of memory";
        return InputFailed(outcome, error, kExitBadInput);
    }
    b.bytes = {};
    b.reading = PngReadBuffers();
    RenderAndMeasure(b, options, kind, measure, keep, outcome);
    return EncodeAndPut(b, options, keep, outputs, picture, std::move(outcome));
}

InputOutcome RenderOrFail(const RenderOptions& options, InputOutcome outcome, bool measure,
                          RunOutputs& outputs, int picture, WorkerMemory& memory) {
    std::string error;
    std::vector<std::uint8_t> header;
    InputFile in;
    // Standard input may keep the header waiting: no share is held meanwhile.
    if (outcome.input == "-") memory.Release();
    if (!OpenInput(outcome.input, in, header, error))
        return InputFailed(outcome, error, kExitBadInput);
    return RenderWithinShare(options, KindOf(options), in, header, std::move(outcome), measure,
                             outputs, picture, memory);
}

}  // namespace

PictureBuffers& WorkerMemory::Take(std::int64_t pixels) {
    if (share_ && buffers_) {
        // The kept buffers stand for the kept share: the share stays at
        // least that large while they are reused, and a picture that needs
        // less than half of it gets fresh, smaller buffers instead.
        held_.reset();
        const std::int64_t kept = share_->Pixels();
        if (2 * pixels >= kept && share_->TryResize(std::max(pixels, kept))) {
            held_.emplace(*share_);
            return *buffers_;
        }
    }
    Release();
    share_.emplace(budget_, pixels);
    held_.emplace(*share_);
    buffers_ = std::make_unique<PictureBuffers>();
    return *buffers_;
}

void WorkerMemory::Release() {
    buffers_.reset();
    held_.reset();
    share_.reset();
}

InputOutcome RenderOneFile(const RenderOptions& options, const std::string& input,
                           const std::string& output, RunOutputs& outputs, int picture,
                           bool measure, WorkerMemory& memory) {
    InputOutcome outcome;
    outcome.input = input;
    outcome.output = output;
    try {
        outcome = RenderOrFail(options, outcome, measure, outputs, picture, memory);
    } catch (const std::bad_alloc&) {
        outcome.outOfMemory = true;
        outcome = InputFailed(outcome, "out of memory", kExitFailed);
    } catch (const std::exception& e) {
        outcome = InputFailed(outcome, e.what(), kExitFailed);
    }
    // A worker that ran out of memory stops: what it holds goes back.
    if (!memory.KeepsBuffers() || outcome.outOfMemory) memory.Release();
    return outcome;
}

InputOutcome RenderOneFile(const RenderOptions& options, const std::string& input,
                           const std::string& output, bool measure, WorkerMemory& memory) {
    RunOutputs outputs;
    const int picture = outputs.Add("", output);
    std::string error;
    InputOutcome outcome;
    if (!outputs.Open(error)) {
        outcome.input = input;
        outcome.output = output;
        return Failed(outcome, error, kExitBadInput);
    }
    outcome = RenderOneFile(options, input, output, outputs, picture, measure, memory);
    if (outcome.ok && !outputs.Commit(error)) return Failed(outcome, error, kExitBadInput);
    return outcome;
}

InputOutcome RenderOneFile(const RenderOptions& options, const std::string& input,
                           const std::string& output, bool measure) {
    WorkerMemory memory(BatchPixelBudget(), WorkerMemory::kOnePicture);
    return RenderOneFile(options, input, output, measure, memory);
}

}  // namespace glintra::render
