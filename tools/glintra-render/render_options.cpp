// render_options.cpp - parsing the command line of glintra-render (see render_options.h).
#include "tools/glintra-render/render_options.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "display/frame.h"

namespace glintra::render {
namespace {

// The names of the choices, in the order of the values they stand for.
constexpr std::array<std::string_view, 4> kLightNames = {"bright-sun", "dawn", "cloudy", "icy"};
constexpr std::array<std::string_view, 2> kDisplayNames = {"mip", "amoled"};

// An option that takes a whole number into one setting.
struct NumberOption {
    std::string_view name;
    int setting;
};
constexpr std::array<NumberOption, 4> kNumberOptions = {{
    {"--intensity", kIntensity},
    {"--blue-filter", kBlueFilter},
    {"--blur", kBlur},
    {"--scale", kScale},
}};

std::string Range(std::int64_t low, std::int64_t high) {
    return std::to_string(low) + ".." + std::to_string(high);
}

std::string JoinNames(const std::string_view* names, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) out += ", ";
        out += names[i];
    }
    return out;
}

enum class NumberStatus { Ok, NotANumber, OutOfRange };

// Decimal digits with an optional leading minus sign, within low..high.
NumberStatus ParseNumber(std::string_view text, std::int64_t low, std::int64_t high,
                         std::int64_t& value) {
    bool negative = false;
    if (!text.empty() && text.front() == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    if (text.empty()) return NumberStatus::NotANumber;
    std::int64_t magnitude = 0;
    bool huge = false;
    for (char ch : text) {
        if (ch < '0' || ch > '9') return NumberStatus::NotANumber;
        if (magnitude > 100000000000) huge = true;  // far beyond every range
        if (!huge) magnitude = magnitude * 10 + (ch - '0');
    }
    if (huge) return NumberStatus::OutOfRange;
    value = negative ? -magnitude : magnitude;
    return value < low || value > high ? NumberStatus::OutOfRange : NumberStatus::Ok;
}

std::optional<int> FindName(std::string_view text, const std::string_view* names,
                            std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        if (names[i] == text) return int(i);
    return std::nullopt;
}

// The state of one parse: the arguments and the position in them.
class Parser {
  public:
    Parser(const std::vector<std::string>& args, PresetReader readPreset, RenderOptions& out,
           std::string& error)
        : args_(args), readPreset_(readPreset), out_(out), error_(error) {}

    bool Run();

  private:
    bool Fail(std::string message) {
        error_ = std::move(message);
        return false;
    }
    // The value of the option at the current position: the text after "="
    // or the next argument.
    bool TakeValue(std::string_view name, std::optional<std::string_view> inlineValue,
                   const std::string& allowed, std::string& value);
    bool SetNumber(const NumberOption& option, const std::string& value);
    bool SetPreset(const std::string& value);
    bool Option(std::string_view arg);

    const std::vector<std::string>& args_;
    PresetReader readPreset_;
    RenderOptions& out_;
    std::string& error_;
    std::size_t next_ = 0;
    std::vector<std::string> positional_;
    bool clip_ = false;
    bool sheet_ = false;
};

bool Parser::TakeValue(std::string_view name, std::optional<std::string_view> inlineValue,
                       const std::string& allowed, std::string& value) {
    if (inlineValue) {
        value = std::string(*inlineValue);
        return true;
    }
    if (next_ >= args_.size()) {
        return Fail(std::string(name) + " needs a value (allowed " + allowed + ")");
    }
    value = args_[next_++];
    return true;
}

bool Parser::SetNumber(const NumberOption& option, const std::string& value) {
    const std::int64_t high = SettingLimits[std::size_t(option.setting)];
    std::int64_t number = 0;
    switch (ParseNumber(value, 0, high, number)) {
        case NumberStatus::Ok:
            out_.settings[option.setting] = number;
            return true;
        case NumberStatus::NotANumber:
            return Fail(std::string(option.name) + ": '" + value +
                        "' is not a whole number (allowed " + Range(0, high) + ")");
        case NumberStatus::OutOfRange:
            break;
    }
    return Fail(std::string(option.name) + ": " + value + " is out of range (allowed " +
                Range(0, high) + ")");
}

bool Parser::SetPreset(const std::string& value) {
    // FILE:N, split at the last colon so that a drive letter stays in FILE.
    const std::size_t colon = value.rfind(':');
    const std::string usage = "use FILE:N with N 0..9";
    if (colon == std::string::npos || colon == 0) {
        return Fail("--preset: '" + value + "' names no slot; " + usage);
    }
    const std::string path = value.substr(0, colon);
    const std::string slotText = value.substr(colon + 1);
    std::int64_t slot = 0;
    switch (ParseNumber(slotText, 0, kSlotCount - 1, slot)) {
        case NumberStatus::Ok:
            break;
        case NumberStatus::NotANumber:
            return Fail("--preset: '" + value + "' names no slot; " + usage);
        case NumberStatus::OutOfRange:
            return Fail("--preset: slot " + slotText + " is out of range (allowed 0..9)");
    }
    if (readPreset_ == nullptr) return Fail("--preset: preset files cannot be read here");
    LightSettings loaded;
    std::string reason;
    if (!readPreset_(path, int(slot), loaded, reason)) return Fail("--preset: " + reason);
    for (int k = 0; k < kSettingCount; ++k) out_.settings[k] = ClampSetting(k, loaded[k]);
    return true;
}

bool Parser::Option(std::string_view arg) {
    std::optional<std::string_view> inlineValue;
    std::string_view name = arg;
    if (const std::size_t eq = arg.find('='); eq != std::string_view::npos) {
        name = arg.substr(0, eq);
        inlineValue = arg.substr(eq + 1);
    }
    auto flag = [&](bool& target) {
        if (inlineValue) return Fail(std::string(name) + " takes no value");
        target = true;
        return true;
    };

    if (name == "--help" || name == "-h") return flag(out_.showHelp);
    if (name == "--version") return flag(out_.showVersion);
    if (name == "--clip") return flag(clip_);
    if (name == "--sheet") return flag(sheet_);
    if (name == "--filters-off" || name == "--filters-on") {
        if (inlineValue) return Fail(std::string(name) + " takes no value");
        out_.settings[kFiltersOff] = name == "--filters-off" ? 1 : 0;
        return true;
    }

    std::string value;
    if (name == "--light") {
        const std::string allowed = JoinNames(kLightNames.data(), kLightNames.size());
        if (!TakeValue(name, inlineValue, allowed, value)) return false;
        const auto index = FindName(value, kLightNames.data(), kLightNames.size());
        if (!index)
            return Fail("--light: '" + value + "' is not a light (allowed " + allowed + ")");
        out_.settings[kFilterMode] = *index;
        return true;
    }
    if (name == "--display") {
        const std::string allowed = JoinNames(kDisplayNames.data(), kDisplayNames.size());
        if (!TakeValue(name, inlineValue, allowed, value)) return false;
        const auto index = FindName(value, kDisplayNames.data(), kDisplayNames.size());
        if (!index) {
            return Fail("--display: '" + value + "' is not a display (allowed " + allowed + ")");
        }
        out_.settings[kDisplayMode] = *index;
        return true;
    }
    if (name == "--preset") {
        if (!TakeValue(name, inlineValue, "FILE:N with N 0..9", value)) return false;
        return SetPreset(value);
    }
    for (const NumberOption& option : kNumberOptions) {
        if (name != option.name) continue;
        const std::string allowed = Range(0, SettingLimits[std::size_t(option.setting)]);
        if (!TakeValue(name, inlineValue, allowed, value)) return false;
        return SetNumber(option, value);
    }
    return Fail("unknown option '" + std::string(arg) + "' (see --help)");
}

bool Parser::Run() {
    bool optionsEnded = false;
    while (next_ < args_.size()) {
        const std::string& arg = args_[next_++];
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
            if (!Option(arg)) return false;
            if (out_.showHelp || out_.showVersion) return true;
        } else {
            positional_.push_back(arg);
        }
    }
    if (clip_ && sheet_) return Fail("--clip and --sheet cannot be combined");
    out_.output = clip_ ? OutputKind::Clip : sheet_ ? OutputKind::Sheet : OutputKind::Viewer;
    if (positional_.size() != 2) {
        return Fail(positional_.size() < 2 ? "expected INPUT.png and OUTPUT.png (see --help)"
                                           : "too many arguments: expected INPUT.png and "
                                             "OUTPUT.png only (see --help)");
    }
    out_.inputPath = positional_[0];
    out_.outputPath = positional_[1];
    return true;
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
    return Parser(args, readPreset, out, error).Run();
}

