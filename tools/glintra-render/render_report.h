// render_report.h - the JSON report of a run (--report FILE).
//
// One entry per input, in the order given: the input and output names, the
// input's size, the settings used, and the figures (picture_figures.h) of the
// input picture and of the simulated one. A failed input has its error
// instead of size and figures:
//
//   {"files": [
//     {"input": "a.png", "output": "out/a.png", "width": 454, "height": 454,
//      "settings": {"light": "dawn", "intensity": 128, ...},
//      "input_picture": {"lit_percent": 12.5, "mean_luminance_percent": 3.25, "colours": 17},
//      "simulated_picture": {...},
//      "vision": {"severity": 100, ..., "colours": [...], "confusions": [...]}},
//     {"input": "b.png", "output": "out/b.png", "error": "not a PNG file"}]}
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/glintra-render/picture_figures.h"
#include "tools/glintra-render/render_options.h"
#include "tools/glintra-render/vision_figures.h"

namespace glintra::render {

// What became of one input.
struct InputOutcome {
    std::string input;   // as given ("-" for standard input)
    std::string output;  // the file written ("-" for standard output)
    bool ok = false;
    int exitCode = 0;
    std::string error;         // the reason when not ok, without the file name
    bool outOfMemory = false;  // failed for want of memory (worth a try alone)
    int width = 0;
    int height = 0;
    PictureFigures inputFigures;
    PictureFigures simulatedFigures;
    VisionFigures vision;  // the simulated picture's main colours and their confusions
};

// The report's text (UTF-8; bytes of a name that are not UTF-8 become U+FFFD).
std::string ReportJson(const RenderOptions& options, const std::vector<InputOutcome>& outcomes);

// The same as the bytes written to options.reportPath.
std::vector<std::uint8_t> ReportBytes(const RenderOptions& options,
                                      const std::vector<InputOutcome>& outcomes);

// The settings of the display simulation as a JSON object:
// {"light": "dawn", "intensity": 128, "blue_filter": 0, "display": "mip",
//  "blur": 0, "scale": 255, "filters_off": false}.
std::string LightSettingsJson(const LightSettings& settings);

// A figure with three decimals ("12.500").
std::string JsonFixed(double value);

// `text` as a JSON string, quotes included.
std::string JsonString(const std::string& text);

}  // namespace glintra::render
