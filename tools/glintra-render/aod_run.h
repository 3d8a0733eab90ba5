// aod_run.h - the always-on check as a run of glintra-render
// (--aod-check FRAME.png...).
//
// The frames are read one at a time in the order given, each decoded,
// added to the check (aod_check.h) and dropped before the next is read
// (AodFrames).
// With --report each frame is also shown as the options' screen (AMOLED by
// default) to measure what that screen lights. At the end one summary line
// goes to standard error, then the heat map, the worst frame's luminance map
// and the report are written.
//
//   return RunAodCheck(options);   // the exit code
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "display/frame.h"
#include "display/image.h"
#include "display/png_codec.h"
#include "tools/glintra-render/aod_check.h"
#include "tools/glintra-render/picture_figures.h"
#include "tools/glintra-render/render_options.h"
#include "tools/glintra-render/run_limits.h"

namespace glintra::render {

int RunAodCheck(const RenderOptions& options);

// The figures of one frame in the report: of the frame itself, and of the
// frame as the options' screen shows it.
struct FrameFigures {
    double litPercent = 0;
    double meanLuminancePercent = 0;
    double simulatedLitPercent = 0;
    double simulatedMeanLuminancePercent = 0;
};

// The step of a run for each frame: decode the PNG file's bytes, hold its
// size against the first frame's, add it to the check and, when measuring,
// keep its figures. The decoded picture's memory and the reader's buffers
// are reused from frame to frame.
class AodFrames {
  public:
    AodFrames(const RenderOptions& options, bool measure);
    ~AodFrames();

    // False with the reason (without the file name) when the frame cannot
    // be read or has another size than the first.
    bool Add(const std::vector<std::uint8_t>& png, std::uint32_t durationMs, std::string& error);

    // The check so far; call after the first Add succeeded.
    const AodCheck& Check() const { return *check_; }
    const std::vector<FrameFigures>& Figures() const { return figures_; }
    // With --worst-frame: the frame the map shows, for the final summary.
    const Image& WorstFrame(const AodSummary& summary) const;

  private:
    // Shows frames as the options' screen does, to measure what it lights.
    struct ScreenSimulation {
        ScreenSimulation(const LightSettings& settings, int width, int height);
        PictureFigures Measure(const Image& frame);

        LightSettings settings;
        DisplaySimulation sim;
        Image work;
        Image canvas;
    };

    AodRule MapRule(const AodSummary& summary) const;
    void KeepWorstFrames();

    const RenderOptions& options_;
    bool measure_;
    bool keepWorst_;
    std::array<Image, std::size(kAllRules)> worst_;  // per rule, its worst frame so far
    Image frame_;
    PngReadBuffers reading_;
    std::unique_ptr<AodCheck> check_;
    std::unique_ptr<ScreenSimulation> screen_;
    std::vector<FrameFigures> figures_;
};

}  // namespace glintra::render
