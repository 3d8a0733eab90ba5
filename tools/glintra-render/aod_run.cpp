// aod_run.cpp - the always-on check's run: frames in, verdict, heat map and
// report out (see aod_run.h).
#include "tools/glintra-render/aod_run.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "display/draw.h"
#include "display/frame.h"
#include "tools/glintra-render/aod_check.h"
#include "tools/glintra-render/file_io.h"
#include "tools/glintra-render/path_claims.h"
#include "tools/glintra-render/png_codec.h"
#include "tools/glintra-render/render_report.h"
#include "tools/glintra-render/render_run.h"
#include "tools/glintra-render/run_outputs.h"
#include "tools/glintra-render/shown_name.h"

namespace glintra::render {
namespace {

// A per cent in thousandths, without trailing zeros ("10", "12.25").
std::string PercentText(std::int64_t milli) {
    return SecondsText(std::uint64_t(milli));
}

std::string JsonSeconds(std::uint64_t ms) {
    return JsonFixed(double(ms) / 1000.0);
}

// An output that would replace a frame, a preset file or another output,
// compared as the file system compares names: the one line that says so, or
// empty.
std::string OutputClash(const RenderOptions& options, const RunOutputs& outputs) {
    PathClaims claims;
    for (const std::string& frame : options.inputs) claims.AddInput(frame);
    for (const std::string& preset : options.presetFiles) claims.AddPresetFile(preset);
    for (const auto& [option, path] : outputs.Outputs()) {
        const PathClaims::Clash clash = claims.Claim(path, option);
        const std::string named = option + " " + ShownName(path);
        switch (clash.kind) {
            case PathClaims::ClashKind::None:
                break;
            case PathClaims::ClashKind::Input:
                return named + ": is one of the frames; nothing was written";
            case PathClaims::ClashKind::Preset:
                return named + ": is the preset file; nothing was written";
            case PathClaims::ClashKind::Output:
                return clash.other + " and " + option + " name the same file; nothing was written";
        }
    }
    return std::string();
}

// "always-on check failed: most lit frame 10.500 % (frame 4, b.png), limit
// 10 %; longest lit 240 s at pixel (3, 4), limit 180 s; 1 pixel over the time
// limit".
std::string SummaryLine(const RenderOptions& options, const AodSummary& s) {
    const AodOptions& aod = options.aod;
    std::string line = std::string("always-on check ") + (s.Passed() ? "passed" : "failed") +
                       ": most lit frame " + JsonFixed(s.WorstLitPercent()) + " % (frame " +
                       std::to_string(s.worstFrame) + ", " +
                       ShownName(options.inputs[std::size_t(s.worstFrame)]) + "), limit " +
                       PercentText(aod.litLimitMilli) + " %; ";
    if (s.longestX >= 0) {
        line += "longest lit " + SecondsText(s.longestLitMs) + " s at pixel (" +
                std::to_string(s.longestX) + ", " + std::to_string(s.longestY) + ")";
    } else {
        line += "no pixel lit";
    }
    line += ", limit " + SecondsText(std::uint64_t(aod.timeLimitMs)) + " s; " +
            std::to_string(s.pixelsOverTimeLimit) +
            (s.pixelsOverTimeLimit == 1 ? " pixel" : " pixels") + " over the time limit";
    return line;
}

std::string ReportJson(const RenderOptions& options, const std::vector<std::uint32_t>& durations,
                       const std::vector<FrameFigures>& figures, const AodSummary& s) {
    std::string json = "{\"settings\": " + LightSettingsJson(options.settings) + ",\n";
    json +=
        " \"limits\": {\"lit_percent\": " + JsonFixed(double(options.aod.litLimitMilli) / 1000) +
        ", \"lit_seconds\": " + JsonSeconds(std::uint64_t(options.aod.timeLimitMs)) + "},\n";
    json += " \"frames\": [\n";
    for (std::size_t i = 0; i < figures.size(); ++i) {
        const FrameFigures& f = figures[i];
        json += "  {\"file\": " + JsonString(options.inputs[i]) +
                ", \"seconds\": " + JsonSeconds(durations[i]) +
                ", \"lit_percent\": " + JsonFixed(f.litPercent) +
                ", \"mean_luminance_percent\": " + JsonFixed(f.meanLuminancePercent) +
                ", \"simulated_lit_percent\": " + JsonFixed(f.simulatedLitPercent) +
                ", \"simulated_mean_luminance_percent\": " +
                JsonFixed(f.simulatedMeanLuminancePercent) + "}";
        json += i + 1 < figures.size() ? ",\n" : "\n";
    }
    json += " ],\n \"worst_frame\": " + std::to_string(s.worstFrame) +
            ", \"longest_lit_seconds\": " + JsonSeconds(s.longestLitMs) +
            ", \"longest_lit_pixel\": " +
            (s.longestX >= 0
                 ? "[" + std::to_string(s.longestX) + ", " + std::to_string(s.longestY) + "]"
                 : std::string("null")) +
            ", \"pixels_over_time_limit\": " + std::to_string(s.pixelsOverTimeLimit) +
            ", \"passed\": " + (s.Passed() ? "true" : "false") + "}\n";
    return json;
}

// The heat map as a PNG file's bytes.
std::vector<std::uint8_t> HeatmapPng(const AodCheck& check, PngLevel level, std::string& why) {
    Image heat;
    check.DrawHeatmap(heat);
    std::vector<std::uint8_t> png = EncodePng(heat, level);
    if (png.empty()) why = "the picture could not be encoded as PNG";
    return png;
}

}  // namespace

AodFrames::ScreenSimulation::ScreenSimulation(const LightSettings& settings, int width, int height)
    : settings(settings) {
    // The filtered picture is the same at every shown size; drawing it at
    // full size onto the canvas saves the reduction.
    this->settings[kScale] = kFullScale;
    sim.Prepare(width, height);
    canvas.Reset(width, height, 24);
}

PictureFigures AodFrames::ScreenSimulation::Measure(const Image& frame) {
    DrawPass pass(canvas);
    RenderFrame(sim, frame, settings, work, pass);
    return MeasureLight(work);
}

AodFrames::AodFrames(const RenderOptions& options, bool measure)
    : options_(options), measure_(measure) {}

AodFrames::~AodFrames() = default;

bool AodFrames::Add(const std::vector<std::uint8_t>& png, std::uint32_t durationMs,
                    std::string& error) {
    if (!DecodePng(png, kMaxSide, kMaxSide, frame_, error, reading_)) return false;
    if (!check_) {
        check_ = std::make_unique<AodCheck>(
            frame_.Width(), frame_.Height(),
            AodLimits{options_.aod.litLimitMilli, options_.aod.timeLimitMs});
        if (measure_) {
            screen_ = std::make_unique<ScreenSimulation>(options_.settings, frame_.Width(),
                                                         frame_.Height());
        }
    } else if (frame_.Width() != check_->Width() || frame_.Height() != check_->Height()) {
        error = "the frame is " + std::to_string(frame_.Width()) + " x " +
                std::to_string(frame_.Height()) + " pixels, the first (" +
                ShownName(options_.inputs.front()) + ") " + std::to_string(check_->Width()) +
                " x " + std::to_string(check_->Height()) + "; every frame must have the same size";
        return false;
    }
    check_->AddFrame(frame_, durationMs);
    if (measure_) {
        const PictureFigures input = MeasureLight(frame_);
        const PictureFigures shown = screen_->Measure(frame_);
        figures_.push_back({input.litPercent, input.meanLuminancePercent, shown.litPercent,
                            shown.meanLuminancePercent});
    }
    return true;
}

int RunAodCheck(const RenderOptions& options) {
    const AodOptions& aod = options.aod;
    const bool measure = !options.reportPath.empty();
    std::vector<std::uint32_t> durations;
    AodFrames frames(options, measure);
    AodSummary summary;
    // The outputs, made once every frame is in; each is checked against the
    // frames and the others, opened before the first frame is read, and put
    // in place with the others once all are written whole.
    RunOutputs outputs;
    outputs.Add("--heatmap", aod.heatmapPath,
                [&](std::string& why) { return HeatmapPng(frames.Check(), options.pngLevel, why); });
    outputs.Add("--report", options.reportPath, [&](std::string&) {
        const std::string json = ReportJson(options, durations, frames.Figures(), summary);
        return std::vector<std::uint8_t>(json.begin(), json.end());
    });
    if (const std::string clash = OutputClash(options, outputs); !clash.empty())
        return Report(clash, kExitBadInput);

    std::string error;
    if (!FrameDurations(options.inputs, std::uint32_t(aod.intervalMs), durations, error))
        return Report(error, kExitBadInput);
    if (!outputs.Open(error)) return Report(error, kExitBadInput);

    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < options.inputs.size(); ++i) {
        const std::string& file = options.inputs[i];
        if (!ReadWholeFile(file, kMaxInputBytes, bytes, error) ||
            !frames.Add(bytes, durations[i], error)) {
            return Report(InputNamed(file) + ": " + error, kExitBadInput);
        }
    }
    bytes = {};
    summary = frames.Check().Summary();
    // The verdict only for a run whose outputs are all in place.
    if (!outputs.Commit(error)) return Report(error, kExitBadInput);
    Report(SummaryLine(options, summary), 0);
    return summary.Passed() ? kExitOk : kExitLimitBroken;
}

}  // namespace glintra::render
