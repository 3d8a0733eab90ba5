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
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <utility>

#include <libdeflate.h>
#include <spng.h>
#include <zlib.h>

#include "display/frame.h"
#include "files/file_access.h"
#include "settings/pref_storage.h"
#include "tools/glintra-render/aod_check.h"
#include "tools/glintra-render/picture_kind.h"
#include "tools/glintra-render/run_limits.h"

namespace glintra::render {
namespace {

// Each group name serves twice: as the heading of the help and as the mark that tells groups
// apart, since SettingsTheCheckRefuses looks for options whose group equals kSettingsGroup. The
// help prints the groups in the order in which DeclareOptions first uses them, so moving a
// declaration can move a whole heading.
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

// Writes both ends as allowed values, so Range(0, 255) gives "0..255". The limits checked and the
// limits printed come from the same two numbers wherever a caller passes them on to NumberFor.
std::string Range(std::int64_t low, std::int64_t high) {
    return std::to_string(low) + ".." + std::to_string(high);
}

// The names an option takes for the values of a kind, in value order.
template <typename Kind, std::size_t N>
constexpr std::array<std::string_view, N> OptionNames(const std::array<KindNames<Kind>, N>& table) {
    // Entry i of the result is entry i of the table. ChoiceOption depends on this: it turns the
    // index of a matched name straight into a Kind, so the table must list its kinds by value,
    // beginning at 0 and without gaps.
    std::array<std::string_view, N> names{};
    for (std::size_t i = 0; i < N; ++i) names[i] = table[i].option;
    return names;
}

// Takes arrays of C strings as well as of string views, because += accepts both. The result is the
// "allowed" text of an option, so the names a user is told about are those that FindName compares
// with.
template <typename Name, std::size_t N>
std::string JoinNames(const std::array<Name, N>& names) {
    std::string out;
    for (std::size_t i = 0; i < N; ++i) {
        if (i > 0) out += ", ";
        out += names[i];
    }
    return out;
}

// "bright-sun, dawn, cloudy or icy".
template <typename Name, std::size_t N>
std::string Alternatives(const std::array<Name, N>& names) {
    // Reads names[0] before the loop, so the table must not be empty. The last name is joined by "
    // or " and the ones between by a comma; with two names the result is "a or b", with a single
    // name just that name.
    std::string out(names[0]);
    for (std::size_t i = 1; i < N; ++i) {
        out += i + 1 == N ? " or " : ", ";
        out += names[i];
    }
    return out;
}

// An exact comparison: case counts and a prefix is not enough. The index is what callers turn into
// a value, so the order of `names` is part of the contract with them.
template <typename Name, std::size_t N>
std::optional<int> FindName(const std::string& text, const std::array<Name, N>& names) {
    for (std::size_t i = 0; i < N; ++i)
        if (text == names[i]) return int(i);
    return std::nullopt;
}

// Two kinds of refusal are kept apart because they are worded differently: text that is no number
// is quoted and told what was wanted, while a well-formed number outside the limits is shown with
// the limits.
enum class NumberStatus { Ok, NotANumber, OutOfRange };

// The most digits of a number's whole part once its leading zeros are
// dropped: every range here lies far below 10^15.
constexpr std::size_t kMaxWholeDigits = 15;

// True for an empty text as well, so ParseDecimal tests separately for an empty whole part and for
// a point with nothing after it. The comparison with '0' and '9' does not depend on the locale and
// works for bytes above 127, too.
bool AllDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The one reader of every number an option takes: decimal digits, then
// optionally a point and 1 to `decimals` digits ("60", "0.5", "007"), as a
// count of 10^-decimals within low..high. Leading zeros are the number they
// write; a minus sign makes a number below every range here.
NumberStatus ParseDecimal(std::string_view text, int decimals, std::int64_t low, std::int64_t high,
                          std::int64_t& value) {
    // The sign is taken off before the digits are checked, so that "-5" is reported as out of
    // range and not as something that is no number. A lone "-" leaves an empty whole part and is
    // refused as not a number.
    const bool negative = !text.empty() && text.front() == '-';
    if (negative) text.remove_prefix(1);
    const std::size_t point = text.find('.');
    // Without a point, find gives npos and substr then takes the whole text.
    std::string_view whole = text.substr(0, point);
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    // Refuses ".5" (no whole part), "5." (a point without digits), "1e3" and "+5" (other
    // characters), and more decimals than the option takes: with `decimals` 0 even "5.0" is not a
    // number. Digits beyond the precision are thus an error and are not rounded away.
    if (whole.empty() || !AllDigits(whole) || !AllDigits(fraction) ||
        (point != std::string_view::npos && fraction.empty()) ||
        fraction.size() > std::size_t(decimals)) {
        return NumberStatus::NotANumber;
    }
    // For a text of zeros alone, find_first_not_of gives npos; the min turns that into the full
    // length, so `whole` becomes empty and the loop below leaves the number at 0.
    whole.remove_prefix(std::min(whole.find_first_not_of('0'), whole.size()));
    // This check has to come before the digits are added up: 15 digits and the at most 3 decimals
    // used here make 18 digits, which still fit into 64 bits. A caller asking for more decimals
    // would have to lower kMaxWholeDigits.
    if (whole.size() > kMaxWholeDigits) return NumberStatus::OutOfRange;
    std::int64_t number = 0;
    for (const char c : whole) number = number * 10 + (c - '0');
    // Missing decimals count as zeros, so the result has the same unit however the number was
    // written. With three decimals "0.5" goes 0, 5, 50, 500, and "60" ends as 60000.
    for (std::size_t i = 0; i < std::size_t(decimals); ++i)
        number = number * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
    if (negative) number = -number;
    if (number < low || number > high) return NumberStatus::OutOfRange;
    // `value` is written on success alone; after a refusal it still holds what the caller put
    // there.
    value = number;
    return NumberStatus::Ok;
}

// The error for a value of option `name` that ParseDecimal refused:
// "'TEXT' is not WHAT" or "TEXT is out of range", with what is allowed.
[[noreturn]] void ThrowNumberError(const std::string& name, const std::string& text,
                                   NumberStatus status, const std::string& what,
                                   const std::string& allowed) {
    // Must be called with a refusal, since any status other than NotANumber is worded as out of
    // range. `text` is what the user typed, including a per cent sign, and not the shortened text
    // that was parsed.
    if (status == NumberStatus::NotANumber) {
        throw OptionError(name + ": '" + text + "' is not " + what + " (allowed " + allowed + ")");
    }
    throw OptionError(name + ": " + text + " is out of range (allowed " + allowed + ")");
}

// `text` without a trailing per cent sign ("10%"), and whether it had one.
std::string_view WithoutPercentSign(std::string_view text, bool& sign) {
    // A lone "%" is left as it is, so that it fails as not a number instead of turning into an
    // empty text. One sign is removed at most: "10%%" becomes "10%", which ParseDecimal then
    // refuses. The returned view points into `text`, which must live as long as it is used.
    sign = text.size() > 1 && text.back() == '%';
    return sign ? text.substr(0, text.size() - 1) : text;
}

// Whether a number may end in "%": an option in per cent takes it.
enum class PercentSign { Refused, Taken };

// ParseDecimal's number for option `name`, or the error that says why not.
std::int64_t DecimalFor(const std::string& name, const std::string& text, int decimals,
                        std::int64_t low, std::int64_t high, const std::string& what,
                        const std::string& allowed, PercentSign percent = PercentSign::Refused) {
    // `sign` is needed for the call but not looked at: for these options "10%" and "10" mean the
    // same. SettingFor is different, because there the sign decides between a value and a share.
    bool sign = false;
    const std::string_view number =
        percent == PercentSign::Taken ? WithoutPercentSign(text, sign) : std::string_view(text);
    std::int64_t value = 0;
    const NumberStatus status = ParseDecimal(number, decimals, low, high, value);
    if (status != NumberStatus::Ok) ThrowNumberError(name, text, status, what, allowed);
    return value;
}

// A whole number for option `name` within low..high.
std::int64_t NumberFor(const std::string& name, const std::string& text, std::int64_t low,
                       std::int64_t high) {
    // With 0 decimals the count ParseDecimal returns is the number itself, and the limits checked
    // are also the ones the error prints.
    return DecimalFor(name, text, 0, low, high, "a whole number", Range(low, high));
}

// A number of seconds, a per cent or a distance for option `name`, with at
// most three decimals, as thousandths within lowMilli..highMilli.
std::int64_t ThousandthsFor(const std::string& name, const std::string& text, std::int64_t lowMilli,
                            std::int64_t highMilli, const std::string& what,
                            const std::string& allowed,
                            PercentSign percent = PercentSign::Refused) {
    // The limits are in thousandths while `allowed` is the text in whole units, so the caller must
    // keep the two in step: 0..100 per cent is passed as 0 and 100'000 with the text "0..100".
    return DecimalFor(name, text, 3, lowMilli, highMilli, what, allowed, percent);
}

// "none, protan, deutan, tritan, mono".
std::string VisionNames() {
    // Asks VisionName for each number from 0 up to kVisionKinds - 1, so a kind added to the end of
    // that range appears in the help and in the errors without a change here.
    std::string out;
    for (int k = 0; k < kVisionKinds; ++k) {
        if (k > 0) out += ", ";
        out += VisionName(VisionKind(k));
    }
    return out;
}

// What one parse collects besides RenderOptions itself.
struct ParseState {
    // The options' actions keep a reference to this object and to the RenderOptions behind `out`.
    // It must therefore stay where it is and outlive the parse; both functions that create one
    // declare it before the CLI::App.
    explicit ParseState(RenderOptions& options) : out(options) {}
    RenderOptions& out;
    // May stay null: --preset then ends in an error of its own, and the help, which reads no
    // preset, needs no reader.
    PresetReader readPreset = nullptr;
    HelpSystem system = kThisSystem;  // whose file names the help texts show
    // The output flags are only noted here, because which of them go together can be told once the
    // last argument is read. CheckForms refuses the clashes and then makes one OutputKind of what
    // is left.
    bool clip = false;
    bool sheet = false;
    bool outDirGiven = false;
    // Lets the always-on check tell a display the user chose from the default one: without a
    // choice it switches to AMOLED.
    bool displayGiven = false;  // --display or --preset chose the display mode
    bool visionSheet = false;
    // Kept apart from the kind itself because "--vision none" is a choice as well, though it
    // leaves the kind at its default; together with --vision-sheet it is refused like the others.
    bool visionGiven = false;
    std::string thresholdGiven;      // the first report threshold option given, if any
    std::vector<std::string> given;  // the options read, in the order given
    std::vector<std::string> positional;
    // What each value option allows, for "needs a value" errors.
    std::map<std::string, std::string> allowed;
    // Together with the keys of `allowed` these are the names this program knows. PrepareArguments
    // uses them to see whether a value follows, and UnknownOption to guess what was meant. The
    // help option is in neither, so both name it themselves.
    std::vector<std::string> flags;  // the options that take no value
    // The value options for which an empty value means something (--suffix=
    // is no suffix); every other one refuses it.
    std::vector<std::string> emptyAllowed;
};

// The forms that take option `name`, from kOptionForms. An option without
// its line there is a fault of this program, which every run shows.
unsigned FormsOf(std::string_view name) {
    // The result is a set of RunForm bits, tested with & by CheckOptionsTaken. ValueOption and
    // FlagOption call this while declaring, so a forgotten line shows before any argument is read;
    // ParseRenderOptions does not catch the logic_error.
    for (const OptionForms& option : kOptionForms)
        if (name == option.name) return option.forms;
    throw std::logic_error(std::string(name) + " has no line in kOptionForms");
}

// `text` with its file names in the system's form: "/" becomes "\" for
// Windows. Only for texts whose every "/" separates a path.
std::string NativePaths(std::string text, HelpSystem system) {
    // A text that also names "/" as a character would be spoilt by this, which is why the "text
    // without / or \" of --suffix is passed without it.
    if (system == HelpSystem::Windows) std::replace(text.begin(), text.end(), '/', '\\');
    return text;
}

// A number of thousandths as the help writes it ("60", "0.5", "0.001").
std::string MilliText(std::int64_t milli) {
    // The cast makes a negative number huge, so `milli` must be 0 or more.
    return SecondsText(std::uint64_t(milli));
}

// Replaces every setting at once, so settings options given before --preset are lost and those
// after it change single values. Nothing in the options is touched until the slot has been read:
// every failure throws before the first setting is written.
void ApplyPreset(ParseState& state, const std::string& value) {
    // FILE:N, split at the last colon so that a drive letter stays in FILE.
    const std::size_t colon = value.rfind(':');
    // Both errors for a missing slot end in this text, whether the colon is missing, stands first
    // or is followed by something that is no number.
    const std::string usage = "use FILE:N with N " + Range(0, kSlotCount - 1);
    // A colon at position 0 means an empty file name. A Windows path without a slot, such as
    // C:\a.ini, passes this test, since it has a colon; its "slot" is then \a.ini, which the
    // switch below refuses as naming no slot.
    if (colon == std::string::npos || colon == 0) {
        throw OptionError("--preset: '" + value + "' names no slot; " + usage);
    }
    const std::string path = value.substr(0, colon);
    const std::string slotText = value.substr(colon + 1);
    std::int64_t slot = 0;
    // "FILE:" gives an empty slot text and counts as not a number, while "FILE:-1" is a number
    // outside the range and gets the error that shows the slot.
    switch (ParseDecimal(slotText, 0, 0, kSlotCount - 1, slot)) {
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
    // The slot is read into a copy and not into the options, so that a reader that fails halfway
    // leaves no mix of old and new settings.
    LightSettings loaded;
    std::string reason;
    if (!state.readPreset(path, int(slot), loaded, reason))
        throw OptionError("--preset: " + reason);
    // A preset file may hold numbers outside a setting's range, and the options' own range checks
    // do not see them; clamping keeps the settings within the limits that the number options
    // enforce.
    for (int k = 0; k < kSettingCount; ++k) state.out.settings[k] = ClampSetting(k, loaded[k]);
    // Noted after a successful read alone, and once for each --preset given, so the same file can
    // be in the list twice.
    state.out.presetFiles.push_back(path);
    // A preset brings its own display mode, so the always-on check must not replace it by AMOLED.
    state.displayGiven = true;
}

// Declares an option that takes one value; `apply` runs on it as soon as
// the option is read.
void ValueOption(CLI::App& app, ParseState& state, const std::string& name,
                 const std::string& typeName, const std::string& allowed, const char* group,
                 const std::string& description, std::function<void(const std::string&)> apply) {
    FormsOf(name);  // its line in kOptionForms, or no run at all
    // More than a text for errors: PrepareArguments takes a name found in this map as one whose
    // value follows, and UnknownOption offers the map's keys as guesses.
    state.allowed[name] = allowed;
    app.add_option(
           name,
           [apply, name, allowed, &state](const CLI::results_t& results) {
               // The list of empty-value options is looked at when the action runs, not when it is
               // made. DeclareOptions can therefore add --suffix to it after declaring the option.
               const std::string value = results.empty() ? std::string() : results.front();
               const auto& empty = state.emptyAllowed;
               if (value.empty() && std::find(empty.begin(), empty.end(), name) == empty.end())
                   throw OptionError(name + ": empty value (allowed " + allowed + ")");
               // Noted before `apply` runs, in the order of the command line, so that
               // CheckOptionsTaken names the first unfitting option the user typed.
               state.given.push_back(name);
               apply(value);
               // CLI11 takes false as a failed conversion with a message of its own. Refusals here
               // are thrown as OptionError instead, which ParseRenderOptions reports word for
               // word.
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
    FormsOf(name);  // its line in kOptionForms, or no run at all
    // PrepareArguments finds the name here and refuses "--clip=1" before CLI11 sees it;
    // UnknownOption uses the same list for its guesses.
    state.flags.push_back(name);
    // The count CLI11 hands over is ignored. The action runs as soon as the flag is read, so that
    // --filters-off and --filters-on override each other in the order given, also around a
    // --preset.
    app.add_flag_function(
           name,
           [apply, name, &state](std::int64_t) {
               state.given.push_back(name);
               apply();
           },
           description)
        ->disable_flag_override()
        ->trigger_on_parse()
        ->group(group);
}

// A number option that sets setting `k`.
void SettingOption(CLI::App& app, ParseState& state, const std::string& name, int k,
                   const std::string& description) {
    // `k` is the setting's index, and its highest value comes from SettingLimits, so the range
    // checked, the range in the help and the setting's own limit cannot drift apart. The lowest
    // value is 0 throughout.
    const std::int64_t high = SettingLimits[std::size_t(k)];
    ValueOption(app, state, name, "N", Range(0, high), kSettingsGroup, description,
                [&state, name, k, high](const std::string& v) {
                    state.out.settings[k] = NumberFor(name, v, 0, high);
                });
}

// How a percentage stands for a value of a setting: the value's share is
// (value + offset) / whole, 100 % at the setting's highest value.
struct PercentRule {
    // Added to the value before it is divided by `whole`, so a value of 0 can stand for more than
    // 0 %. For 100 % to be the highest value, that value plus the offset must equal `whole`: for
    // kShareOf255 that is 255 + 0 = 255.
    std::int64_t offset;
    std::int64_t whole;
};

// For a plain setting the value is the share: 0 is 0 % and 255 is 100 %. The rule of --scale takes
// its two numbers from the shared constants, so that the percentages here follow the shown size.
constexpr PercentRule kShareOf255{0, 255};
constexpr PercentRule kShownShare{kShownShareOffset, kShownShareDivisor};
// 100 % in thousandths of a per cent, the unit ParseDecimal gives for three decimals.
constexpr std::int64_t kMilliPercentOfAll = 100'000;

// The least value whose share is at least `milliPercent` (thousandths of a
// per cent): a share between two values is rounded up, so that the viewer
// names the value it gives by that percentage again, as it names its size
// and visibility steps (105 "50%", 85 "33%").
std::int64_t ValueForPercent(PercentRule rule, std::int64_t milliPercent) {
    // Adding the divisor less one makes the division round up. For 33 % of 255: 33'000 * 255 =
    // 8'415'000, plus 99'999 is 8'514'999, divided by 100'000 gives 85; rounding down would give
    // 84, which is 32.9 %. An exact share is not raised: 100 % stays 255.
    return (milliPercent * rule.whole + kMilliPercentOfAll - 1) / kMilliPercentOfAll - rule.offset;
}

// The share of the setting's value 0, in thousandths of a per cent.
std::int64_t LowestMilliPercent(PercentRule rule) {
    // Rounded up as well, so that the lowest percentage accepted cannot lead below 0:
    // ValueForPercent of this result gives at least the offset before it takes the offset away
    // again. For kShareOf255 the sum is 254 / 255, so the lowest is 0.
    return (rule.offset * kMilliPercentOfAll + rule.whole - 1) / rule.whole;
}

// "0..255 or 15%..100%".
std::string SettingAllowed(int k, PercentRule rule) {
    // The lower percentage is worked out from the rule, the same way SettingFor works out the
    // limit it checks, so the text and the check agree.
    return Range(0, SettingLimits[std::size_t(k)]) + " or " + MilliText(LowestMilliPercent(rule)) +
           "%..100%";
}

// A setting's value as a whole number or as a percentage of `rule`.
std::int64_t SettingFor(const std::string& name, const std::string& text, std::int64_t high,
                        PercentRule rule, const std::string& allowed) {
    // The sign alone decides how the number is read. "50" is the value 50; "50%" is half the
    // range, for kShareOf255 the value 128 (127.5 rounded up). A number with decimals needs the
    // sign: "50.5" is refused, "50.5%" is taken.
    bool percent = false;
    const std::string_view number = WithoutPercentSign(text, percent);
    std::int64_t value = 0;
    // A percentage is checked in thousandths of a per cent against the rule's own lowest share, a
    // plain number against 0..high. Either way the error names both ways of writing, as `allowed`
    // holds the two ranges.
    const NumberStatus status =
        percent ? ParseDecimal(number, 3, LowestMilliPercent(rule), kMilliPercentOfAll, value)
                : ParseDecimal(text, 0, 0, high, value);
    if (status != NumberStatus::Ok)
        ThrowNumberError(name, text, status, "a whole number or a percentage", allowed);
    // The percentage has passed its limits by now, so the conversion needs no clamping: the lowest
    // share gives at least 0 and 100 % gives `whole` less the offset.
    return percent ? ValueForPercent(rule, value) : value;
}

// A number option that sets setting `k` and also takes a percentage.
void SettingOrPercentOption(CLI::App& app, ParseState& state, const std::string& name, int k,
                            PercentRule rule, const std::string& description) {
    // The help, the "needs a value" error and the range errors use one `allowed` text. The action
    // keeps copies of it and of the rule, because these locals are gone by the time the arguments
    // are read.
    const std::int64_t high = SettingLimits[std::size_t(k)];
    const std::string allowed = SettingAllowed(k, rule);
    ValueOption(app, state, name, "N|P%", allowed, kSettingsGroup, description,
                [&state, name, k, high, rule, allowed](const std::string& v) {
                    state.out.settings[k] = SettingFor(name, v, high, rule, allowed);
                });
}

// A choice among the option names of `table`, handed to `choose`.
template <typename Kind, std::size_t N>
void ChoiceOption(CLI::App& app, ParseState& state, const std::string& name, const char* what,
                  const std::array<KindNames<Kind>, N>& table, std::function<void(Kind)> choose,
                  const std::string& description) {
    // The names are copied into the action, while `what` is kept as a pointer and must therefore
    // be a string literal or something else that outlives the parse.
    const std::array<std::string_view, N> names = OptionNames(table);
    const std::string allowed = JoinNames(names);
    ValueOption(app, state, name, "NAME", allowed, kSettingsGroup, description,
                [name, what, allowed, names, choose](const std::string& v) {
                    const auto index = FindName(v, names);
                    if (!index) {
                        throw OptionError(name + ": '" + v + "' is not " + what + " (allowed " +
                                          allowed + ")");
                    }
                    // Relies on the table being in value order: the index found is the number of
                    // the kind.
                    choose(Kind(*index));
                });
}

// "lit, time, luminance".
std::string RuleNames() {
    // The separator depends on `out` being empty rather than on an index, which works because a
    // rule's name is not empty.
    std::string out;
    for (const AodRule rule : kAllRules) {
        if (!out.empty()) out += ", ";
        out += RuleName(rule);
    }
    return out;
}

// A --rules list: names from kAllRules split at ',', each once.
std::vector<AodRule> ParseRules(const std::string& text) {
    // Keeps the order the user gave. Takes "lit,time" apart like this: the comma at 3 gives "lit"
    // and moves `at` to 4; no further comma is found, so the rest, "time", is the last name and
    // the list is returned.
    std::vector<AodRule> rules;
    std::size_t at = 0;
    while (true) {
        const std::size_t comma = text.find(',', at);
        // npos as the length means "to the end", for the last name. `at` is at most the text's
        // length, since it is set to one past a comma, so substr cannot throw.
        const std::string name = text.substr(at, comma == std::string::npos ? comma : comma - at);
        // Catches "lit,,time", ",lit" and also "lit,": after a comma at the end one more name is
        // expected, and it is empty. Blanks are not trimmed, so " time" fails below as no rule.
        if (name.empty()) {
            throw OptionError("--rules: '" + text + "' has an empty name (allowed " + RuleNames() +
                              ", split by commas)");
        }
        const auto* found = std::find_if(std::begin(kAllRules), std::end(kAllRules),
                                         [&name](AodRule r) { return RuleName(r) == name; });
        if (found == std::end(kAllRules)) {
            throw OptionError("--rules: '" + name + "' is not a rule (allowed " + RuleNames() +
                              ")");
        }
        // A rule named twice is an error, so the list that is returned holds each rule at most
        // once and can be searched or run through without a check for repeats.
        if (std::find(rules.begin(), rules.end(), *found) != rules.end())
            throw OptionError("--rules: '" + name + "' is named twice");
        rules.push_back(*found);
        if (comma == std::string::npos) return rules;
        at = comma + 1;
    }
}

// The always-on check's options: --aod-check and what only it takes.
void DeclareAodOptions(CLI::App& app, ParseState& state) {
    // A reference into the caller's RenderOptions. The actions below capture what it refers to, so
    // they write into the options directly; the texts they need are captured by copy, because
    // those are locals of this function.
    AodOptions& aod = state.out.aod;
    // Holds the built-in defaults, so that the help prints the values that apply when an option is
    // not given instead of numbers written out a second time.
    const AodOptions defaults;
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
                [&aod](const std::string& v) { aod.rules = ParseRules(v); });
    // Starts at 0.001 because the action accepts 1 thousandth and more: a frame shown for no time
    // at all is refused.
    const std::string intervalRange = "0.001.." + std::to_string(kMaxIntervalSeconds);
    const std::string intervalAllowed = intervalRange + " or names";
    ValueOption(app, state, "--interval", "S|names", intervalAllowed, kAodGroup,
                "seconds each frame is shown, " + intervalRange +
                    " with at most three decimals (default " + MilliText(defaults.intervalMs) +
                    "), or names:\n"
                    "from the time its name begins with (milliseconds, as\n"
                    "the viewer records them) to the next frame's",
                [&aod, intervalAllowed](const std::string& v) {
                    // An interval of 0 means that the times are taken from the frames' names. The
                    // number form cannot produce it, since its range begins at 1 millisecond;
                    // "0.5" becomes 500.
                    aod.intervalMs =
                        v == "names"
                            ? 0
                            : ThousandthsFor("--interval", v, 1, kMaxIntervalSeconds * 1000,
                                             "a number of seconds or names", intervalAllowed);
                });
    const std::string litAllowed = Range(0, 100);
    ValueOption(app, state, "--lit-limit", "P", litAllowed, kAodGroup,
                "lit: the most of a frame lit, in per cent, " + litAllowed +
                    " with at most three decimals (default " +
                    MilliText(defaults.limits.litLimitMilli) + ")",
                [&aod, litAllowed](const std::string& v) {
                    // Kept in thousandths of a per cent: "10", "10%" and "10.000" all give 10'000,
                    // and the upper limit of 100'000 is the 100 of `litAllowed`.
                    aod.limits.litLimitMilli = ThousandthsFor(
                        "--lit-limit", v, 0, 100'000, "a per cent", litAllowed, PercentSign::Taken);
                });
    ValueOption(app, state, "--luminance-limit", "P", litAllowed, kAodGroup,
                "luminance: the most light of a frame, in per cent of an "
                "all-white frame's, " +
                    litAllowed + " with at most three decimals (default " +
                    MilliText(defaults.limits.luminanceLimitMilli) +
                    "): its mean relative luminance, Rec. 709 weights on linear sRGB. This is "
                    "the physical measure; the watches' own is not published",
                [&aod, litAllowed](const std::string& v) {
                    aod.limits.luminanceLimitMilli =
                        ThousandthsFor("--luminance-limit", v, 0, 100'000, "a per cent", litAllowed,
                                       PercentSign::Taken);
                });
    const std::string timeAllowed = Range(0, kMaxTimeLimitSeconds);
    ValueOption(app, state, "--time-limit", "S", timeAllowed, kAodGroup,
                "time: the longest a pixel may stay lit, in seconds, " + timeAllowed +
                    " with at most three decimals (default " +
                    MilliText(defaults.limits.timeLimitMs) + ")",
                [&aod, timeAllowed](const std::string& v) {
                    // The limit is in seconds on the command line and in milliseconds in the
                    // options. 0 is allowed here, unlike for --interval.
                    aod.limits.timeLimitMs =
                        ThousandthsFor("--time-limit", v, 0, kMaxTimeLimitSeconds * 1000,
                                       "a number of seconds", timeAllowed);
                });
    ValueOption(app, state, "--heatmap", "OUT.png", "a file name or - for standard output",
                kAodGroup,
                "write a heat map to OUT.png (- for standard output):\n"
                "per pixel the share of the time it was lit (black\n"
                "never, then dark purple to yellow), red where it stayed\n"
                "lit longer than the time limit",
                [&aod](const std::string& v) {
                    if (v.empty()) throw OptionError("--heatmap needs a file name");
                    aod.heatmapPath = v;
                });
    // No look at standard output here: whether "-" is already taken by the report or the heat map
    // is checked in CheckAodForm, when every option has been read, so the order of the options
    // does not matter.
    ValueOption(app, state, "--worst-frame", "OUT.png", "a file name or - for standard output",
                kAodGroup,
                "write the frame that came closest to its limit (or\n"
                "furthest past it) under the first rule that broke, or\n"
                "the lit rule when all held, as a map: black where dark,\n"
                "each lit pixel in the heat map's colours by its light",
                [&aod](const std::string& v) { aod.worstFramePath = v; });
}

// A report threshold: a distance or an area (in per cent) with at most
// three decimals.
void ThresholdOption(CLI::App& app, ParseState& state, const std::string& name, std::int64_t high,
                     PercentSign percent, const std::string& description,
                     double ConfusionThresholds::*field) {
    // `field` says which member of ConfusionThresholds the option sets, and the default shown in
    // the help is read through the same pointer, so a threshold and its default cannot be mixed
    // up.
    const std::string allowed = Range(0, high) + ", at most three decimals";
    const double initial = ConfusionThresholds{}.*field;
    // The default is a double and is turned into thousandths for the help; the 0.5 rounds it to
    // the nearest, because a cast alone would cut 2.2999... down to 2.299.
    ValueOption(
        app, state, name, "D", allowed, kOutputGroup,
        description + ", " + Range(0, high) + " with at most three decimals (default " +
            MilliText(std::int64_t(initial * 1000 + 0.5)) + "); with --report",
        [&state, name, high, allowed, percent, field](const std::string& v) {
            // Keeps the first threshold given, so that CheckForms can name it when there is no
            // --report. The check waits until then because --report may still follow.
            if (state.thresholdGiven.empty()) state.thresholdGiven = name;
            // Parsed as a whole count of thousandths and divided once, so the text's decimals are
            // checked exactly and one rounding at most separates the double from the number typed.
            state.out.thresholds.*field =
                double(ThousandthsFor(name, v, 0, high * 1000, "a number", allowed, percent)) /
                1000.0;
        });
}

// Declares the options on `app` with actions that write into `state`. The order matters for the
// help, which lists groups and options as they are declared, but not for the parse. It is called
// for a parse and for the help text alike, so both know the same options.
void DeclareOptions(CLI::App& app, ParseState& state) {
    app.allow_windows_style_options(false);  // "/x" is a path, never an option
    // Collects every argument that belongs to no option, however many there are; how many a form
    // takes is for CheckForms to say. The empty group keeps it out of the help, where OptionGroups
    // skips options without a group.
    app.add_option("files", state.positional)->group("");

    RenderOptions& out = state.out;
    // The defaults printed below come from here, the same function that ParseRenderOptions starts
    // from.
    const LightSettings defaults = DefaultRenderSettings();
    ChoiceOption<Lighting>(
        app, state, "--light", "a light", LightingNames,
        [&out](Lighting light) { out.settings.SetLight(light); },
        Alternatives(OptionNames(LightingNames)) + " (default " +
            std::string(NamesOf(defaults.Light()).option) + ")");
    SettingOrPercentOption(app, state, "--intensity", kIntensity, kShareOf255,
                           "weight of the light's colours, " +
                               SettingAllowed(kIntensity, kShareOf255) + " (default " +
                               std::to_string(defaults.Intensity()) + ")");
    SettingOption(app, state, "--blue-filter", kBlueFilter,
                  "blue filter level, " + Range(0, SettingLimits[kBlueFilter]) +
                      " (default 0: 100 %, 5: 0 %)");
    // Notes the choice as well as setting it, even when it is the display that would have been the
    // default: naming MIP must keep the always-on check from switching to AMOLED.
    ChoiceOption<DisplayKind>(
        app, state, "--display", "a display", DisplayNames,
        [&state](DisplayKind display) {
            state.out.settings.SetDisplay(display);
            state.displayGiven = true;
        },
        Alternatives(OptionNames(DisplayNames)) + " (default " +
            std::string(NamesOf(defaults.Display()).option) + ")");
    SettingOrPercentOption(
        app, state, "--blur", kBlur, kShareOf255,
        "visibility blur, " + SettingAllowed(kBlur, kShareOf255) + " (default 0: clear)");
    SettingOrPercentOption(app, state, "--scale", kScale, kShownShare,
                           "shown size, " + SettingAllowed(kScale, kShownShare) +
                               ": N shows (N + " + std::to_string(kShownShareOffset) + ") / " +
                               std::to_string(kShownShareDivisor) +
                               " of the picture, at least 10 pixels a side; 255 is full size "
                               "(default)");
    FlagOption(app, state, "--filters-off", kSettingsGroup,
               "show the picture without colour mapping or blur",
               [&out] { out.settings.SetFiltersOff(true); });
    // Needed because a preset can switch the filters off, and no other option would then switch
    // them on again.
    FlagOption(app, state, "--filters-on", kSettingsGroup,
               "map colours again (after a preset that had them off)",
               [&out] { out.settings.SetFiltersOff(false); });
    ValueOption(app, state, "--preset", "FILE:N", "FILE:N with N " + Range(0, kSlotCount - 1),
                kSettingsGroup,
                "take all settings from slot N (" + Range(0, kSlotCount - 1) +
                    ", 0 = Default) of a\n"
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
                    // The kind alone would not show that the option was given, since "none" leaves
                    // it as it was; CheckForms needs to know for its clash with --vision-sheet.
                    state.visionGiven = true;
                    state.out.vision.kind = kind;
                });
    ValueOption(app, state, "--severity", "N", Range(0, kMaxSeverity), kSettingsGroup,
                "how strong the --vision is, " + Range(0, kMaxSeverity) + " % (default " +
                    std::to_string(RenderOptions{}.vision.severity) + ")",
                [&state](const std::string& v) {
                    // The sign is optional and changes nothing: "64" and "64%" are both 64.
                    // Decimals are refused, because the severity is a whole number.
                    state.out.vision.severity =
                        int(DecimalFor("--severity", v, 0, 0, kMaxSeverity, "a whole number",
                                       Range(0, kMaxSeverity), PercentSign::Taken));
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
               "display) or --vision-sheet (its vision), so only with\n"
               "one of them; the sheet grows by the caption rows",
               [&out] { out.labels = true; });
    // Static, so that the action can still read the names after this function has returned. It
    // must stay in step with kLevels below.
    static constexpr std::array<const char*, 3> kPngLevelNames = {"fast", "default", "small"};
    const std::string levelsAllowed = JoinNames(kPngLevelNames);
    ValueOption(
        app, state, "--png-level", "LEVEL", levelsAllowed, kOutputGroup,
        "how hard the PNG files written are compressed: fast,\n"
        "default (as small as ever) or small (slowest)",
        [&out, levelsAllowed](const std::string& v) {
            const auto index = FindName(v, kPngLevelNames);
            if (!index) {
                throw OptionError("--png-level: '" + v + "' is not a level (allowed " +
                                  levelsAllowed + ")");
            }
            // In the order of kPngLevelNames: the index found there picks the level here, so an
            // entry added or moved in one list has to be added or moved in the other.
            constexpr PngLevel kLevels[] = {PngLevel::kFast, PngLevel::kDefault, PngLevel::kSmall};
            out.pngLevel = kLevels[*index];
        });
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
    // The distances go up to 200 and take no per cent sign; --min-area is a share of the picture,
    // so it ends at 100 and takes one. These three are refused later unless a report is asked for.
    ThresholdOption(app, state, "--distinct-de", 200, PercentSign::Refused,
                    "report: colours at least D apart (CIEDE2000) with\n"
                    "normal sight count as distinct",
                    &ConfusionThresholds::distinctDe);
    ThresholdOption(app, state, "--confused-de", 200, PercentSign::Refused,
                    "report: distinct colours less than D apart as a\n"
                    "colour vision sees them run together",
                    &ConfusionThresholds::confusedDe);
    ThresholdOption(app, state, "--min-area", 100, PercentSign::Taken,
                    "report: only colours covering at least D per cent of\n"
                    "the picture are compared",
                    &ConfusionThresholds::minAreaPercent);

    ValueOption(app, state, "--out-dir", "DIR", "a folder", kBatchGroup,
                "render every INPUT into DIR, keeping its file name\n"
                "(the folder is made when missing)",
                [&state](const std::string& v) {
                    // The folder given makes the run a batch (see FormOf). A flag of its own is
                    // used, so the form does not depend on what the folder's name is.
                    state.outDirGiven = true;
                    state.out.outDir = v;
                });
    ValueOption(app, state, "--suffix", "TEXT", "text without / or \\", kBatchGroup,
                NativePaths("put TEXT before each output's extension\n"
                            "(face.png with --suffix -dawn: DIR/face-dawn.png)",
                            state.system),
                [&state](const std::string& v) {
                    // Both separators are refused on every system, so that a suffix stays part of
                    // the file name and a command line means the same on Windows and elsewhere.
                    if (v.find_first_of("/\\") != std::string::npos) {
                        throw OptionError("--suffix: '" + v + "' must not contain / or \\");
                    }
                    state.out.suffix = v;
                });
    // Makes "--suffix=" valid, meaning no suffix, also to take back one given earlier on the line.
    // Every other value option keeps refusing an empty value.
    state.emptyAllowed.push_back("--suffix");
    ValueOption(app, state, "--jobs", "N", Range(1, kMaxJobs), kBatchGroup,
                "files rendered at once, " + Range(1, kMaxJobs) + " (default: one per core)",
                [&state](const std::string& v) {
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
    // Cut at the first colon or space, as in "--blur: 1 required ...". Dashes are added when they
    // are missing, because the result is looked up in lists whose names begin with "--".
    const std::string name = message.substr(0, message.find_first_of(": "));
    return name.rfind('-', 0) == 0 ? name : "--" + name;
}

// The form the arguments ask for: the always-on check wins over a batch.
RunForm FormOf(const ParseState& state) {
    // With both --aod-check and --out-dir given, the form is the check, so an option the check
    // does not take is reported against --aod-check.
    if (state.out.aod.enabled) return kAodForm;
    return state.outDirGiven ? kBatchForm : kSingleForm;
}

// The error for option `name`, taken by `forms`, given to `form`.
std::string NotTakenError(const std::string& name, unsigned forms, RunForm form) {
    // The order of the tests picks the most useful wording. Inside the check it is enough that the
    // check refuses the option; elsewhere an option that belongs to exactly one other form is told
    // which option it needs. What is left is an option that a batch does not take.
    if (form == kAodForm) return name + " cannot be combined with --aod-check";
    if (forms == kAodForm) return name + " works only with --aod-check";
    if (forms == kBatchForm) return name + " works only with --out-dir DIR";
    return name + " cannot be combined with --out-dir";
}

// Refuses the first option given that the run's form does not take.
void CheckOptionsTaken(const ParseState& state, RunForm form) {
    // `given` is in command line order, so with several unfitting options the leftmost is named.
    // An option given twice is simply looked at twice.
    for (const std::string& name : state.given) {
        const unsigned forms = FormsOf(name);
        if ((forms & unsigned(form)) == 0) throw OptionError(NotTakenError(name, forms, form));
    }
}

// The always-on check's form: FRAME.png..., the display AMOLED unless
// chosen.
void CheckAodForm(ParseState& state) {
    RenderOptions& out = state.out;
    if (state.positional.empty())
        throw OptionError("--aod-check: expected one or more FRAME.png (see --help)");
    // Every frame must be a named file: "-" is refused wherever it stands in the list, also after
    // "--".
    for (const std::string& file : state.positional) {
        if (file == "-") throw OptionError("--aod-check: standard input (-) cannot be a frame");
    }
    // Standard output can carry one result. The three possible users are the report, the heat map
    // and the worst frame; this test covers the first two, the next one the third against either
    // of them.
    if (out.reportPath == "-" && out.aod.heatmapPath == "-")
        throw OptionError("--heatmap -: standard output already takes the report");
    if (out.aod.worstFramePath == "-" && (out.reportPath == "-" || out.aod.heatmapPath == "-")) {
        throw OptionError(std::string("--worst-frame -: standard output already takes the ") +
                          (out.reportPath == "-" ? "report" : "heat map"));
    }
    // Each limit belongs to one rule, and a limit for a rule that is not checked would have no
    // effect. With the default rules lit and time, "--luminance-limit 5" alone is therefore an
    // error until luminance is added to --rules.
    const std::pair<const char*, AodRule> limitOptions[] = {
        {"--lit-limit", AodRule::Lit},
        {"--time-limit", AodRule::Time},
        {"--luminance-limit", AodRule::Luminance}};
    const std::vector<AodRule>& rules = out.aod.rules;
    for (const auto& [option, rule] : limitOptions) {
        const auto& given = state.given;
        // Goes on when the option was not given or its rule is in the list. It looks at `given`
        // and not at the value, so a limit set to its default is noticed as well.
        if (std::find(given.begin(), given.end(), option) == given.end() ||
            std::find(rules.begin(), rules.end(), rule) != rules.end()) {
            continue;
        }
        throw OptionError(std::string(option) + ": the " + std::string(RuleName(rule)) +
                          " rule is not checked (add " + std::string(RuleName(rule)) +
                          " to --rules)");
    }
    // Done after the parse, so that a --display or --preset anywhere on the line prevents it.
    if (!state.displayGiven) out.settings.SetDisplay(DisplayKind::Amoled);
    out.inputs = state.positional;
}

// Checks what can be judged once all arguments are read, then fills in the output kind, the inputs
// and the output path. The options themselves are checked before the files are counted, so an
// option from another form is reported rather than a wrong number of files.
void CheckForms(ParseState& state) {
    RenderOptions& out = state.out;
    const RunForm form = FormOf(state);
    CheckOptionsTaken(state, form);
    if (form == kAodForm) return CheckAodForm(state);
    if (state.clip && state.sheet) throw OptionError("--clip and --sheet cannot be combined");
    // --labels goes straight into the options when read; whether there are tiles to label is known
    // here.
    if (out.labels && !state.sheet && !state.visionSheet)
        throw OptionError("--labels works only with --sheet or --vision-sheet");
    if (state.visionSheet && (state.clip || state.sheet)) {
        throw OptionError(std::string("--vision-sheet and ") + (state.clip ? "--clip" : "--sheet") +
                          " cannot be combined");
    }
    if (state.visionSheet && state.visionGiven) {
        throw OptionError(
            "--vision and --vision-sheet cannot be combined (the sheet shows every vision)");
    }
    if (!state.thresholdGiven.empty() && out.reportPath.empty()) {
        throw OptionError(state.thresholdGiven + " works only with --report FILE");
    }
    // The tests above have refused every pair of the three flags, so at most one is set and the
    // order of this chain does not matter. With none set, the picture is the viewer's.
    out.output = state.clip          ? OutputKind::Clip
                 : state.sheet       ? OutputKind::Sheet
                 : state.visionSheet ? OutputKind::VisionSheet
                                     : OutputKind::Viewer;
    const std::vector<std::string>& files = state.positional;

    // Exactly one input and one output, in that order. Fewer and more get errors of their own, as
    // too many files often means that --out-dir was forgotten.
    if (form == kSingleForm) {
        if (files.size() != 2) {
            throw OptionError(files.size() < 2 ? "expected INPUT.png and OUTPUT.png (see --help)"
                                               : "too many arguments: expected INPUT.png and "
                                                 "OUTPUT.png only (see --help)");
        }
        // A picture and a report on the same stream could not be told apart. A batch has no such
        // clash, since its pictures go into files.
        if (out.reportPath == "-" && files[1] == "-") {
            throw OptionError("--report -: standard output already takes the picture");
        }
        out.inputs = {files[0]};
        out.outputPath = files[1];
        return;
    }
    if (files.empty()) throw OptionError("--out-dir: expected one or more INPUT.png (see --help)");
    // Everywhere else "-" is standard output; a folder of that name would
    // take a batch that was meant for a pipe.
    if (out.outDir == "-")
        throw OptionError(
            "--out-dir -: a batch writes files, not standard output (give a folder, ./- for one "
            "named -)");
    // A batch's outputs take their names from the inputs, and standard input has no name to take.
    for (const std::string& file : files) {
        if (file == "-")
            throw OptionError("--out-dir: standard input (-) cannot be a batch's input");
    }
    out.inputs = files;
}

// True when the arguments ask for help or the version before any "--".
bool AsksForHelpOrVersion(const std::vector<std::string>& args, RenderOptions& out) {
    // Compares whole arguments and stops at the first match, so at most one of the two is set.
    // "--help=1" and "-hx" do not match; PrepareArguments refuses them later. Because this runs
    // before the parse, the help is shown even when other arguments are wrong.
    for (const std::string& arg : args) {
        if (arg == "--") break;
        if (arg == "--help" || arg == "-h") out.showHelp = true;
        if (arg == "--version") out.showVersion = true;
        if (out.showHelp || out.showVersion) return true;
    }
    return false;
}

// The edits (a letter added, dropped or changed, or two neighbours swapped)
// that turn `a` into `b`, counted up to `most` + 1.
std::size_t EditDistance(std::string_view a, std::string_view b, std::size_t most) {
    // The lengths alone need at least this many edits, so names too far apart are dismissed
    // without building the table. The result `most` + 1 stands for "too far", however far that is.
    const std::size_t apart = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
    if (apart > most) return most + 1;
    // Three rows of the table of distances between prefixes: i - 2, i - 1, i.
    std::vector<std::size_t> before(b.size() + 1), last(b.size() + 1), row(b.size() + 1);
    // Row 0: turning an empty prefix into the first j letters of `b` takes j additions. If `a` is
    // empty, the loop below does not run and this row is the answer.
    for (std::size_t j = 0; j <= b.size(); ++j) last[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t changed = a[i - 1] == b[j - 1] ? 0 : 1;
            // The cheapest of three ways: drop a[i - 1], add b[j - 1], or go on from both prefixes
            // one letter shorter, at no cost if the letters are equal.
            row[j] = std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + changed});
            // Two neighbours swapped count as one edit. For "ligth" and "light" at i = j = 5 the
            // last two letters are crossed, and before[3] is 0 as "lig" equals "lig", so the
            // distance is 1; without this case it would be 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                row[j] = std::min(row[j], before[j - 2] + 1);
        }
        // After both swaps `before` holds row i - 1 and `last` row i, ready for the next i. `row`
        // gets the oldest row back as scratch space, which is fine because every entry is written
        // before it is read.
        std::swap(before, last);
        std::swap(last, row);
    }
    return std::min(last[b.size()], most + 1);
}

// "unknown option '--ligth'", with the known option it most likely meant
// when one is within two edits and the name typed is longer than the edits
// (so "-x" guesses nothing): "unknown option '--ligth' (did you mean
// '--light'?)".
std::string UnknownOption(const std::string& arg, const ParseState& state) {
    constexpr std::size_t kMostEdits = 2;
    // A value after "=" is left out of the comparison and of the message: "--ligth=dawn" is
    // reported as '--ligth'.
    const std::string typed = arg.substr(0, arg.find('='));
    // Flags first, then the value options in the map's alphabetical order, then the help option.
    // Among names equally near, the first in this order is offered, since a later one must be
    // strictly nearer to replace it.
    std::vector<std::string> known = state.flags;
    for (const auto& [name, allowed] : state.allowed) known.push_back(name);
    known.insert(known.end(), {"--help", "-h"});
    std::string nearest;
    // One more than the most edits allowed, which is also what EditDistance returns for "too far",
    // so such names cannot become the nearest.
    std::size_t fewest = kMostEdits + 1;
    for (const std::string& name : known) {
        const std::size_t edits = EditDistance(typed, name, kMostEdits);
        if (edits < fewest) fewest = edits, nearest = name;
    }
    // Counts what follows the leading dashes; for dashes alone find_first_not_of gives npos, and
    // the min makes that 0 letters. "-x" has 1 letter and is 1 edit from "-h", so nothing is
    // suggested; "--ligth" has 5 letters and is 1 edit from "--light", so that is.
    const std::size_t letters = typed.size() - std::min(typed.find_first_not_of('-'), typed.size());
    const std::string error = "unknown option '" + typed + "'";
    if (!nearest.empty() && fewest < letters) return error + " (did you mean '" + nearest + "'?)";
    return error + " (see --help)";
}

// The arguments as CLI11 is to read them. Done here so that each option
// means what it says whatever CLI11 makes of it: NAME= is NAME with an empty
// value (never the next argument), a value given to a flag (--help=1) or a
// single dash word that is not an option is an error.
std::vector<std::string> PrepareArguments(const std::vector<std::string>& args,
                                          const ParseState& state) {
    // --help and -h are named here because CLI11's own help option is not declared through
    // FlagOption and so is not in state.flags.
    const auto isFlag = [&](const std::string& name) {
        return name == "--help" || name == "-h" ||
               std::find(state.flags.begin(), state.flags.end(), name) != state.flags.end();
    };
    std::vector<std::string> prepared;
    // True when the argument before was a value option without "=". The next argument is then its
    // value whatever it looks like, so "--suffix -dawn" works and the "-" in "--report -" is no
    // file.
    bool valueNext = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone "-" stands for standard input or output and is passed on as it is, although it
        // begins with a dash.
        if (valueNext || arg == "-") {
            prepared.push_back(arg);
            valueNext = false;
            continue;
        }
        // The "--" itself is passed on with everything after it, unexamined, because CLI11 needs
        // it to read the rest as files. A "--" that is the value of an option was already taken
        // above.
        if (arg == "--") {
            prepared.insert(prepared.end(), args.begin() + std::ptrdiff_t(i), args.end());
            break;
        }
        if (arg.rfind("--", 0) == 0) {
            const std::size_t equals = arg.find('=');
            const std::string name = arg.substr(0, equals);
            if (isFlag(name) && equals != std::string::npos)
                throw OptionError(name + " takes no value");
            // An unknown name is in neither list and falls through to be passed on; CLI11 then
            // reports it as left over, and ParseRenderOptions words that error.
            if (state.allowed.count(name) != 0) {
                if (equals == std::string::npos) {
                    // If this was the last argument, nothing follows and the loop ends with the
                    // name alone. CLI11 then finds the value missing, which becomes the "needs a
                    // value" error.
                    valueNext = true;
                } else if (equals + 1 == arg.size()) {
                    // "--suffix=" is split into the name and an empty argument of its own, so that
                    // CLI11 cannot take the following argument as the value. Whether an empty
                    // value is allowed is decided in ValueOption.
                    prepared.push_back(name);
                    prepared.push_back(std::string());
                    continue;
                }
            }
        } else if (arg.size() > 1 && arg[0] == '-') {
            // No option except -h has a single dash, so "-blur" or "-hx" is an error here, before
            // CLI11 could read it as a row of one-letter options. A plain -h was answered before
            // the parse.
            throw OptionError(arg.rfind("-h", 0) == 0 ? "-h takes no value"
                                                      : UnknownOption(arg, state));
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
// An option's text gets the 80 - 24 = 56 columns to the right of this one.
constexpr std::size_t kHelpIndent = 24;  // where the option texts start
// A control character that the texts themselves do not use. Filled splits words at blanks and line
// breaks alone, so a size joined by this character stays on one line; it becomes a real space when
// the line is written out.
constexpr char kUnbroken = '\x1f';       // a space where no line may break

// `text`'s words filled into lines of at most `width` characters, each line
// after `indent` spaces, the first one after `first` instead.
std::string Filled(const std::string& text, const std::string& first, std::size_t indent) {
    // The caller has to make `first` as wide as `indent`: its length is not measured, so a longer
    // one would push the first line past 80 columns.
    const std::size_t width = kHelpWidth - indent;
    std::string out;
    std::string line;
    std::size_t start = 0;
    // Writes the collected line behind its indent; `out` being empty is what marks the first line.
    // The unbroken spaces are replaced here, after the line breaks have been decided.
    const auto flush = [&] {
        std::replace(line.begin(), line.end(), kUnbroken, ' ');
        out += (out.empty() ? first : std::string(indent, ' ')) + line + "\n";
        line.clear();
    };
    while (start < text.size()) {
        // Line breaks in the text count as blanks, so the ones in the option descriptions do not
        // show in the help: the words are filled anew.
        const std::size_t begin = text.find_first_not_of(" \n", start);
        if (begin == std::string::npos) break;
        const std::size_t end = std::min(text.find_first_of(" \n", begin), text.size());
        const std::string word = text.substr(begin, end - begin);
        // The 1 is the blank between the line and the word. A word longer than the whole width is
        // not split; it gets a line of its own, which is then too long.
        if (!line.empty() && line.size() + 1 + word.size() > width) flush();
        line += (line.empty() ? "" : " ") + word;
        start = end;
    }
    // An empty text still gives one line, so that an entry without a text keeps its left side.
    if (!line.empty() || out.empty()) flush();
    return out;
}

// One entry: `left` (an option's names, a limit, an example) and its text.
std::string Entry(const std::string& left, const std::string& text) {
    // At least two blanks must separate the left side from the text, so up to 20 characters of
    // `left` fit beside it. "--worst-frame OUT.png" has 21 and therefore gets a line of its own,
    // with the text starting below it at the same column as the others.
    const std::string lead = "  " + left;
    if (lead.size() + 2 > kHelpIndent)
        return lead + "\n" + Filled(text, std::string(kHelpIndent, ' '), kHelpIndent);
    return Filled(text, lead + std::string(kHelpIndent - lead.size(), ' '), kHelpIndent);
}

// CLI11 keeps the names without their dashes, which are put back here, short names first: "-h,
// --help". The value's name follows only for options that expect one, so a flag shows no type.
std::string OptionNames(const CLI::Option& option) {
    std::string names;
    for (const std::string& s : option.get_snames()) names += (names.empty() ? "-" : ", -") + s;
    for (const std::string& l : option.get_lnames()) names += (names.empty() ? "--" : ", --") + l;
    const std::string type = option.get_type_name();
    return option.get_expected_min() > 0 && !type.empty() ? names + " " + type : names;
}

// Goes through the options twice: first to collect the groups in the order they turn up, then
// group by group to print their options in the order declared. An option with an empty group, the
// list of files, is left out.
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

// Joined with kUnbroken, so the result must go through Filled, which turns that character into a
// space; printed directly it would show a control character.
std::string Size(int width, int height) {
    return std::to_string(width) + kUnbroken + "x" + kUnbroken + std::to_string(height);
}

// The largest input of a picture of `kind`.
std::string MaxInputSize(OutputKind output, bool compare, bool labels = false) {
    // Asks the same functions for every kind of picture, so the limits in the help follow from the
    // tiles, the comparison and the caption rows, and are not written out by hand.
    const PictureKind kind{output, compare, labels};
    return Size(MaxInputWidth(kind), MaxInputHeight(kind));
}

// "2048 x 4096, 1636 x 4096 with --compare": the largest inputs of a sheet
// of `output`, alone and beside the input.
std::string SheetLimits(OutputKind output, bool labels) {
    // With --compare the input stands beside the sheet and takes part of the width, so the two
    // cases have their own sizes.
    return MaxInputSize(output, false, labels) + ", " + MaxInputSize(output, true, labels) +
           " with --compare";
}

// Built from the program's constants and from the input limits of each kind of picture, so a
// changed limit shows in the help by itself. The leading line break separates the section from the
// one before it.
std::string LimitsText() {
    std::string text =
        "\nLimits:\n" +
        Entry("INPUT.png", "at most " + Size(kMaxSide, kMaxSide) + " pixels and " +
                               SizeInWords(kMaxInputBytes) +
                               ", less for a picture of several tiles, so that no picture "
                               "written is larger than " +
                               Size(kMaxSide, kMaxSide) + ":") +
        Entry("--compare", MaxInputSize(OutputKind::Viewer, true));
    // Both sheets get the same four sizes: alone and with --compare, each without and with
    // --labels.
    for (const auto& [name, output] : {std::pair{"--sheet", OutputKind::Sheet},
                                       std::pair{"--vision-sheet", OutputKind::VisionSheet}}) {
        text += Entry(name,
                      SheetLimits(output, false) + "; with --labels " + SheetLimits(output, true));
    }
    return text + Entry("--preset FILE", "at most " + SizeInWords(kMaxPrefFileBytes)) +
           Entry("--jobs N", Range(1, kMaxJobs) + " workers");
}

// The settings options that the always-on check refuses: "--scale, --vision
// and --severity".
std::string SettingsTheCheckRefuses(const CLI::App& app) {
    // Derived from the declarations and kOptionForms, so the sentence in the help stays true when
    // an option's forms change. It relies on every option of the settings group having a long name
    // and being declared through ValueOption or FlagOption, which have already made sure of its
    // line in the table.
    std::vector<std::string> names;
    for (const CLI::Option* option : app.get_options()) {
        if (option->get_group() != kSettingsGroup) continue;
        const std::string name = "--" + option->get_lnames().front();
        if ((FormsOf(name) & kAodForm) == 0) names.push_back(name);
    }
    std::string text;
    // Nothing goes before the first name, " and " before the last and a comma before the others.
    // The first test must come first, so that a single name is not given an " and ".
    for (std::size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    return text;
}

// Standard input and output through the shells of the system.
std::string RedirectText(HelpSystem system) {
    // An empty text leaves the section out. It is needed for Windows, where the two usual shells
    // treat a program's bytes differently.
    if (system == HelpSystem::Posix) return std::string();
    return "\nStandard input and output:\n" +
           Entry("cmd", "< and > carry a picture byte for byte") +
           Entry("PowerShell",
                 "has no <, and before PowerShell 7.4 its > and | turn a program's bytes into "
                 "text, which spoils a picture: name the files, or hand the line to cmd, as "
                 "cmd /c \"...\" in the examples does");
}

std::string ExitStatusText(HelpSystem system) {
    std::string text =
        "\nExit status:\n" +
        Entry("0",
              "INPUT OUTPUT: the picture (and the report) written; --out-dir: every input "
              "rendered (and the report written); --aod-check: both rules hold (and the heat "
              "map and the report written)") +
        Entry("2",
              "bad input or options, or an output that cannot be written: each fault is one "
              "line on standard error, and no output file is left behind for it; --out-dir: an "
              "input failed; --aod-check: a frame cannot be read or has another size") +
        Entry("3", "--aod-check: a limit is broken");
    // How a run is stopped depends on the system, so the last entry does too: one exit code on
    // Windows, and one for each of three signals elsewhere.
    if (system == HelpSystem::Windows) {
        return text + Entry("130",
                            "stopped by Ctrl+C, Ctrl+Break or the console's closing: the files "
                            "being written are removed, the old ones stay");
    }
    return text + Entry("130, 143, 129",
                        "stopped by Ctrl+C (SIGINT), SIGTERM or SIGHUP: the files being "
                        "written are removed, the old ones stay");
}

// Puts the sections together in the order a user reads them. `system` decides on path separators,
// the advice on shells and the exit codes, and not the system this runs on, so the help for either
// can be made anywhere. `app` must have gone through DeclareOptions.
std::string HelpText(const CLI::App& app, HelpSystem system) {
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
        "Use - for INPUT.png to read standard input and for OUTPUT.png to write standard output" +
            std::string(system == HelpSystem::Windows ? " (in cmd; see below for PowerShell)."
                                                      : "."),
        "", 0);
    help += "\n";
    help += Filled(
        "A value follows its option as the next argument or after \"=\" (--blur=85); "
        "--suffix= is an empty value. -- ends the options: every argument after it is a file, "
        "also one that begins with - (-- -face.png out.png). The defaults are those of a first "
        "start of the viewer, but at full size.",
        "", 0);
    help += "\n";
    // The example values are computed by the function that the options use, so the text cannot
    // disagree with the parse: of 255, 33% gives 85, 66% gives 169 (168.3 rounded up) and 50%
    // gives 128 (127.5 rounded up).
    help += Filled(
        "--intensity, --blur and --scale also take a percentage P% (at most three decimals): "
        "the least value that is at least P % of the most (a share between two values is "
        "rounded up), so that the viewer names it by that percentage again: --blur 33% is " +
            std::to_string(ValueForPercent(kShareOf255, 33'000)) +
            ", as Control+Shift+V sets it, and --blur 66% is " +
            std::to_string(ValueForPercent(kShareOf255, 66'000)) +
            " (Control+Shift+B's 170 is 66.7 %); --intensity 50% is " +
            std::to_string(ValueForPercent(kShareOf255, 50'000)) +
            ". For --scale P is the shown share of the picture: --scale 50% is " +
            std::to_string(ValueForPercent(kShownShare, 50'000)) +
            ", as Control+Shift+H sets it. The options in per cent (--severity, --lit-limit, "
            "--min-area) take the sign as well: --lit-limit 10% is --lit-limit 10.",
        "", 0);
    help += OptionGroups(app);
    help += "\n";
    help += Filled(
        "Each form of a run takes only the options that apply to it, and any other is an error: "
        "with --aod-check the settings set the screen of the report's simulated figures, all "
        "but " +
            SettingsTheCheckRefuses(app) +
            "; of what is written it takes only --report; --out-dir takes the options of the "
            "single form and its own.",
        "", 0);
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
    help += RedirectText(system);
    help += "\nEnvironment:\n" +
            Entry("GLINTRA_SIMD",
                  "plain, sse2, ssse3 or avx2: the most of the processor's vector instructions "
                  "the pixel stages use (default: all it has; the bytes written are the same)");
    help += ExitStatusText(system);
    help += "\nExamples:\n";
    // The paths of the examples in the system's form; the redirect on Windows
    // through cmd, which PowerShell runs too.
    const std::string redirect = "glintra-render --filters-off - - < face.png > same.png";
    // The redirect is wrapped for cmd instead of going through NativePaths; the loop below
    // recognises it by comparing each example with `redirect`, so the list must contain that very
    // string.
    const std::string redirectHere =
        system == HelpSystem::Windows ? "cmd /c \"" + redirect + "\"" : redirect;
    for (const std::string& example : {
             std::string("glintra-render --light dawn --display amoled face.png face-dawn.png"),
             std::string("glintra-render --compare --clip --scale 50% face.png compare.png"),
             std::string("glintra-render --sheet --out-dir sheets shots/*.png"),
             std::string("glintra-render --out-dir review --suffix -icy --light icy --jobs 4 "
                         "a.png b.png"),
             std::string("glintra-render --report faces.json --out-dir review shots/*.png"),
             std::string("glintra-render --preset Glintra.ini:3 --blur 40 face.png preset3.png"),
             redirect,
             std::string("glintra-render --vision deutan --severity 64 --report - face.png "
                         "seen.png"),
             std::string("glintra-render --vision-sheet --labels face.png eyes.png"),
             std::string("glintra-render --aod-check --interval names --heatmap heat.png "
                         "rec/*.png"),
             std::string("glintra-render --aod-check --rules luminance face.png"),
         })
        help += "  " + (example == redirect ? redirectHere : NativePaths(example, system)) + "\n";
    return help;
}

}  // namespace

// The version numbers are macros from the libraries' headers, so they tell what this file was
// compiled against. The text ends in a line break and can be printed as it is.
std::string VersionText() {
    return std::string("glintra-render ") + kVersion +
           " (Glintra Light renderer), licence: MIT\n"
           "built with libspng " +
           std::to_string(SPNG_VERSION_MAJOR) + "." + std::to_string(SPNG_VERSION_MINOR) + "." +
           std::to_string(SPNG_VERSION_PATCH) + ", libdeflate " + LIBDEFLATE_VERSION_STRING +
           ", zlib " + ZLIB_VERSION + ", CLI11 " + CLI11_VERSION + "\n";
}

// Starts from the preset table's start values and replaces the scale, because a rendered file is
// to have its full size unless --scale says otherwise. ParseRenderOptions and the help both call
// this, which keeps the printed defaults true.
LightSettings DefaultRenderSettings() {
    PresetTable table;
    table.SetStartValues();
    LightSettings settings = table.Current();
    settings.SetScale(kFullScale);
    return settings;
}

// Returns true with `out` filled, or false with a one-line `error`. The steps depend on each
// other: the options are declared first, because PrepareArguments looks names up in the lists that
// fills; then CLI11 runs the actions, and CheckForms judges the whole. After a failure `out` may
// hold some of the options and should not be used.
bool ParseRenderOptions(const std::vector<std::string>& args, PresetReader readPreset,
                        RenderOptions& out, std::string& error) {
    out = RenderOptions{};
    out.settings = DefaultRenderSettings();
    // Returns true with the defaults and one of showHelp and showVersion set, and with no inputs
    // checked or filled in. A caller has to look at these two before it uses the rest.
    if (AsksForHelpOrVersion(args, out)) return true;

    // Declared before `app`, whose actions refer to it, and so destroyed after it.
    ParseState state(out);
    state.readPreset = readPreset;
    CLI::App app("glintra-render", "glintra-render");
    // Outside the try block: a failure here is a fault in the declarations and not in the user's
    // arguments, so it is not turned into an error line.
    DeclareOptions(app, state);
    try {
        const std::vector<std::string> prepared = PrepareArguments(args, state);
        // CLI11 takes the arguments last one first.
        std::vector<std::string> reversed(prepared.rbegin(), prepared.rend());
        // The options' actions run inside this call, and an OptionError thrown by one of them
        // comes out of it to the handler below. The list of files is complete once it returns, so
        // CheckForms has to come after it.
        app.parse(reversed);
        CheckForms(state);
        return true;
    } catch (const OptionError& e) {
        // OptionError is not one of CLI11's errors, so its handler can stand anywhere; the two
        // specific CLI11 errors must come before CLI::Error, their base, which would otherwise
        // catch them.
        error = e.what();
    } catch (const CLI::ExtrasError&) {
        const std::vector<std::string> extras = app.remaining();
        // The first argument that CLI11 could not place is named, with a guess at what was meant.
        // The "?" keeps front() from being called on an empty list.
        error = UnknownOption(extras.empty() ? std::string("?") : extras.front(), state);
    } catch (const CLI::ArgumentMismatch& e) {
        // A value given to a flag, or the arguments ended where an option's
        // value should be.
        const std::string name = OptionNamed(e.what());
        // The name is taken from CLI11's message and then looked up, so a message of another form
        // does no harm: a name found in neither list leads to the general error.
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

// Declares the options as for a parse but reads no arguments, so no action runs and `unused` keeps
// its defaults.
std::string UsageText(HelpSystem system) {
    RenderOptions unused;
    ParseState state(unused);
    // Must be set before DeclareOptions, which already builds the text of --suffix with the path
    // separator of this system.
    state.system = system;
    CLI::App app("glintra-render", "glintra-render");
    DeclareOptions(app, state);
    return HelpText(app, system);
}

// The number is cast without a check, so it has to be a valid light. The result is the name that
// --light takes, which means that it can be given back to the program as an option.
std::string LightName(std::int64_t filterMode) {
    return std::string(NamesOf(Lighting(filterMode)).option);
}

// The counterpart for --display, with the same condition on the number.
std::string DisplayName(std::int64_t displayMode) {
    return std::string(NamesOf(DisplayKind(displayMode)).option);
}

}  // namespace glintra::render
