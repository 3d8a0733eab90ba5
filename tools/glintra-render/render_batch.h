// render_batch.h - many inputs in one run (--out-dir DIR INPUT...).
//
// RunBatch names every output first (PlanBatch), then renders the inputs on
// worker threads, each file on its own: a failure is one line on standard
// error and the others go on. While standard error is a terminal a progress
// line is kept current; the run ends with a line that says how many were
// rendered and how many failed. Every worker has its own display simulation
// (render_picture.cpp makes one per picture), so nothing of it is shared.
//
//   return RunBatch(options);   // the exit code
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "tools/glintra-render/render_options.h"
#include "tools/glintra-render/render_picture.h"

namespace glintra::render {

// One input of a batch and the file it is written to; `error` is set when
// the input must not be rendered (its output is another input's, or the
// input itself).
struct BatchItem {
    std::string input;
    std::string output;
    std::string error;
};

// DIR/<input's file name>, with `suffix` put before its extension
// (face.png, "-dawn": DIR/face-dawn.png). UTF-8 in and out. Empty when the
// input names no file (a folder path such as "shots/").
std::string BatchOutputPath(const std::string& input, const std::string& outDir,
                            const std::string& suffix);

// What a run will write, checked before anything is: the output of every
// input (a batch's in DIR, or the single form's OUTPUT) and the report. An
// output that is an input of the run (by name or as the same file) or one
// that an earlier input claimed is an error for the input that would write
// it; a report that would replace an input or an output is an error of the
// whole run, in `error`. Names are compared as the file system does (on
// Windows ignoring case, non-ASCII letters included).
struct RunPlan {
    std::vector<BatchItem> items;
    std::string error;
};
RunPlan PlanRun(const RenderOptions& options);

// The items of PlanRun for a batch.
std::vector<BatchItem> PlanBatch(const RenderOptions& options);

// Renders options.inputs into options.outDir; returns the exit code: 0 when
// every input was rendered, else 2.
int RunBatch(const RenderOptions& options);

// The worker count of a batch: `jobs`, or one per core when 0, never more
// than there are inputs.
int WorkerCount(int jobs, std::size_t inputs);

// A bound on the pixels being worked on at once, so that many workers on
// large pictures do not exhaust memory: a share waits until the pixels it
// asks for are free (a share larger than the whole bound waits until it is
// alone). The memory a share stands for is marked by a Held made inside it,
// from the first byte of the input read to the last buffer freed; the budget
// counts what is held, so that a test can see that no memory outlives its
// share.
class PixelBudget {
  public:
    explicit PixelBudget(std::int64_t pixels) : limit_(pixels) {}

    class Share {
      public:
        Share(PixelBudget& budget, std::int64_t pixels);
        ~Share();
        Share(const Share&) = delete;
        Share& operator=(const Share&) = delete;

      private:
        friend class PixelBudget;
        PixelBudget& budget_;
        std::int64_t pixels_;
    };

    // The memory of one share in use; it must end before its share does.
    class Held {
      public:
        explicit Held(const Share& share);
        ~Held();
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;

      private:
        PixelBudget& budget_;
        std::int64_t pixels_;
    };

    // Since the budget was made: the most memory held at once, and the most
    // of it held beyond the shares given out at that moment (0 unless some
    // memory outlived its share), both in the budget's units.
    struct Peaks {
        std::int64_t held = 0;
        std::int64_t heldBeyondShares = 0;
    };
    Peaks PeaksSoFar();
    std::int64_t Limit() const { return limit_; }

  private:
    void NotePeaks();  // with mutex_ held

    std::mutex mutex_;
    std::condition_variable freed_;
    std::int64_t limit_;
    std::int64_t used_ = 0;
    std::int64_t held_ = 0;
    Peaks peaks_;
};

// The one budget of the process: the pixels of one picture of the largest size.
PixelBudget& BatchPixelBudget();

// The pixels of the picture made from the PNG in `bytes` (from its header;
// 0 when it has none).
std::int64_t PicturePixels(const std::vector<std::uint8_t>& bytes, PictureKind kind);

}  // namespace glintra::render
