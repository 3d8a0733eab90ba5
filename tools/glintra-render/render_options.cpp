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
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "display/frame.h"

namespace glintra::render {
namespace {

// The names of the choices, in the order of the values they stand for.
constexpr std::array<const char*, 4> kLightNames = {"bright-sun", "dawn", "cloudy", "icy"};
constexpr std::array<const char*, 2> kDisplayNames = {"mip", "amoled"};

constexpr const char* kSettingsGroup = "Settings (applied in the order given)";
constexpr const char* kOutputGroup = "What is written";
constexpr const char* kBatchGroup = "Many files at once";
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

// A decimal number such as 5, 0.5 or 12.25 for option `name` within
// low..high, or the error that says why not.
double DecimalFor(const std::string& name, const std::string& text, double low, double high) {
    const char* first = text.data();
    const char* last = first + text.size();
    double value = 0;
    // The fixed format reads digits and one point (no exponent, no sign but
    // a leading minus); it still takes "inf" and "nan", which are refused.
    const auto [end, ec] = std::from_chars(first, last, value, std::chars_format::fixed);
    const std::string allowed = " (allowed " + Range(std::int64_t(low), std::int64_t(high)) + ")";
    if (ec == std::errc::invalid_argument || end != last || text.empty() || std::isnan(value) ||
        std::isinf(value)) {
        throw OptionError(name + ": '" + text + "' is not a number" + allowed);
    }
    if (ec == std::errc::result_out_of_range || !(value >= low && value <= high)) {
        throw OptionError(name + ": " + text + " is out of range" + allowed);
    }
    return value;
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
    bool visionSheet = false;
    bool visionGiven = false;
    std::string thresholdGiven;  // the first report threshold option given, if any
    std::vector<std::string> positional;
    // What each value option allows, for "needs a value" errors.
    std::map<std::string, std::string> allowed;
    std::vector<std::string> flags;  // the options that take no value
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
}

// Declares an option that takes one value; `apply` runs on it as soon as
// the option is read.
void ValueOption(CLI::App& app, ParseState& state, const std::string& name,
                 const std::string& typeName, const std::string& allowed, const char* group,
                 const std::string& description, std::function<void(const std::string&)> apply) {
    state.allowed[name] = allowed;
    app.add_option(
           name,
           [apply](const CLI::results_t& results) {
               apply(results.empty() ? std::string() : results.front());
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
    ValueOption(app, state, "--report", "FILE", "a file name or - for standard output",
                kOutputGroup,
                "write a JSON report to FILE (- for standard output): per\n"
                "input its size, the settings, and of the input and the\n"
                "simulated picture the lit pixels and mean luminance\n"
                "in per cent and the number of colours",
                [&out](const std::string& v) { out.reportPath = v; });
    const auto threshold = [&app, &state](const std::string& name, double high,
                                          const std::string& description, double ConfusionThresholds::*field) {
        ValueOption(app, state, name, "D", Range(0, std::int64_t(high)), kOutputGroup, description,
                    [&state, name, high, field](const std::string& v) {
                        if (state.thresholdGiven.empty()) state.thresholdGiven = name;
                        state.out.thresholds.*field = DecimalFor(name, v, 0, high);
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
                    if (v.empty()) throw OptionError("--out-dir needs a folder name");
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
    ValueOption(
        app, state, "--jobs", "N", Range(1, kMaxJobs), kBatchGroup,
        "files rendered at once, 1.." + std::to_string(kMaxJobs) + " (default: one per core)",
        [&state](const std::string& v) {
            state.jobsGiven = true;
            state.out.jobs = int(NumberFor("--jobs", v, 1, kMaxJobs));
        });

    app.set_help_flag("-h,--help", "show this text")->group(kOtherGroup);
    // Both are answered before the parse (AsksForHelpOrVersion); they are
    // declared for the help text.
    FlagOption(app, state, "--version", kOtherGroup, "show the version", [] {});
}

// The option a CLI11 message is about: its first word, which names a long
// option with or without its dashes.
std::string OptionNamed(const std::string& message) {
    const std::string name = message.substr(0, message.find_first_of(": "));
    return name.rfind('-', 0) == 0 ? name : "--" + name;
}

void CheckForms(ParseState& state) {
    RenderOptions& out = state.out;
    if (state.clip && state.sheet) throw OptionError("--clip and --sheet cannot be combined");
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

std::string DescriptionText();

// Help laid out as this program's usage lines, what it does, the option
// groups and the footer.
class UsageFormatter : public CLI::Formatter {
  public:
    std::string make_description(const CLI::App*) const override { return std::string(); }
    std::string make_usage(const CLI::App*, std::string) const override {
        return "Usage: glintra-render [options] INPUT.png OUTPUT.png\n"
               "       glintra-render [options] --out-dir DIR INPUT.png...\n\n" +
               DescriptionText() + "\n";
    }
};

std::string DescriptionText() {
    const std::string side = std::to_string(kMaxSide);
    return "Shows a screenshot of a watch display as the screen of a real device shows\n"
           "it: a 64-colour memory-in-pixel (MIP) or an AMOLED screen under one of four\n"
           "lights, with the blue filter, the visibility blur and the size reduction of\n"
           "the viewer. INPUT.png may be 1 to 16 bits deep, grey, palette, RGB or RGBA,\n"
           "interlaced or not (alpha is ignored), at most " +
           side + " x " + side +
           " pixels (less with\n"
           "--sheet or --compare, so that the picture written stays within that size).\n"
           "Use - for INPUT.png to read standard input and for OUTPUT.png to write\n"
           "standard output.\n"
           "\n"
           "A value follows its option as the next argument or after \"=\" (--blur=85).\n"
           "The defaults are those of a first start of the viewer, but at full size.";
}

std::string FooterText() {
    return "With --out-dir every INPUT is rendered with the same options, on all cores,\n"
           "into DIR under its own file name. A bad input gets its own error line and\n"
           "the others go on; a last line says how many were rendered and how many\n"
           "failed. Two inputs that would write the same output file are an error for\n"
           "the second and later ones, and so is an output that would replace its own\n"
           "input. While standard error is a terminal a progress line is kept current.\n"
           "\n"
           "Bad options or files are reported on one line on standard error, with exit\n"
           "code 2; no output file is left behind for them.\n"
           "\n"
           "Examples:\n"
           "  glintra-render --light dawn --display amoled --scale 180 face.png face-dawn.png\n"
           "  glintra-render --compare --sheet --out-dir review --report review/faces.json "
           "shots/*.png\n";
}

void Describe(CLI::App& app) {
    app.footer(FooterText());
    auto formatter = std::make_shared<UsageFormatter>();
    formatter->column_width(24);
    formatter->label("OPTIONS", "options");
    app.formatter(formatter);
}

}  // namespace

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
        // CLI11 takes the arguments last one first.
        std::vector<std::string> reversed(args.rbegin(), args.rend());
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
            error = e.what();
        }
    } catch (const CLI::Error& e) {
        error = e.what();
    }
    return false;
}

std::string UsageText() {
    RenderOptions unused;
    ParseState state(unused);
    CLI::App app("glintra-render", "glintra-render");
    DeclareOptions(app, state);
    Describe(app);
    return app.help();
}

const char* LightName(std::int64_t filterMode) {
    return kLightNames[std::size_t(ClampSetting(kFilterMode, filterMode))];
}

const char* DisplayName(std::int64_t displayMode) {
    return kDisplayNames[std::size_t(ClampSetting(kDisplayMode, displayMode))];
}

}  // namespace glintra::render
