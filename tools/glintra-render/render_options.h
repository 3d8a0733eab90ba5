// render_options.h - the command line of glintra-render.
//
// ParseRenderOptions reads the arguments (without the program name) in
// order: each option sets one value of the settings, and --preset FILE:N
// replaces all eight values with slot N of a preset file, so options after it
// override single values. The preset file is read through `readPreset` and
// never written.
//
// Three forms: INPUT OUTPUT renders one file; --out-dir DIR INPUT... renders
// every input into DIR (a batch); --aod-check FRAME... checks a sequence of
// frames against the always-on rules (the display is AMOLED there unless
// --display or --preset says otherwise). kOptionForms says which forms take
// each option; any other is refused. The options themselves are declared
// once, for CLI11, which also writes --help from them.
//
//   RenderOptions options;
//   std::string error;
//   if (!ParseRenderOptions(args, ReadPresetSlot, options, error)) { ... exit 2 ... }
#pragma once

#include <string>
#include <vector>

#include "display/always_on.h"
#include "display/light_settings.h"
#include "display/png_codec.h"
#include "display/vision.h"
#include "glintra_version.h"
#include "tools/glintra-render/picture_kind.h"

namespace glintra::render {

inline constexpr const char* kVersion = GLINTRA_VERSION_STRING;

// The most worker threads a batch may ask for.
inline constexpr int kMaxJobs = 256;

// What the report counts as colours that run together: pairs at least
// distinctDe apart (CIEDE2000) with normal sight but under confusedDe as a
// colour vision sees them, among the colours that cover at least
// minAreaPercent of the picture.
struct ConfusionThresholds {
    double distinctDe = 10;
    double confusedDe = 5;
    double minAreaPercent = 0.5;
};

// The always-on check: --aod-check FRAME.png... and its options.
struct AodOptions {
    bool enabled = false;
    std::int64_t intervalMs = 60'000;  // each frame's time; 0: from the frames' names
    AodLimits limits;                  // lit share, time, luminance share
    std::vector<AodRule> rules{std::begin(kDefaultRules), std::end(kDefaultRules)};
    std::string heatmapPath;     // empty: no heat map; "-" is standard output
    std::string worstFramePath;  // empty: no worst-frame map; "-" is standard output
};

// The longest --interval and --time-limit, in seconds.
inline constexpr std::int64_t kMaxIntervalSeconds = 86'400;
inline constexpr std::int64_t kMaxTimeLimitSeconds = 1'000'000;

// The forms of a run, as bits: one file rendered (INPUT OUTPUT), a batch
// (--out-dir DIR), the always-on check (--aod-check).
enum RunForm : unsigned { kSingleForm = 1, kBatchForm = 2, kAodForm = 4 };
inline constexpr unsigned kPictureForms = kSingleForm | kBatchForm;
inline constexpr unsigned kEveryForm = kPictureForms | kAodForm;

struct OptionForms {
    const char* name;
    unsigned forms;  // the RunForm bits of the forms that take the option
};

// Which forms take each option, one line per option. Every option is
// declared with its line here (the declaration fails without one), and an
// option given to a form that does not take it is an error naming it: a new
// option is never silently ignored by a form.
inline constexpr OptionForms kOptionForms[] = {
    {"--light", kEveryForm},
    {"--intensity", kEveryForm},
    {"--blue-filter", kEveryForm},
    {"--display", kEveryForm},
    {"--blur", kEveryForm},
    {"--scale", kPictureForms},  // the always-on check measures the unreduced picture
    {"--filters-off", kEveryForm},
    {"--filters-on", kEveryForm},
    {"--preset", kEveryForm},
    {"--vision", kPictureForms},
    {"--severity", kPictureForms},
    {"--clip", kPictureForms},
    {"--sheet", kPictureForms},
    {"--vision-sheet", kPictureForms},
    {"--compare", kPictureForms},
    {"--labels", kPictureForms},
    {"--report", kEveryForm},
    {"--png-level", kEveryForm},  // every form writes PNG files (the always-on check its maps)
    {"--distinct-de", kPictureForms},
    {"--confused-de", kPictureForms},
    {"--min-area", kPictureForms},
    {"--out-dir", kBatchForm},
    {"--suffix", kBatchForm},
    {"--jobs", kBatchForm},
    {"--aod-check", kAodForm},
    {"--rules", kAodForm},
    {"--interval", kAodForm},
    {"--lit-limit", kAodForm},
    {"--luminance-limit", kAodForm},
    {"--time-limit", kAodForm},
    {"--heatmap", kAodForm},
    {"--worst-frame", kAodForm},
    {"--help", kEveryForm},
    {"--version", kEveryForm},
};

struct RenderOptions {
    LightSettings settings;
    Vision vision{VisionKind::None, kMaxSeverity};  // how the pictures are seen
    ConfusionThresholds thresholds;                 // of the report's vision figures
    OutputKind output = OutputKind::Viewer;
    bool compare = false;                    // the input beside what is made of it
    bool labels = false;                     // captions under the tiles of a sheet
    std::vector<std::string> inputs;         // one, or several in a batch; "-" is standard input
    std::string outputPath;                  // the single form's OUTPUT; "-" is standard output
    std::string outDir;                      // a batch's folder; empty in the single form
    std::string suffix;                      // put before a batch output's extension
    int jobs = 0;                            // worker threads of a batch; 0 = one per core
    std::string reportPath;                  // where the JSON report goes; "-" is standard output
    PngLevel pngLevel = PngLevel::kDefault;  // how hard the PNG files written are compressed
    std::vector<std::string> presetFiles;    // the files --preset read, inputs of the run
    AodOptions aod;                          // the always-on check instead of rendering
    bool showHelp = false;
    bool showVersion = false;

    bool IsBatch() const { return !outDir.empty(); }
};

// Reads slot `slot` of the preset file at `path`; false with a one-line
// reason when it cannot.
using PresetReader = bool (*)(const std::string& path, int slot, LightSettings& out,
                              std::string& error);

// The settings a run starts with: those of a first start of the viewer
// (intensity 128, everything else 0), except scale 255, full size.
LightSettings DefaultRenderSettings();

// Fills `out` from the arguments. Returns false with a one-line message in
// `error` (naming the option or argument, what is wrong and what is allowed).
// --help or --version anywhere before a "--" wins over everything else and
// returns true at once.
bool ParseRenderOptions(const std::vector<std::string>& args, PresetReader readPreset,
                        RenderOptions& out, std::string& error);

// The system a --help text is written for: its file names ("/" or "\\")
// and how its shells redirect standard input and output.
enum class HelpSystem { Posix, Windows };
#ifdef _WIN32
inline constexpr HelpSystem kThisSystem = HelpSystem::Windows;
#else
inline constexpr HelpSystem kThisSystem = HelpSystem::Posix;
#endif

// The text --help prints.
std::string UsageText(HelpSystem system = kThisSystem);

// The text --version prints: the version, the libraries built in (from their
// headers) and the licence.
std::string VersionText();

// The names of the choices of --light and --display, by setting value; a
// value out of range is named as the nearest one in range.
std::string LightName(std::int64_t filterMode);
std::string DisplayName(std::int64_t displayMode);

}  // namespace glintra::render
