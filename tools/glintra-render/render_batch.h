// render_batch.h - many inputs in one run (--out-dir DIR INPUT...).
//
// RunBatch names every output first (PlanRun, run_plan.h), then renders the
// inputs on worker threads, each file on its own: a failure is one line on
// standard error and the others go on. While standard error is a terminal a
// progress line is kept current; the run ends with a line that says how many
// were rendered and how many failed. Every worker keeps its own buffers
// (render_file.h) from picture to picture, within its share of the pixel
// budget (pixel_budget.h), so nothing of a picture is shared.
//
//   return RunBatch(options);   // the exit code
#pragma once

#include <cstddef>

#include "tools/glintra-render/render_options.h"

namespace glintra::render {

// Renders options.inputs into options.outDir; returns the exit code: 0 when
// every input was rendered, else 2.
int RunBatch(const RenderOptions& options);

// The worker count of a batch: `jobs`, or one per core when 0, never more
// than there are inputs.
int WorkerCount(int jobs, std::size_t inputs);

}  // namespace glintra::render
