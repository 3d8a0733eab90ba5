// run_plan.h - what a run will write, named and checked before anything is.
//
// PlanRun names the output of every input (a batch's in DIR, the single
// form's OUTPUT) and checks them and the report against the inputs, the
// preset files and each other. An input whose output must not be written
// carries its error; the others are rendered.
//
//   const RunPlan plan = PlanRun(options);
//   if (!plan.error.empty()) return Report(plan.error, kExitBadInput);
//   for (const BatchItem& item : plan.items) ... item.error or render ...
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tools/glintra-render/render_options.h"

namespace glintra::render {

// One input of a run and the file it is written to; `error` is set when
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

// A path as UTF-8 text, on every platform.
std::string Utf8FromPath(const std::filesystem::path& path);

}  // namespace glintra::render
