// render_options.cpp - the command line of glintra-render on CLI11 (see
// render_options.h).
//
// Every option is declared once, in DeclareOptions: its name, what it takes,
// its help line and what it does to RenderOptions. CLI11 splits the
// arguments (NAME VALUE, NAME=VALUE, "--"), and each option's action runs as
// soon as it is read, so options apply in the order given. The actions check
// their values themselves, so that every error names the option and what it
// allows in this program's words.
#include "tools/glintra-render/render_options.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <utility>

#include <spng.h>
#include <zlib.h>

#include "display/frame.h"
#include "files/file_access.h"
#include "settings/pref_storage.h"
#include "tools/glintra-render/render_picture.h"
#include "tools/glintra-render/render_run.h"

namespace glintra::render {
namespace {

// The names of the choices, in the order of the values they stand for.
constexpr std::array<const char*, 4> kLightNames = {"bright-sun", "dawn", "cloudy", "icy"};
constexpr std::array<const char*, 2> kDisplayNames = {"mip", "amoled"};

constexpr const char* kSettingsGroup = "Settings (applied in the order given)";
constexpr const char* kOutputGroup = "What is written";
constexpr const char* kBatchGroup = "Many files at once";
constexpr const char* kAodGroup = "Always-on check (AMOLED burn-in rules)";
constexpr const char* kOtherGroup = "Other";

// A bad argument, with the one line that says so.
class OptionError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

std::string Range(std::int64_t low, std::int64_t high) {
    return std::to_string(low) + ".." + std::to_string(high);
}

template <std::size_t N>
std::string JoinNames(const std::array<const char*, N>& names) {
    std::string out;
    for (std::size_t i = 0; i < N; ++i) {
        if (i > 0) out += ", ";
        out += names[i];
    }
    return out;
}

template <std::size_t N>
std::optional<int> FindName(const std::string& text, const std::array<const char*, N>& names) {
    for (std::size_t i = 0; i < N; ++i)
        if (text == names[i]) return int(i);
    return std::nullopt;
}

enum class NumberStatus { Ok, NotANumber, OutOfRange };

// Decimal digits with an optional leading minus sign, within low..high.
NumberStatus ParseNumber(const std::string& text, std::int64_t low, std::int64_t high,
                         std::int64_t& value) {
    const char* first = text.data();
    const char* last = first + text.size();
    std::int64_t parsed = 0;
    const auto [end, ec] = std::from_chars(first, last, parsed, 10);
    // No digits at all is invalid_argument; digits beyond the int64 range
    // are out of range, with `end` past them.
    if (ec == std::errc::invalid_argument || end != last) return NumberStatus::NotANumber;
    if (ec == std::errc::result_out_of_range || parsed < low || parsed > high)
        return NumberStatus::OutOfRange;
    value = parsed;
    return NumberStatus::Ok;
}

// A whole number for option `name` within low..high, or the error that says
// why not.
std::int64_t NumberFor(const std::string& name, const std::string& text, std::int64_t low,
                       std::int64_t high) {
    std::int64_t value = 0;
    switch (ParseNumber(text, low, high, value)) {
        case NumberStatus::Ok:
            return value;
        case NumberStatus::NotANumber:
            throw OptionError(name + ": '" + text + "' is not a whole number (allowed " +
                              Range(low, high) + ")");
        case NumberStatus::OutOfRange:
            break;
    }
    throw OptionError(name + ": " + text + " is out of range (allowed " + Range(low, high) + ")");
}

// A decimal number with at most three digits after the point ("60", "0.5",
// "9.995"), as thousandths, within 0..highMilli.
NumberStatus ParseThousandths(const std::string& text, std::int64_t highMilli,
                              std::int64_t& value) {
    const std::size_t point = text.find('.');
    const std::string whole = text.substr(0, point);
    const std::string fraction = point == std::string::npos ? "" : text.substr(point + 1);
    const auto digitsOnly = [](const std::string& s) {
        return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (whole.empty() || !digitsOnly(whole) || !digitsOnly(fraction) || fraction.size() > 3 ||
        (point != std::string::npos && fraction.empty())) {
        return NumberStatus::NotANumber;
    }
    if (whole.size() > 12) return NumberStatus::OutOfRange;
    std::int64_t milli = std::stoll(whole) * 1000;
    if (!fraction.empty()) milli += std::stoll((fraction + "00").substr(0, 3));
    if (milli > highMilli) return NumberStatus::OutOfRange;
    value = milli;
    return NumberStatus::Ok;
}

// A number of seconds or a per cent for option `name`, as thousandths within
// lowMilli..highMilli, or the error that says why not.
std::int64_t ThousandthsFor(const std::string& name, const std::string& text, std::int64_t lowMilli,
                            std::int64_t highMilli, const std::string& what,
                            const std::string& allowed) {
    std::int64_t value = 0;
    switch (ParseThousandths(text, highMilli, value)) {
        case NumberStatus::Ok:
            if (value >= lowMilli) return value;
            break;
        case NumberStatus::NotANumber:
            throw OptionError(name + ": '" + text + "' is not " + what + " (allowed " + allowed +
                              ")");
        case NumberStatus::OutOfRange:
            break;
    }
    throw OptionError(name + ": " + text + " is out of range (allowed " + allowed + ")");
}

// "none, protan, deutan, tritan, mono".
std::string VisionNames() {
    std::string out;
    for (int k = 0; k < kVisionKinds; ++k) {
        if (k > 0) out += ", ";
        out += VisionName(VisionKind(k));
    }
    return out;
}

// What one parse collects besides RenderOptions itself.
struct ParseState {
    explicit ParseState(RenderOptions& options) : out(options) {}
    RenderOptions& out;
    PresetReader readPreset = nullptr;
    bool clip = false;
    bool sheet = false;
    bool outDirGiven = false;
    bool suffixGiven = false;
    bool jobsGiven = false;
    bool displayGiven = false;         // --display or --preset chose the display mode
    std::vector<std::string> aodOnly;  // the always-on check's options that were given
    bool visionSheet = false;
    bool visionGiven = false;
    std::string thresholdGiven;  // the first report threshold option given, if any
    std::vector<std::string> positional;
    // What each value option allows, for "needs a value" errors.
    std::map<std::string, std::string> allowed;
    std::vector<std::string> flags;  // the options that take no value
    // The value options for which an empty value means something (--suffix=
    // is no suffix); every other one refuses it.
    std::vector<std::string> emptyAllowed;
};

void ApplyPreset(ParseState& state, const std::string& value) {
    // FILE:N, split at the last colon so that a drive letter stays in FILE.
    const std::size_t colon = value.rfind(':');
    const std::string usage = "use FILE:N with N 0..9";
    if (colon == std::string::npos || colon == 0) {
        throw OptionError("--preset: '" + value + "' names no slot; " + usage);
    }
    const std::string path = value.substr(0, colon);
    const std::string slotText = value.substr(colon + 1);
    std::int64_t slot = 0;
    switch (ParseNumber(slotText, 0, kSlotCount - 1, slot)) {
        case NumberStatus::Ok:
            break;
        case NumberStatus::NotANumber:
            throw OptionError("--preset: '" + value + "' names no slot; " + usage);
        case NumberStatus::OutOfRange:
            throw OptionError("--preset: slot " + slotText + " is out of range (allowed " +
                              Range(0, kSlotCount - 1) + ")");
    }
    if (state.readPreset == nullptr)
        throw OptionError("--preset: preset files cannot be read here");
    LightSettings loaded;
    std::string reason;
    if (!state.readPreset(path, int(slot), loaded, reason))
        throw OptionError("--preset: " + reason);
    for (int k = 0; k < kSettingCount; ++k) state.out.settings[k] = ClampSetting(k, loaded[k]);
    state.displayGiven = true;
}

// Declares an option that takes one value; `apply` runs on it as soon as
// the option is read.
void ValueOption(CLI::App& app, ParseState& state, const std::string& name,
                 const std::string& typeName, const std::string& allowed, const char* group,
                 const std::string& description, std::function<void(const std::string&)> apply) {
    state.allowed[name] = allowed;
    app.add_option(
           name,
           [apply, name, allowed, &state](const CLI::results_t& results) {
               const std::string value = results.empty() ? std::string() : results.front();
               const auto& empty = state.emptyAllowed;
               if (value.empty() && std::find(empty.begin(), empty.end(), name) == empty.end())
                   throw OptionError(name + ": empty value (allowed " + allowed + ")");
               apply(value);
               return true;
           },
           description)
        ->expected(1)
        ->type_name(typeName)
        ->trigger_on_parse()
        ->group(group);
}

// Declares an option that takes no value (NAME=VALUE is refused, see
// ParseRenderOptions).
void FlagOption(CLI::App& app, ParseState& state, const std::string& name, const char* group,
                const std::string& description, std::function<void()> apply) {
    state.flags.push_back(name);
    app.add_flag_function(
           name, [apply](std::int64_t) { apply(); }, description)
        ->disable_flag_override()
        ->trigger_on_parse()
        ->group(group);
}

// A number option that sets setting `k`.
void SettingOption(CLI::App& app, ParseState& state, const std::string& name, int k,
                   const std::string& description) {
    const std::int64_t high = SettingLimits[std::size_t(k)];
    ValueOption(app, state, name, "N", Range(0, high), kSettingsGroup, description,
                [&state, name, k, high](const std::string& v) {
                    state.out.settings[k] = NumberFor(name, v, 0, high);
                });
}

// A choice among `names` that sets setting `k`.
template <std::size_t N>
void ChoiceOption(CLI::App& app, ParseState& state, const std::string& name, const char* what,
                  const std::array<const char*, N>& names, int k, const std::string& description) {
    const std::string allowed = JoinNames(names);
    ValueOption(app, state, name, "NAME", allowed, kSettingsGroup, description,
                [&state, name, what, allowed, names, k](const std::string& v) {
                    const auto index = FindName(v, names);
                    if (!index) {
                        throw OptionError(name + ": '" + v + "' is not " + what + " (allowed " +
                                          allowed + ")");
                    }
                    state.out.settings[k] = *index;
                    if (k == kDisplayMode) state.displayGiven = true;
                });
}

// "lit, time, luminance".
std::string RuleNames() {
    std::string out;
    for (const AodRule rule : kAllRules) {
        if (!out.empty()) out += ", ";
        out += RuleName(rule);
    }
    return out;
}

// A --rules list: names from kAllRules split at ',', each once.
std::vector<AodRule> ParseRules(const std::string& text) {
    std::vector<AodRule> rules;
    std::size_t at = 0;
    while (true) {
        const std::size_t comma = text.find(',', at);
        const std::string name = text.substr(at, comma == std::string::npos ? comma : comma - at);
        if (name.empty()) {
            throw OptionError("--rules: '" + text + "' has an empty name (allowed " +
                              RuleNames() + ", split by commas)");
        }
        const auto* found = std::find_if(std::begin(kAllRules), std::end(kAllRules),
                                         [&name](AodRule r) { return RuleName(r) == name; });
        if (found == std::end(kAllRules)) {
            throw OptionError("--rules: '" + name + "' is not a rule (allowed " + RuleNames() +
                              ")");
        }
        if (std::find(rules.begin(), rules.end(), *found) != rules.end())
            throw OptionError("--rules: '" + name + "' is named twice");
        rules.push_back(*found);
        if (comma == std::string::npos) return rules;
        at = comma + 1;
    }
}

// The always-on check's options: --aod-check and what only it takes.
void DeclareAodOptions(CLI::App& app, ParseState& state) {
    AodOptions& aod = state.out.aod;
    FlagOption(app, state, "--aod-check", kAodGroup,
               "check the FRAME.png files, in the order given, against\n"
               "the always-on rules of --rules (a pixel is lit when any\n"
               "channel is above 0). Exit code 0 when they hold, 3 when\n"
               "a limit is broken. With --report: each frame's figures\n"
               "and the verdict of each rule",
               [&aod] { aod.enabled = true; });
    const std::string rulesAllowed = RuleNames();
    ValueOption(app, state, "--rules", "LIST", rulesAllowed, kAodGroup,
                "the rules to check, a comma list (default lit,time):\n"
                "lit: no frame lit above --lit-limit; time: no pixel\n"
                "lit longer than --time-limit in a row; luminance: no\n"
                "frame's luminance share above --luminance-limit",
                [&state, &aod](const std::string& v) {
                    state.aodOnly.push_back("--rules");
                    aod.rules = ParseRules(v);
                });
    const std::string intervalAllowed =
        "0.001.." + std::to_string(kMaxIntervalSeconds) + " or names";
    ValueOption(app, state, "--interval", "S|names", intervalAllowed, kAodGroup,
                "seconds each frame is shown (default 60), or names:\n"
                "from the time its name begins with (milliseconds, as\n"
                "the viewer records them) to the next frame's",
                [&state, &aod, intervalAllowed](const std::string& v) {
                    state.aodOnly.push_back("--interval");
                    aod.intervalMs =
                        v == "names"
                            ? 0
                            : ThousandthsFor("--interval", v, 1, kMaxIntervalSeconds * 1000,
                                             "a number of seconds or names", intervalAllowed);
                });
    ValueOption(app, state, "--lit-limit", "P", "0..100", kAodGroup,
                "the most of a frame lit, in per cent (default 10)",
                [&state, &aod](const std::string& v) {
                    state.aodOnly.push_back("--lit-limit");
                    aod.limits.litLimitMilli =
                        ThousandthsFor("--lit-limit", v, 0, 100'000, "a per cent", "0..100");
                });
    ValueOption(app, state, "--luminance-limit", "P", "0..100", kAodGroup,
                "the most light of a frame, in per cent of an all-white\n"
                "frame's (default 10): its mean relative luminance,\n"
                "Rec. 709 weights on linear sRGB. This is the physical\n"
                "measure; the watches' own is not published",
                [&state, &aod](const std::string& v) {
                    state.aodOnly.push_back("--luminance-limit");
                    aod.limits.luminanceLimitMilli = ThousandthsFor(
                        "--luminance-limit", v, 0, 100'000, "a per cent", "0..100");
                });
    const std::string timeAllowed = "0.." + std::to_string(kMaxTimeLimitSeconds);
    ValueOption(app, state, "--time-limit", "S", timeAllowed, kAodGroup,
                "the longest a pixel may stay lit, in seconds\n"
                "(default 180)",
                [&state, &aod, timeAllowed](const std::string& v) {
                    state.aodOnly.push_back("--time-limit");
                    aod.limits.timeLimitMs =
                        ThousandthsFor("--time-limit", v, 0, kMaxTimeLimitSeconds * 1000,
                                       "a number of seconds", timeAllowed);
                });
    ValueOption(app, state, "--heatmap", "OUT.png", "a file name or - for standard output",
                kAodGroup,
                "write a heat map: per pixel the share of the time\n"
                "it was lit (black never, then dark purple to yellow),\n"
                "red where it stayed lit longer than the time limit",
                [&state, &aod](const std::string& v) {
                    if (v.empty()) throw OptionError("--heatmap needs a file name");
                    state.aodOnly.push_back("--heatmap");
                    aod.heatmapPath = v;
                });
    ValueOption(app, state, "--worst-frame", "OUT.png", "a file name or - for standard output",
                kAodGroup,
                "write the frame that came closest to its limit (or\n"
                "furthest past it) under the first rule that broke, or\n"
                "the lit rule when all held, as a map: black where dark,\n"
                "each lit pixel in the heat map's colours by its light",
                [&state, &aod](const std::string& v) {
                    state.aodOnly.push_back("--worst-frame");
                    aod.worstFramePath = v;
                });
}

void DeclareOptions(CLI::App& app, ParseState& state) {
    app.allow_windows_style_options(false);  // "/x" is a path, never an option
    app.add_option("files", state.positional)->group("");

    RenderOptions& out = state.out;
    ChoiceOption(app, state, "--light", "a light", kLightNames, kFilterMode,
                 "bright-sun, dawn, cloudy or icy (default bright-sun)");
    SettingOption(app, state, "--intensity", kIntensity,
                  "weight of the light's colours, 0..255 (default 128)");
    SettingOption(app, state, "--blue-filter", kBlueFilter,
                  "blue filter level, 0..5 (default 0: 100 %, 5: 0 %)");
    ChoiceOption(app, state, "--display", "a display", kDisplayNames, kDisplayMode,
                 "mip or amoled (default mip)");
    SettingOption(app, state, "--blur", kBlur, "visibility blur, 0..255 (default 0: clear)");
    SettingOption(app, state, "--scale", kScale,
                  "shown size, 0..255: (N + 45) / 300 of the picture,\n"
                  "at least 10 pixels a side; 255 is full size (default)");
    FlagOption(app, state, "--filters-off", kSettingsGroup,
               "show the picture without colour mapping or blur",
               [&out] { out.settings[kFiltersOff] = 1; });
    FlagOption(app, state, "--filters-on", kSettingsGroup,
               "map colours again (after a preset that had them off)",
               [&out] { out.settings[kFiltersOff] = 0; });
    ValueOption(app, state, "--preset", "FILE:N", "FILE:N with N 0..9", kSettingsGroup,
                "take all settings from slot N (0..9, 0 = Default) of a\n"
                "preset file such as Glintra.ini; options after it\n"
                "override single values. The file is only read.",
                [&state](const std::string& v) { ApplyPreset(state, v); });
    ValueOption(app, state, "--vision", "NAME", VisionNames(), kSettingsGroup,
                "see the picture through other eyes: none, protan\n"
                "(red-weak), deutan (green-weak), tritan (blue-weak)\n"
                "or mono (no colour vision); applied last, also with\n"
                "--filters-off (default none)",
                [&state](const std::string& v) {
                    VisionKind kind = VisionKind::None;
                    if (!ParseVisionKind(v, kind)) {
                        throw OptionError("--vision: '" + v + "' is not a colour vision (allowed " +
                                          VisionNames() + ")");
                    }
                    state.visionGiven = true;
                    state.out.vision.kind = kind;
                });
    ValueOption(app, state, "--severity", "N", Range(0, kMaxSeverity), kSettingsGroup,
                "how strong the --vision is, 0..100 % (default 100)",
                [&state](const std::string& v) {
                    state.out.vision.severity = int(NumberFor("--severity", v, 0, kMaxSeverity));
                });

    FlagOption(app, state, "--clip", kOutputGroup,
               "the picture as the clipboard copy holds it: the\n"
               "reduced picture alone, without the background",
               [&state] { state.clip = true; });
    FlagOption(app, state, "--sheet", kOutputGroup,
               "one picture of eight tiles, each the size of the\n"
               "input: row 1 MIP, row 2 AMOLED; columns bright sun,\n"
               "dawn, cloudy, icy (left to right)",
               [&state] { state.sheet = true; });
    FlagOption(app, state, "--vision-sheet", kOutputGroup,
               "one picture of five tiles, each the size of the\n"
               "input: the viewer's picture as none, protan, deutan,\n"
               "tritan and mono see it (left to right), at --severity",
               [&state] { state.visionSheet = true; });
    FlagOption(app, state, "--compare", kOutputGroup,
               "the input on the left, a narrow gap of the background\n"
               "colour, then the picture made of it (with --sheet:\n"
               "the input beside the eight tiles)",
               [&out] { out.compare = true; });
    FlagOption(app, state, "--labels", kOutputGroup,
               "a caption under each tile of --sheet (its light and\n"
               "display) or --vision-sheet (its vision); the sheet\n"
               "grows by the caption rows",
               [&out] { out.labels = true; });
    ValueOption(app, state, "--report", "FILE", "a file name or - for standard output",
                kOutputGroup,
                "write a JSON report to FILE (- for standard output): per\n"
                "input its size, the settings, and of the input and the\n"
                "simulated picture the lit pixels and mean luminance\n"
                "in per cent and the number of colours",
                [&out](const std::string& v) {
                    if (v.empty()) throw OptionError("--report needs a file name");
                    out.reportPath = v;
                });
    const auto threshold = [&app, &state](const std::string& name, std::int64_t high,
                                          const std::string& description,
                                          double ConfusionThresholds::*field) {
        const std::string allowed = Range(0, high) + ", at most three decimals";
        ValueOption(app, state, name, "D", allowed, kOutputGroup, description,
                    [&state, name, high, allowed, field](const std::string& v) {
                        if (state.thresholdGiven.empty()) state.thresholdGiven = name;
                        state.out.thresholds.*field =
                            double(ThousandthsFor(name, v, 0, high * 1000, "a number", allowed)) / 1000.0;
                    });
    };
    threshold("--distinct-de", 200,
              "report: colours at least D apart (CIEDE2000) with\n"
              "normal sight count as distinct (default 10)",
              &ConfusionThresholds::distinctDe);
    threshold("--confused-de", 200,
              "report: distinct colours less than D apart as a\n"
              "colour vision sees them run together (default 5)",
              &ConfusionThresholds::confusedDe);
    threshold("--min-area", 100,
              "report: only colours covering at least D per cent of\n"
              "the picture are compared (default 0.5)",
              &ConfusionThresholds::minAreaPercent);

    ValueOption(app, state, "--out-dir", "DIR", "a folder", kBatchGroup,
                "render every INPUT into DIR, keeping its file name\n"
                "(the folder is made when missing)",
                [&state](const std::string& v) {
                    state.outDirGiven = true;
                    state.out.outDir = v;
                });
    ValueOption(app, state, "--suffix", "TEXT", "text without / or \\", kBatchGroup,
                "put TEXT before each output's extension\n"
                "(face.png with --suffix -dawn: DIR/face-dawn.png)",
                [&state](const std::string& v) {
                    if (v.find_first_of("/\\") != std::string::npos) {
                        throw OptionError("--suffix: '" + v + "' must not contain / or \\");
                    }
                    state.suffixGiven = true;
                    state.out.suffix = v;
                });
    state.emptyAllowed.push_back("--suffix");
    ValueOption(
        app, state, "--jobs", "N", Range(1, kMaxJobs), kBatchGroup,
        "files rendered at once, 1.." + std::to_string(kMaxJobs) + " (default: one per core)",
        [&state](const std::string& v) {
            state.jobsGiven = true;
            state.out.jobs = int(NumberFor("--jobs", v, 1, kMaxJobs));
        });

    DeclareAodOptions(app, state);

    app.set_help_flag("-h,--help", "show this text")->group(kOtherGroup);
    // Both are answered before the parse (AsksForHelpOrVersion); they are
    // declared for the help text.
    FlagOption(app, state, "--version", kOtherGroup,
               "show the version, the libraries built in and the licence", [] {});
}

// The option a CLI11 message is about: its first word, which names a long
// option with or without its dashes.
std::string OptionNamed(const std::string& message) {
    const std::string name = message.substr(0, message.find_first_of(": "));
    return name.rfind('-', 0) == 0 ? name : "--" + name;
}

// The always-on check's form: FRAME.png..., none of the picture or batch
// options, the display AMOLED unless chosen.
void CheckAodForm(ParseState& state) {
    RenderOptions& out = state.out;
    const std::pair<bool, const char*> pictureOptions[] = {
        {state.clip, "--clip"},          {state.sheet, "--sheet"}, {state.visionSheet, "--vision-sheet"},
        {out.compare, "--compare"},      {state.outDirGiven, "--out-dir"},
        {state.suffixGiven, "--suffix"}, {state.jobsGiven, "--jobs"}};
    for (const auto& [given, name] : pictureOptions) {
        if (given) throw OptionError(std::string(name) + " cannot be combined with --aod-check");
    }
    if (state.positional.empty())
        throw OptionError("--aod-check: expected one or more FRAME.png (see --help)");
    for (const std::string& file : state.positional) {
        if (file == "-") throw OptionError("--aod-check: standard input (-) cannot be a frame");
    }
    if (out.reportPath == "-" && out.aod.heatmapPath == "-")
        throw OptionError("--heatmap -: standard output already takes the report");
    if (out.aod.worstFramePath == "-" && (out.reportPath == "-" || out.aod.heatmapPath == "-")) {
        throw OptionError(std::string("--worst-frame -: standard output already takes the ") +
                          (out.reportPath == "-" ? "report" : "heat map"));
    }
    const std::pair<const char*, AodRule> limitOptions[] = {{"--lit-limit", AodRule::Lit},
                                                            {"--time-limit", AodRule::Time},
                                                            {"--luminance-limit", AodRule::Luminance}};
    const std::vector<AodRule>& rules = out.aod.rules;
    for (const auto& [option, rule] : limitOptions) {
        const auto& given = state.aodOnly;
        if (std::find(given.begin(), given.end(), option) == given.end() ||
            std::find(rules.begin(), rules.end(), rule) != rules.end()) {
            continue;
        }
        throw OptionError(std::string(option) + ": the " + std::string(RuleName(rule)) +
                          " rule is not checked (add " + std::string(RuleName(rule)) +
                          " to --rules)");
    }
    if (!state.displayGiven) out.settings[kDisplayMode] = 1;
    out.inputs = state.positional;
}

void CheckForms(ParseState& state) {
    RenderOptions& out = state.out;
    if (out.aod.enabled) return CheckAodForm(state);
    if (!state.aodOnly.empty())
        throw OptionError(state.aodOnly.front() + " works only with --aod-check");
    if (state.clip && state.sheet) throw OptionError("--clip and --sheet cannot be combined");
    if (out.labels && !state.sheet && !state.visionSheet)
        throw OptionError("--labels works only with --sheet or --vision-sheet");
    if (state.visionSheet && (state.clip || state.sheet)) {
        throw OptionError(std::string("--vision-sheet and ") + (state.clip ? "--clip" : "--sheet") +
                          " cannot be combined");
    }
    if (state.visionSheet && state.visionGiven) {
        throw OptionError("--vision and --vision-sheet cannot be combined (the sheet shows every vision)");
    }
    if (!state.thresholdGiven.empty() && out.reportPath.empty()) {
        throw OptionError(state.thresholdGiven + " works only with --report FILE");
    }
    out.output = state.clip          ? OutputKind::Clip
                 : state.sheet       ? OutputKind::Sheet
                 : state.visionSheet ? OutputKind::VisionSheet
                                     : OutputKind::Viewer;
    const std::vector<std::string>& files = state.positional;

    if (!state.outDirGiven) {
        if (state.suffixGiven) throw OptionError("--suffix works only with --out-dir DIR");
        if (state.jobsGiven) throw OptionError("--jobs works only with --out-dir DIR");
        if (files.size() != 2) {
            throw OptionError(files.size() < 2 ? "expected INPUT.png and OUTPUT.png (see --help)"
                                               : "too many arguments: expected INPUT.png and "
                                                 "OUTPUT.png only (see --help)");
        }
        if (out.reportPath == "-" && files[1] == "-") {
            throw OptionError("--report -: standard output already takes the picture");
        }
        out.inputs = {files[0]};
        out.outputPath = files[1];
        return;
    }
    if (files.empty()) throw OptionError("--out-dir: expected one or more INPUT.png (see --help)");
    for (const std::string& file : files) {
        if (file == "-")
            throw OptionError("--out-dir: standard input (-) cannot be a batch's input");
    }
    out.inputs = files;
}

// True when the arguments ask for help or the version before any "--".
bool AsksForHelpOrVersion(const std::vector<std::string>& args, RenderOptions& out) {
    for (const std::string& arg : args) {
        if (arg == "--") break;
        if (arg == "--help" || arg == "-h") out.showHelp = true;
        if (arg == "--version") out.showVersion = true;
        if (out.showHelp || out.showVersion) return true;
    }
    return false;
}

// The arguments as CLI11 is to read them. Done here so that each option
// means what it says whatever CLI11 makes of it: NAME= is NAME with an empty
// value (never the next argument), a value given to a flag (--help=1) or a
// single dash word that is not an option is an error.
std::vector<std::string> PrepareArguments(const std::vector<std::string>& args,
                                          const ParseState& state) {
    const auto isFlag = [&](const std::string& name) {
        return name == "--help" || name == "-h" ||
               std::find(state.flags.begin(), state.flags.end(), name) != state.flags.end();
    };
    std::vector<std::string> prepared;
    bool valueNext = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (valueNext || arg == "-") {
            prepared.push_back(arg);
            valueNext = false;
            continue;
        }
        if (arg == "--") {
            prepared.insert(prepared.end(), args.begin() + std::ptrdiff_t(i), args.end());
            break;
        }
        if (arg.rfind("--", 0) == 0) {
            const std::size_t equals = arg.find('=');
            const std::string name = arg.substr(0, equals);
            if (isFlag(name) && equals != std::string::npos)
                throw OptionError(name + " takes no value");
            if (state.allowed.count(name) != 0) {
                if (equals == std::string::npos) {
                    valueNext = true;
                } else if (equals + 1 == arg.size()) {
                    prepared.push_back(name);
                    prepared.push_back(std::string());
                    continue;
                }
            }
        } else if (arg.size() > 1 && arg[0] == '-') {
            throw OptionError(arg.rfind("-h", 0) == 0
                                  ? "-h takes no value"
                                  : "unknown option '" + arg + "' (see --help)");
        }
        prepared.push_back(arg);
    }
    return prepared;
}

// ---- the help text ----------------------------------------------------------
//
// Laid out here from the declarations: each group under its heading, each
// option as its names and value on the left and its text, filled to the
// width, on the right. Every line fits in 80 columns.

constexpr std::size_t kHelpWidth = 80;
constexpr std::size_t kHelpIndent = 24;  // where the option texts start
constexpr char kUnbroken = '\x1f';       // a space where no line may break

// `text`'s words filled into lines of at most `width` characters, each line
// after `indent` spaces, the first one after `first` instead.
std::string Filled(const std::string& text, const std::string& first, std::size_t indent) {
    const std::size_t width = kHelpWidth - indent;
    std::string out;
    std::string line;
    std::size_t start = 0;
    const auto flush = [&] {
        std::replace(line.begin(), line.end(), kUnbroken, ' ');
        out += (out.empty() ? first : std::string(indent, ' ')) + line + "\n";
        line.clear();
    };
    while (start < text.size()) {
        const std::size_t begin = text.find_first_not_of(" \n", start);
        if (begin == std::string::npos) break;
        const std::size_t end = std::min(text.find_first_of(" \n", begin), text.size());
        const std::string word = text.substr(begin, end - begin);
        if (!line.empty() && line.size() + 1 + word.size() > width) flush();
        line += (line.empty() ? "" : " ") + word;
        start = end;
    }
    if (!line.empty() || out.empty()) flush();
    return out;
}

// One entry: `left` (an option's names, a limit, an example) and its text.
std::string Entry(const std::string& left, const std::string& text) {
    const std::string lead = "  " + left;
    if (lead.size() + 2 > kHelpIndent)
        return lead + "\n" + Filled(text, std::string(kHelpIndent, ' '), kHelpIndent);
    return Filled(text, lead + std::string(kHelpIndent - lead.size(), ' '), kHelpIndent);
}

std::string OptionNames(const CLI::Option& option) {
    std::string names;
    for (const std::string& s : option.get_snames()) names += (names.empty() ? "-" : ", -") + s;
    for (const std::string& l : option.get_lnames()) names += (names.empty() ? "--" : ", --") + l;
    const std::string type = option.get_type_name();
    return option.get_expected_min() > 0 && !type.empty() ? names + " " + type : names;
}

std::string OptionGroups(const CLI::App& app) {
    std::vector<std::string> groups;
    for (const CLI::Option* option : app.get_options()) {
        const std::string& group = option->get_group();
        if (!group.empty() && std::find(groups.begin(), groups.end(), group) == groups.end())
            groups.push_back(group);
    }
    std::string out;
    for (const std::string& group : groups) {
        out += "\n" + group + ":\n";
        for (const CLI::Option* option : app.get_options()) {
            if (option->get_group() == group)
                out += Entry(OptionNames(*option), option->get_description());
        }
    }
    return out;
}

std::string Size(int width, int height) {
    return std::to_string(width) + kUnbroken + "x" + kUnbroken + std::to_string(height);
}

std::string LimitsText() {
    const auto max = [](OutputKind output, bool compare) {
        const PictureKind kind{output, compare};
        return Size(MaxInputWidth(kind), MaxInputHeight(kind));
    };
    return "\nLimits:\n" +
           Entry("INPUT.png",
                 "at most " + Size(kMaxSide, kMaxSide) + " pixels and " +
                     SizeInWords(kMaxInputBytes) + "; with --sheet " +
                     max(OutputKind::Sheet, false) + ", with --compare " +
                     max(OutputKind::Viewer, true) + ", with both " + max(OutputKind::Sheet, true) +
                     ", so that no picture written is larger than " + Size(kMaxSide, kMaxSide)) +
           Entry("--preset FILE", "at most " + SizeInWords(kMaxPrefFileBytes)) +
           Entry("--jobs N", Range(1, kMaxJobs) + " workers");
}

std::string HelpText(const CLI::App& app) {
    std::string help =
        "Usage: glintra-render [options] INPUT.png OUTPUT.png\n"
        "       glintra-render [options] --out-dir DIR INPUT.png...\n"
        "       glintra-render [options] --aod-check FRAME.png...\n"
        "       glintra-render -h | --help | --version\n\n";
    help += Filled(
        "Shows a screenshot of a watch display as the screen of a real device shows it: a "
        "64-colour memory-in-pixel (MIP) or an AMOLED screen under one of four lights, with the "
        "blue filter, the visibility blur and the size reduction of the viewer. INPUT.png may be "
        "1 to 16 bits deep, grey, palette, RGB or RGBA, interlaced or not (alpha is ignored). "
        "Use - for INPUT.png to read standard input and for OUTPUT.png to write standard output.",
        "", 0);
    help += "\n";
    help += Filled(
        "A value follows its option as the next argument or after \"=\" (--blur=85); "
        "--suffix= is an empty value. The defaults are those of a first start of the viewer, "
        "but at full size.",
        "", 0);
    help += OptionGroups(app);
    help += "\n";
    help += Filled(
        "With --out-dir every INPUT is rendered with the same options, on all cores, into DIR "
        "under its own file name. A bad input gets its own error line and the others go on; a "
        "last line says how many were rendered and how many failed. While standard error is a "
        "terminal a progress line is kept current.",
        "", 0);
    help += "\n";
    help += Filled(
        "Nothing is written before every output and the report are known: an output or report "
        "that is one of the inputs (by name, link or hard link) or another output is an error "
        "for the input that would write it, and no file is written for it.",
        "", 0);
    help += LimitsText();
    help += "\nEnvironment:\n" +
            Entry("GLINTRA_SIMD",
                  "plain, sse2, ssse3 or avx2: the most of the processor's vector instructions "
                  "the pixel stages use (default: all it has; the bytes written are the same)");
    help += "\nExit status:\n" + Entry("0", "every input was rendered (and the report written)") +
            Entry("2",
                  "bad input or options: each fault is one line on standard error, and no "
                  "output file is left behind for it") +
            Entry("3", "a limit is broken (the checks of the picture against limits)");
    help += "\nExamples:\n";
    for (const char* example : {
             "glintra-render --light dawn --display amoled face.png face-dawn.png",
             "glintra-render --compare --clip --scale 105 face.png compare.png",
             "glintra-render --sheet --out-dir sheets shots/*.png",
             "glintra-render --out-dir review --suffix -icy --light icy --jobs 4 a.png b.png",
             "glintra-render --report faces.json --out-dir review shots/*.png",
             "glintra-render --preset Glintra.ini:3 --blur 40 face.png preset3.png",
             "glintra-render --filters-off - - < face.png > same.png",
             "glintra-render --vision deutan --severity 64 --report - face.png seen.png",
             "glintra-render --vision-sheet --labels face.png eyes.png",
             "glintra-render --aod-check --interval names --heatmap heat.png rec/*.png",
             "glintra-render --aod-check --rules luminance face.png",
         })
        help += "  " + std::string(example) + "\n";
    return help;
}

}  // namespace

std::string VersionText() {
    return std::string("glintra-render ") + kVersion +
           " (Glintra Light renderer), licence: MIT\n"
           "built with libspng " +
           std::to_string(SPNG_VERSION_MAJOR) + "." + std::to_string(SPNG_VERSION_MINOR) + "." +
           std::to_string(SPNG_VERSION_PATCH) + ", zlib " + ZLIB_VERSION + ", CLI11 " +
           CLI11_VERSION + "\n";
}

namespace {}  // namespace

LightSettings DefaultRenderSettings() {
    PresetTable table;
    table.SetStartValues();
    LightSettings settings = table.Current();
    settings[kScale] = kFullScale;
    return settings;
}

bool ParseRenderOptions(const std::vector<std::string>& args, PresetReader readPreset,
                        RenderOptions& out, std::string& error) {
    out = RenderOptions{};
    out.settings = DefaultRenderSettings();
    if (AsksForHelpOrVersion(args, out)) return true;

    ParseState state(out);
    state.readPreset = readPreset;
    CLI::App app("glintra-render", "glintra-render");
    DeclareOptions(app, state);
    try {
        const std::vector<std::string> prepared = PrepareArguments(args, state);
        // CLI11 takes the arguments last one first.
        std::vector<std::string> reversed(prepared.rbegin(), prepared.rend());
        app.parse(reversed);
        CheckForms(state);
        return true;
    } catch (const OptionError& e) {
        error = e.what();
    } catch (const CLI::ExtrasError&) {
        const std::vector<std::string> extras = app.remaining();
        error = "unknown option '" + (extras.empty() ? std::string("?") : extras.front()) +
                "' (see --help)";
    } catch (const CLI::ArgumentMismatch& e) {
        // A value given to a flag, or the arguments ended where an option's
        // value should be.
        const std::string name = OptionNamed(e.what());
        const auto found = state.allowed.find(name);
        if (std::find(state.flags.begin(), state.flags.end(), name) != state.flags.end()) {
            error = name + " takes no value";
        } else if (found != state.allowed.end()) {
            error = name + " needs a value (allowed " + found->second + ")";
        } else {
            error = "the arguments cannot be read (see --help)";
        }
    } catch (const CLI::Error&) {
        // CLI11's own texts are written for programmers; ours name the fault.
        error = "the arguments cannot be read (see --help)";
    }
    return false;
}

std::string UsageText() {
    RenderOptions unused;
    ParseState state(unused);
    CLI::App app("glintra-render", "glintra-render");
    DeclareOptions(app, state);
    return HelpText(app);
}

const char* LightName(std::int64_t filterMode) {
    return kLightNames[std::size_t(ClampSetting(kFilterMode, filterMode))];
}

const char* DisplayName(std::int64_t displayMode) {
    return kDisplayNames[std::size_t(ClampSetting(kDisplayMode, displayMode))];
}

}  // namespace glintra::render