std::string UsageText() {
    const std::string side = std::to_string(kMaxSide);
    const std::string sheetSides =
        std::to_string(kMaxSide / kSheetColumns) + " x " + std::to_string(kMaxSide / kSheetRows);
    return R"(Usage: glintra-render [options] INPUT.png OUTPUT.png

Shows a screenshot of a watch display as the screen of a real device shows
it: a 64-colour memory-in-pixel (MIP) or an AMOLED screen under one of four
lights, with the blue filter, the visibility blur and the size reduction of
the viewer. INPUT.png may be 8 or 16 bits deep, grey, palette, RGB or RGBA
(alpha is ignored), at most )" +
           side + " x " + side + " pixels (" + sheetSides + R"( with --sheet).
Use - for INPUT.png to read standard input and for OUTPUT.png to write
standard output.

Options, applied in the order given; a value follows as the next argument
or after "=" (--blur=85). The defaults are those of a first start of the
viewer, but at full size:
  --light NAME        bright-sun, dawn, cloudy or icy (default bright-sun)
  --intensity N       weight of the light's colours, 0..255 (default 128)
  --blue-filter N     blue filter level, 0..5 (default 0: 100 %, 5: 0 %)
  --display NAME      mip or amoled (default mip)
  --blur N            visibility blur, 0..255 (default 0: clear)
  --scale N           shown size, 0..255: (N + 45) / 300 of the picture,
                      at least 10 pixels a side; 255 is full size (default)
  --filters-off       show the picture without colour mapping or blur
  --filters-on        map colours again (after a preset that had them off)
  --preset FILE:N     take all settings from slot N (0..9, 0 = Default) of a
                      preset file such as Glintra.ini; options after it
                      override single values. The file is only read.
  --clip              write the picture as the clipboard copy holds it: the
                      reduced picture alone, without the background
  --sheet             write one picture of eight tiles, each the size of the
                      input: row 1 MIP, row 2 AMOLED; columns bright sun,
                      dawn, cloudy, icy (left to right)
  --help              show this text
  --version           show the version

Bad options or files are reported on one line on standard error, with exit
code 2; no output file is left behind then.

Example:
  glintra-render --light dawn --display amoled --scale 180 face.png face-dawn.png
)";
}

}  // namespace glintra::render
