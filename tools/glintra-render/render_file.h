// render_file.h - one input file rendered to one output file, as a chain of
// named stages: open the input and read its header, take the picture's share
// of the pixel budget, read the rest, decode, render, measure, encode, put
// the bytes into the output's temporary file.
//
// The frame-size buffers of those stages live in a WorkerMemory, which a
// batch's worker keeps from picture to picture: the next picture reuses the
// display simulation's tables and the memory of the picture written, while
// its share of the budget can stand for them; else they are freed with the
// share before a new share is waited for. Every buffer is thus inside the
// share held for it (PixelBudget::Held). Every other buffer (the input's
// bytes, the decoder's, the decoded and filtered pictures, the render's
// working pictures) goes as soon as no later stage reads it, so that a
// worker peaks no higher than a run of one picture does.
//
//   WorkerMemory memory(BatchPixelBudget(), WorkerMemory::kKeep);
//   for (...) outcome = RenderOneFile(options, input, output, measure, memory);
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "display/image.h"
#include "display/png_codec.h"
#include "tools/glintra-render/pixel_budget.h"
#include "tools/glintra-render/render_options.h"
#include "tools/glintra-render/render_picture.h"
#include "tools/glintra-render/render_report.h"
#include "tools/glintra-render/run_outputs.h"

namespace glintra::render {

// The frame-size memory of one picture's stages.
struct PictureBuffers {
    std::vector<std::uint8_t> bytes;  // the input file's bytes, until decoded
    PngReadBuffers reading;           // until decoded
    Image capture;                    // the decoded input, until rendered
    RenderedPicture made;             // the picture kept; the filtered one until measured
    PictureWork work;                 // the tables kept; the rest until rendered
};

// A worker's share of the pixel budget and the buffers it stands for.
class WorkerMemory {
  public:
    // kKeep: the tables and the written picture's memory stay for the next
    // picture. kOnePicture: every buffer goes as soon as its stage is done.
    enum Use { kKeep, kOnePicture };
    WorkerMemory(PixelBudget& budget, Use use) : budget_(budget), use_(use) {}
    ~WorkerMemory() { Release(); }
    WorkerMemory(const WorkerMemory&) = delete;
    WorkerMemory& operator=(const WorkerMemory&) = delete;

    // The buffers for a picture that takes `pixels` of the budget, with a
    // share held for them: the kept buffers and share when the share can be
    // made to stand for this picture at once, else fresh ones after a wait.
    PictureBuffers& Take(std::int64_t pixels);
    bool KeepsBuffers() const { return use_ == kKeep; }
    // Frees the buffers, then gives the share back.
    void Release();

  private:
    PixelBudget& budget_;
    Use use_;
    std::optional<PixelBudget::Share> share_;
    std::optional<PixelBudget::Held> held_;
    std::unique_ptr<PictureBuffers> buffers_;
};

// Reads `input`, renders it as `options` say and writes `output`, a run of
// its own; measures the input and simulated pictures when `measure` is set.
// Never throws: a failure is in the outcome, with its one-line message.
InputOutcome RenderOneFile(const RenderOptions& options, const std::string& input,
                           const std::string& output, bool measure);

// The same with the buffers of `memory`, reused from the picture before.
InputOutcome RenderOneFile(const RenderOptions& options, const std::string& input,
                           const std::string& output, bool measure, WorkerMemory& memory);

// The same, with the picture given to output `picture` of a run's opened
// outputs (named `output`), which the caller commits.
InputOutcome RenderOneFile(const RenderOptions& options, const std::string& input,
                           const std::string& output, RunOutputs& outputs, int picture,
                           bool measure, WorkerMemory& memory);

}  // namespace glintra::render
