// aod_run.cpp - the always-on check's run: frames in, verdict, heat map and
// report out (see aod_run.h).
#include "tools/glintra-render/aod_run.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "display/draw.h"
#include "display/frame.h"
#include "display/png_codec.h"
#include "tools/glintra-render/aod_check.h"
#include "tools/glintra-render/file_io.h"
#include "tools/glintra-render/path_claims.h"
#include "tools/glintra-render/render_report.h"
#include "tools/glintra-render/run_limits.h"
#include "tools/glintra-render/run_outputs.h"
#include "tools/glintra-render/shown_name.h"

namespace glintra::render {
namespace {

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

// "always-on check: lit 7.2 % <= 10 %, time 2 min 40 s <= 3 min: passed",
// with the luminance share after it when that rule is not checked, so that
// one screenshot's check gives both shares.
std::string SummaryLine(const AodOptions& aod, const AodSummary& s) {
    std::string line = "always-on check: " + VerdictText(s, aod.limits, aod.rules);
    if (std::find(aod.rules.begin(), aod.rules.end(), AodRule::Luminance) == aod.rules.end()) {
        line += "; luminance " + PercentText(s.WorstLuminancePercent()) + " %, not checked";
    }
    return line;
}

// The "rules" object of the report: per rule checked its limit, worst
// figure, the frame of it and whether it held.
std::string RulesJson(const AodOptions& aod, const AodSummary& s) {
    std::string json = "{";
    for (const AodRule rule : aod.rules) {
        std::string limit, worst;
        switch (rule) {
            case AodRule::Lit:
                limit = JsonFixed(double(aod.limits.litLimitMilli) / 1000);
                worst = JsonFixed(s.WorstLitPercent());
                break;
            case AodRule::Time:
                limit = JsonSeconds(std::uint64_t(aod.limits.timeLimitMs));
                worst = JsonSeconds(s.longestLitMs);
                break;
            case AodRule::Luminance:
                limit = JsonFixed(double(aod.limits.luminanceLimitMilli) / 1000);
                worst = JsonFixed(s.WorstLuminancePercent());
                break;
        }
        if (json.size() > 1) json += ", ";
        json += JsonString(std::string(RuleName(rule))) + ": {\"limit\": " + limit +
                ", \"worst\": " + worst +
                ", \"worst_frame\": " + std::to_string(s.WorstFrameOf(rule)) +
                ", \"passed\": " + (s.Broken(rule) ? "false" : "true") + "}";
    }
    return json + "}";
}

std::string ReportJson(const RenderOptions& options, const std::vector<std::uint32_t>& durations,
                       const std::vector<FrameFigures>& figures, const AodSummary& s) {
    std::string json = "{\"settings\": " + LightSettingsJson(options.settings) + ",\n";
    const AodLimits& limits = options.aod.limits;
    json += " \"limits\": {\"lit_percent\": " + JsonFixed(double(limits.litLimitMilli) / 1000) +
            ", \"lit_seconds\": " + JsonSeconds(std::uint64_t(limits.timeLimitMs)) +
            ", \"luminance_percent\": " + JsonFixed(double(limits.luminanceLimitMilli) / 1000) +
            "},\n";
    json += " \"frames\": [\n";
    for (std::size_t i = 0; i < figures.size(); ++i) {
        const FrameFigures& f = figures[i];
        json += "  {\"file\": " + JsonString(options.inputs[i]) +
                ", \"seconds\": " + JsonSeconds(durations[i]) +
                ", \"lit_percent\": " + JsonFixed(f.litPercent) +
                ", \"mean_luminance_percent\": " + JsonFixed(f.meanLuminancePercent) +
                ", \"luminance_percent\": " + JsonFixed(f.meanLuminancePercent) +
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
            ",\n \"rules\": " + RulesJson(options.aod, s) +
            ", \"passed\": " + (s.Passed(options.aod.rules) ? "true" : "false") + "}\n";
    return json;
}

// The worst frame's luminance map as a PNG file's bytes.
std::vector<std::uint8_t> WorstFramePng(const AodFrames& frames, const AodSummary& summary,
                                        PngLevel level, std::string& why) {
    Image map;
    DrawLuminanceMap(frames.WorstFrame(summary), map);
    std::vector<std::uint8_t> png = EncodePng(map, level);
    if (png.empty()) why = "the picture could not be encoded as PNG";
    return png;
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
    : options_(options), measure_(measure), keepWorst_(!options.aod.worstFramePath.empty()) {}

// The rule whose worst frame the map shows: the first rule checked that
// broke, else the lit rule.
AodRule AodFrames::MapRule(const AodSummary& summary) const {
    for (const AodRule rule : options_.aod.rules)
        if (summary.Broken(rule)) return rule;
    return AodRule::Lit;
}

void AodFrames::KeepWorstFrames() {
    if (!keepWorst_) return;
    // The time rule's verdict needs the whole sequence, but any rule may
    // break: each rule's worst frame so far is kept (at most three copies).
    const AodSummary& progress = check_->Progress();
    const int latest = progress.frames - 1;
    for (const AodRule rule : kAllRules) {
        const bool wanted = rule == AodRule::Lit ||
                            std::find(options_.aod.rules.begin(), options_.aod.rules.end(), rule) !=
                                options_.aod.rules.end();
        if (wanted && progress.WorstFrameOf(rule) == latest) worst_[std::size_t(rule)] = frame_;
    }
}

const Image& AodFrames::WorstFrame(const AodSummary& summary) const {
    return worst_[std::size_t(MapRule(summary))];
}

AodFrames::~AodFrames() = default;

bool AodFrames::Add(const std::vector<std::uint8_t>& png, std::uint32_t durationMs,
                    std::string& error) {
    if (!DecodePng(png, kMaxSide, kMaxSide, frame_, error, reading_)) return false;
    if (!check_) {
        check_ = std::make_unique<AodCheck>(frame_.Width(), frame_.Height(), options_.aod.limits);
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
    const LightShare share = check_->AddFrame(frame_, durationMs);
    KeepWorstFrames();
    if (measure_) {
        const std::int64_t pixels = std::int64_t(frame_.Width()) * frame_.Height();
        const PictureFigures shown = screen_->Measure(frame_);
        figures_.push_back({LitPercent(share.litPixels, pixels),
                            LuminancePercent(share.luminance, pixels), shown.litPercent,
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
    outputs.Add("--heatmap", aod.heatmapPath, [&](std::string& why) {
        return HeatmapPng(frames.Check(), options.pngLevel, why);
    });
    outputs.Add("--worst-frame", aod.worstFramePath, [&](std::string& why) {
        return WorstFramePng(frames, summary, options.pngLevel, why);
    });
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
    Report(SummaryLine(aod, summary), 0);
    return summary.Passed(aod.rules) ? kExitOk : kExitLimitBroken;
}

}  // namespace glintra::render
