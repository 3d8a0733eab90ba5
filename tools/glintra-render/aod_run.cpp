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
#include "tools/glintra-render/aod_check.h"
#include "tools/glintra-render/file_io.h"
#include "tools/glintra-render/png_codec.h"
#include "tools/glintra-render/render_report.h"
#include "tools/glintra-render/render_run.h"
#include "tools/glintra-render/shown_name.h"

namespace glintra::render {
namespace {

std::string JsonSeconds(std::uint64_t ms) {
    return JsonFixed(double(ms) / 1000.0);
}

// The key under which the file system finds `path` before it exists: its
// absolute form, without "." and "..", and on Windows in one letter case.
std::string PathKey(const std::string& path) {
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(PathFromUtf8(path), ec);
    if (ec) absolute = PathFromUtf8(path);
    std::string key = absolute.lexically_normal().generic_string();
#ifdef _WIN32
    for (char& c : key)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
#endif
    return key;
}

// True when `a` and `b` are one file: the same path, or links to one file.
bool SameFile(const std::string& a, const std::string& b) {
    if (PathKey(a) == PathKey(b)) return true;
    std::error_code ec;
    return std::filesystem::equivalent(PathFromUtf8(a), PathFromUtf8(b), ec) && !ec;
}

// An output (--heatmap, --worst-frame or --report) that would replace a
// frame, or another output: the one line that says so, or empty.
std::string OutputClash(const RenderOptions& options) {
    const std::pair<const char*, const std::string*> outputs[] = {
        {"--heatmap", &options.aod.heatmapPath},
        {"--worst-frame", &options.aod.worstFramePath},
        {"--report", &options.reportPath}};
    for (const auto& [option, path] : outputs) {
        if (path->empty() || *path == "-") continue;
        for (const std::string& frame : options.inputs) {
            if (SameFile(*path, frame)) {
                return std::string(option) + " " + ShownName(*path) +
                       ": is one of the frames; nothing was written";
            }
        }
    }
    for (std::size_t i = 0; i < std::size(outputs); ++i) {
        const std::string& first = *outputs[i].second;
        if (first.empty() || first == "-") continue;
        for (std::size_t j = i + 1; j < std::size(outputs); ++j) {
            const std::string& second = *outputs[j].second;
            if (second.empty() || second == "-" || !SameFile(first, second)) continue;
            return std::string(outputs[i].first) + " and " + outputs[j].first +
                   " name the same file; nothing was written";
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

bool WriteOutput(const char* option, const std::string& path,
                 const std::vector<std::uint8_t>& bytes, std::string& error) {
    std::string reason;
    if (WriteWholeFile(path, bytes, reason)) return true;
    error = std::string(option) + " " + OutputNamed(path) + ": " + reason;
    return false;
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
                            std::find(options_.aod.rules.begin(), options_.aod.rules.end(),
                                      rule) != options_.aod.rules.end();
        if (wanted && progress.WorstFrameOf(rule) == latest)
            worst_[std::size_t(rule)] = frame_;
    }
}

const Image& AodFrames::WorstFrame(const AodSummary& summary) const {
    return worst_[std::size_t(MapRule(summary))];
}

AodFrames::~AodFrames() = default;

bool AodFrames::Add(const std::vector<std::uint8_t>& png, std::uint32_t durationMs,
                    std::string& error) {
    if (!DecodePng(png, kMaxSide, kMaxSide, frame_, error)) return false;
    if (!check_) {
        check_ = std::make_unique<AodCheck>(
            frame_.Width(), frame_.Height(),
            options_.aod.limits);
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
    if (const std::string clash = OutputClash(options); !clash.empty())
        return Report(clash, kExitBadInput);

    std::vector<std::uint32_t> durations;
    std::string error;
    if (!FrameDurations(options.inputs, std::uint32_t(aod.intervalMs), durations, error))
        return Report(error, kExitBadInput);

    const bool measure = !options.reportPath.empty();
    AodFrames frames(options, measure);
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < options.inputs.size(); ++i) {
        const std::string& file = options.inputs[i];
        if (!ReadWholeFile(file, kMaxInputBytes, bytes, error) ||
            !frames.Add(bytes, durations[i], error)) {
            return Report(InputNamed(file) + ": " + error, kExitBadInput);
        }
    }
    bytes = {};
    const AodCheck& check = frames.Check();

    const AodSummary summary = check.Summary();
    Report(SummaryLine(aod, summary), 0);

    if (!aod.heatmapPath.empty()) {
        Image heat;
        check.DrawHeatmap(heat);
        const std::vector<std::uint8_t> png = EncodePng(heat);
        if (png.empty())
            return Report("--heatmap: the picture could not be encoded as PNG", kExitFailed);
        if (!WriteOutput("--heatmap", aod.heatmapPath, png, error))
            return Report(error, kExitBadInput);
    }
    if (!aod.worstFramePath.empty()) {
        Image map;
        DrawLuminanceMap(frames.WorstFrame(summary), map);
        const std::vector<std::uint8_t> png = EncodePng(map);
        if (png.empty())
            return Report("--worst-frame: the picture could not be encoded as PNG", kExitFailed);
        if (!WriteOutput("--worst-frame", aod.worstFramePath, png, error))
            return Report(error, kExitBadInput);
    }
    if (measure) {
        const std::string json = ReportJson(options, durations, frames.Figures(), summary);
        if (!WriteOutput("--report", options.reportPath,
                         std::vector<std::uint8_t>(json.begin(), json.end()), error)) {
            return Report(error, kExitBadInput);
        }
    }
    return summary.Passed(aod.rules) ? kExitOk : kExitLimitBroken;
}

}  // namespace glintra::render
