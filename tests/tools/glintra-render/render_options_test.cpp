// The command line of glintra-render: defaults, every option, presets and
// the one-line errors.
#include "tools/glintra-render/render_options.h"

#include "display/frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace glintra::render {
namespace {

using Args = std::vector<std::string>;

// A preset reader that remembers what it was asked for.
struct PresetCall {
    // Holds the part of the FILE:N argument before the colon that ends the path, so a Windows
    // drive colon must still be in it.
    std::string path;
    // Slots run from 0 to 9, so -1 can't be mistaken for a slot that was really passed on.
    int slot = -1;
};
// Shared by every test in the program and not reset between them. A parse that doesn't reach the
// reader leaves the previous call here, so look at it right after a parse that did name a preset.
PresetCall g_lastCall;
// Stands in for the real preset reader, so no test needs a file on disk. It records the call
// before deciding the outcome, so even a failed read leaves its path and slot behind. The slot has
// no influence on the values handed out.
bool FakeReader(const std::string& path, int slot, LightSettings& out, std::string& error) {
    g_lastCall = {path, slot};
    if (path == "missing.ini") {
        // The text carries no option name. The parser is expected to put "--preset: " in front of
        // it, which the table of bad arguments checks with "--preset: cannot read".
        error = "cannot read preset file \"missing.ini\"";
        return false;
    }
    // Each of the eight values differs from its default (3 against 0, 50 against 128, 105 against
    // 255 and so on), so a setting that the parser failed to take over from the preset shows up in
    // a comparison of the whole struct.
    out.values = {3, 1, 1, 50, 105, 170, 1, 4};
    return true;
}

// The std::array parameter lets a test write the settings as a plain braced list in index order. A
// list that is too long doesn't compile, but one that is too short is silently filled up with
// zeros.
LightSettings Values(std::array<std::int64_t, kSettingCount> v) {
    return LightSettings{v};
}

// Neither out nor error is cleared here. Several tests pass the same RenderOptions to one parse
// after another and expect defaults for whatever the later command line leaves out, so they depend
// on ParseRenderOptions starting afresh on each call.
bool Parse(const Args& args, RenderOptions& out, std::string& error) {
    return ParseRenderOptions(args, FakeReader, out, error);
}

// Arguments that must be refused, and the one line that says why.
struct Refusal {
    Args args;
    // Compared for equality with the whole message, so any change of wording, range or punctuation
    // in the parser must be repeated here.
    std::string error;
};

// Runs each refusal on a fresh RenderOptions and an empty error, so no row can pass on the message
// of the row before. The checks are EXPECT and not ASSERT: one wrong row is reported and the rest
// still run. The expected message doubles as the label of a row in the failure output.
void ExpectRefused(const std::vector<Refusal>& refusals) {
    for (const Refusal& r : refusals) {
        RenderOptions o;
        std::string error;
        EXPECT_FALSE(Parse(r.args, o, error)) << r.error;
        EXPECT_EQ(error, r.error);
    }
}

// Pins what a command line with nothing but two paths means. The test of the batch form and the
// option table build on DefaultRenderSettings(), so they follow a changed default without
// complaint; this one does not.
TEST(RenderOptions, DefaultsAreAFirstStartAtFullSize) {
    RenderOptions o;
    std::string error;
    ASSERT_TRUE(Parse({"in.png", "out.png"}, o, error)) << error;
    // Written out as numbers on purpose of the check: comparing with DefaultRenderSettings() would
    // pass whatever that function returned.
    EXPECT_EQ(o.settings, Values({0, 0, 0, 128, 255, 0, 0, 0}));
    EXPECT_EQ(o.output, OutputKind::Viewer);
    EXPECT_EQ(o.inputs, Args{"in.png"});
    EXPECT_EQ(o.outputPath, "out.png");
    EXPECT_FALSE(o.IsBatch());
    EXPECT_FALSE(o.compare);
    EXPECT_EQ(o.reportPath, "");
}

// Each row names one setting and the value it must get. The expected struct is the defaults with
// just that index changed, so an option that also touches a neighbouring setting fails here as
// well.
TEST(RenderOptions, EachOptionSetsItsValue) {
    struct Case {
        Args options;
        int index;
        std::int64_t value;
    };
    // The rows cover both spellings, "--light icy" and "--light=icy", and both ends of the ranges.
    // "007" must be read as decimal 7, and of the opposite pair --filters-off --filters-on the
    // later one decides, which gives 0.
    const Case cases[] = {
        {{"--light", "bright-sun"}, kFilterMode, 0},
        {{"--light", "dawn"}, kFilterMode, 1},
        {{"--light", "cloudy"}, kFilterMode, 2},
        {{"--light=icy"}, kFilterMode, 3},
        {{"--intensity", "0"}, kIntensity, 0},
        {{"--intensity=255"}, kIntensity, 255},
        {{"--blue-filter", "5"}, kBlueFilter, 5},
        {{"--display", "amoled"}, kDisplayMode, 1},
        {{"--display", "mip"}, kDisplayMode, 0},
        {{"--blur", "170"}, kBlur, 170},
        {{"--scale", "0"}, kScale, 0},
        {{"--scale", "007"}, kScale, 7},
        {{"--filters-off"}, kFiltersOff, 1},
        {{"--filters-off", "--filters-on"}, kFiltersOff, 0},
    };
    for (const Case& c : cases) {
        Args args = c.options;
        args.push_back("a.png");
        args.push_back("b.png");
        RenderOptions o;
        std::string error;
        // ASSERT leaves the whole test at the first row that doesn't parse, because the settings
        // of a refused command line have no defined meaning to compare. The rows after it are then
        // not run.
        ASSERT_TRUE(Parse(args, o, error)) << c.options[0] << ": " << error;
        LightSettings expected = DefaultRenderSettings();
        expected[c.index] = c.value;
        EXPECT_EQ(o.settings, expected) << c.options[0];
    }
}

// Covers the default, both spellings and repetition: with "small" followed by "fast" the result is
// kFast, so a repeated option replaces its earlier value and is not an error.
TEST(RenderOptions, PngLevelNamesHowHardOutputsAreCompressed) {
    const std::pair<Args, PngLevel> cases[] = {
        {{}, PngLevel::kDefault},
        {{"--png-level", "fast"}, PngLevel::kFast},
        {{"--png-level=default"}, PngLevel::kDefault},
        {{"--png-level", "small"}, PngLevel::kSmall},
        {{"--png-level", "small", "--png-level", "fast"}, PngLevel::kFast}};
    for (const auto& [options, level] : cases) {
        Args args = options;
        args.push_back("a.png");
        args.push_back("b.png");
        RenderOptions o;
        std::string error;
        ASSERT_TRUE(Parse(args, o, error)) << error;
        EXPECT_EQ(o.pngLevel, level) << (options.empty() ? "none" : options[0]);
    }
}

// Runs four parses on one RenderOptions. The second goes from --clip to --sheet, a pair refused
// within one command line, so it also shows that a choice from an earlier parse doesn't linger.
TEST(RenderOptions, OutputKindsAndPositionals) {
    RenderOptions o;
    std::string error;
    // A lone "-" counts as a path and not as an option. It can be the input and the output at
    // once, which is what a pipe through the tool needs.
    ASSERT_TRUE(Parse({"--clip", "-", "-"}, o, error)) << error;
    EXPECT_EQ(o.output, OutputKind::Clip);
    EXPECT_EQ(o.inputs, Args{"-"});
    EXPECT_EQ(o.outputPath, "-");
    // Options may stand between the two paths; they don't have to come first.
    ASSERT_TRUE(Parse({"a.png", "--sheet", "b.png"}, o, error)) << error;
    EXPECT_EQ(o.output, OutputKind::Sheet);
    // After "--" nothing is read as an option any more. Without it "--odd.png" would be refused as
    // an unknown option, so this is the way to name files that begin with a dash.
    ASSERT_TRUE(Parse({"--", "--odd.png", "-x.png"}, o, error)) << error;
    EXPECT_EQ(o.inputs, Args{"--odd.png"});
    EXPECT_EQ(o.outputPath, "-x.png");
    // A path that starts with "/" is a path on every system, never an option.
    ASSERT_TRUE(Parse({"/shots/a.png", "/out/b.png"}, o, error)) << error;
    EXPECT_EQ(o.inputs, Args{"/shots/a.png"});
    EXPECT_EQ(o.outputPath, "/out/b.png");
}

// With --out-dir each positional is an input, including the last one, which the single form would
// take as the output. The options are scattered between the paths to show that the inputs still
// come out complete and in the order given.
TEST(RenderOptions, BatchFormTakesEveryInput) {
    RenderOptions o;
    std::string error;
    ASSERT_TRUE(Parse({"--out-dir", "out", "a.png", "--compare", "b/c.png", "--jobs=3", "--suffix",
                       "-dawn", "--report", "-", "d.png"},
                      o, error))
        << error;
    EXPECT_TRUE(o.IsBatch());
    EXPECT_EQ(o.outDir, "out");
    EXPECT_EQ(o.inputs, (Args{"a.png", "b/c.png", "d.png"}));
    // Stays empty in a batch, because the output names come from the folder and not from a
    // positional.
    EXPECT_EQ(o.outputPath, "");
    EXPECT_EQ(o.jobs, 3);
    // The value begins with a dash and is still taken as the value: an option that needs one takes
    // the next argument whatever it looks like.
    EXPECT_EQ(o.suffix, "-dawn");
    EXPECT_EQ(o.reportPath, "-");
    EXPECT_TRUE(o.compare);
    EXPECT_EQ(o.settings, DefaultRenderSettings());

    // Parsed into the same object, which still holds 3 jobs and the suffix "-dawn". The two checks
    // below need the parser to put both back to their defaults.
    ASSERT_TRUE(Parse({"--out-dir=o", "only.png"}, o, error)) << error;
    // The 0 is reachable only by leaving --jobs out. Writing --jobs 0 is refused, because the
    // allowed range starts at 1.
    EXPECT_EQ(o.jobs, 0);  // one per core
    EXPECT_EQ(o.suffix, "");
    EXPECT_EQ(o.inputs, Args{"only.png"});
}

TEST(RenderOptions, HelpAndVersionStopTheParse) {
    RenderOptions o;
    std::string error;
    // The second --blur is out of its range of 0..255 and would be refused on its own. The parse
    // succeeds because --help ends it before 999 is looked at, so help can be had from an
    // otherwise wrong command line. No paths are required either.
    ASSERT_TRUE(Parse({"--blur", "3", "--help", "--blur", "999"}, o, error));
    EXPECT_TRUE(o.showHelp);
    ASSERT_TRUE(Parse({"--version"}, o, error));
    EXPECT_TRUE(o.showVersion);
}

TEST(RenderOptions, HelpFitsEightyColumnsAndHasItsSections) {
    const std::string usage = UsageText();
    std::istringstream lines(usage);
    // Any text that isn't empty will do. It keeps a blank first line from being reported as the
    // second of two blank lines.
    std::string previous = "x";
    int examples = 0;
    bool inExamples = false;
    for (std::string line; std::getline(lines, line);) {
        EXPECT_LE(line.size(), 80u) << line;
        EXPECT_FALSE(line.empty() && previous.empty()) << "two blank lines before " << line;
        // rfind with position 0 can match only at the very start, so this is a test for a prefix.
        // The synopsis lines at the top don't count: one begins with "Usage:" and the other is
        // indented further.
        if (inExamples && line.rfind("  glintra-render ", 0) == 0) ++examples;
        if (line == "Examples:") inExamples = true;
        previous = line;
    }
    EXPECT_GE(examples, 5);
    // Phrases that begin with a newline are pinned to the start of a line, so a heading mentioned
    // in the middle of a sentence doesn't satisfy them. These are matched against the text as it
    // is wrapped; a phrase that may break across lines has to go through Unwrapped instead.
    for (const char* text : {"Usage: glintra-render [options] INPUT.png OUTPUT.png\n",
                             "\n       glintra-render [options] --out-dir DIR INPUT.png...\n",
                             "\nSettings (applied in the order given):\n",
                             "\nWhat is written:\n",
                             "\nMany files at once:\n",
                             "\nLimits:\n",
                             "\nEnvironment:\n  GLINTRA_SIMD ",
                             "\nExit status:\n  0 ",
                             "\n  2 ",
                             "\n  3 ",
                             "  -h, --help ",
                             "8192 x 8192",
                             "2048 x 4096",
                             "4092 x 8192",
                             "256 MiB",
                             "1..256",
                             "(default 128)",
                             "row 1 MIP, row 2 AMOLED",
                             "--report FILE",
                             "--suffix TEXT",
                             "--preset Glintra.ini:3",
                             "--compare",
                             "--report faces.json",
                             "--out-dir"})
        EXPECT_NE(usage.find(text), std::string::npos) << text;
}

// The tool's own version is matched in full and has to be changed here with each release. The
// libraries are matched by their major number only, so a minor update of one of them doesn't break
// the test.
TEST(RenderOptions, VersionNamesTheLibrariesAndTheLicence) {
    const std::string version = VersionText();
    for (const char* text : {"glintra-render 1.3.0", "licence: MIT", "libspng 0.", "libdeflate 1.",
                             "zlib 1.", "CLI11 2."})
        EXPECT_NE(version.find(text), std::string::npos) << text << " in " << version;
}

// Checks the gist of a message where ExpectRefused checks all of it. A row passes when the parse
// fails, the message has no line break and each fragment occurs somewhere in it, in any order.
TEST(RenderOptions, BadArgumentsGiveOneLineNamingWhatIsAllowed) {
    struct Case {
        Args args;
        std::vector<std::string> mentions;
    };
    // The "a" and "b" in most rows are a valid pair of paths, so only the option can be at fault.
    // "--blur -1" must be taken as a value and called out of range, not read as an option. A
    // number too long for 64 bits is likewise out of range and not "not a whole number". In
    // "--report= x.png a b" the empty value is refused at once, and x.png must not be used to fill
    // it.
    const Case cases[] = {
        {{"--intensity", "256", "a", "b"}, {"--intensity", "256", "0..255"}},
        {{"--blue-filter", "6", "a", "b"}, {"--blue-filter", "0..5"}},
        {{"--blur", "-1", "a", "b"}, {"--blur", "out of range", "0..255"}},
        {{"--png-level", "best", "a", "b"}, {"--png-level", "'best'", "fast, default, small"}},
        {{"--png-level=", "a", "b"}, {"--png-level", "empty value"}},
        {{"--scale", "abc", "a", "b"}, {"--scale", "'abc'", "not a whole number", "0..255"}},
        {{"--scale", "", "a", "b"}, {"--scale", "0..255"}},
        {{"--scale", "12.5", "a", "b"}, {"--scale", "not a whole number"}},
        {{"--blur", "+5", "a", "b"}, {"--blur", "'+5'", "not a whole number"}},
        {{"--blur", "-", "a", "b"}, {"--blur", "'-'", "not a whole number"}},
        {{"--intensity", "7x", "a", "b"}, {"--intensity", "'7x'", "not a whole number"}},
        {{"--blur=99999999999999999999999", "a", "b"}, {"--blur", "out of range"}},
        {{"--light", "noon", "a", "b"},
         {"--light", "'noon'", "(allowed bright-sun, dawn, cloudy, icy)"}},
        {{"--display", "lcd", "a", "b"}, {"--display", "(allowed mip, amoled)"}},
        {{"a", "b", "--blur"}, {"--blur needs a value", "0..255"}},
        {{"a", "b", "--light"}, {"--light needs a value", "bright-sun"}},
        {{"--frob", "a", "b"}, {"unknown option '--frob'"}},
        {{"--filters-off=1", "a", "b"}, {"--filters-off takes no value"}},
        {{"--clip", "--sheet", "a", "b"}, {"--clip and --sheet"}},
        {{"--labels", "--clip", "a", "b"}, {"--labels works only with --sheet"}},
        {{"a.png"}, {"expected INPUT.png and OUTPUT.png"}},
        {{}, {"expected INPUT.png and OUTPUT.png"}},
        {{"a", "b", "c"}, {"too many arguments"}},
        {{"--preset", "Glintra.ini", "a", "b"}, {"--preset", "FILE:N", "0..9"}},
        {{"--preset", "Glintra.ini:x", "a", "b"}, {"--preset", "FILE:N"}},
        {{"--preset", "Glintra.ini:10", "a", "b"}, {"--preset", "slot 10", "0..9"}},
        {{"--preset", ":3", "a", "b"}, {"--preset", "FILE:N"}},
        {{"--preset", "missing.ini:2", "a", "b"}, {"--preset: cannot read", "missing.ini"}},
        {{"--compare=yes", "a", "b"}, {"--compare takes no value"}},
        {{"--sheet=1", "a", "b"}, {"--sheet takes no value"}},
        {{"a", "b", "--report"}, {"--report needs a value"}},
        // An empty value never takes the next argument for its own.
        {{"--report=", "x.png", "a", "b"}, {"--report: empty value"}},
        {{"--blur=", "7", "a", "b"}, {"--blur: empty value", "0..255"}},
        {{"--report", "-", "a", "-"}, {"--report -", "standard output"}},
        {{"--out-dir", "o", "--jobs", "0", "a"}, {"--jobs", "0 is out of range", "1..256"}},
        {{"--out-dir", "o", "--jobs=257", "a"}, {"--jobs", "257", "1..256"}},
        {{"--out-dir", "o", "--jobs", "two", "a"}, {"--jobs", "'two'", "not a whole number"}},
        {{"--out-dir", "o", "--jobs"}, {"--jobs needs a value", "1..256"}},
        {{"--out-dir", "o", "--suffix", "x/y", "a"}, {"--suffix", "'x/y'", "/ or \\"}},
        {{"--out-dir", "o", "--suffix", "x\\y", "a"}, {"--suffix", "must not contain"}},
        {{"--suffix", "-x", "a", "b"}, {"--suffix works only with --out-dir"}},
        {{"--jobs", "2", "a", "b"}, {"--jobs works only with --out-dir"}},
        {{"--out-dir", "o"}, {"--out-dir", "one or more INPUT.png"}},
        {{"--out-dir", "o", "a", "-"}, {"--out-dir", "standard input"}},
        {{"--out-dir", "-", "a"}, {"--out-dir -: a batch writes files, not standard output"}},
        {{"--out-dir", "", "a"}, {"--out-dir: empty value (allowed a folder)"}},
        {{"--out-dir=", "a", "b"}, {"--out-dir: empty value"}},
        {{"--report=", "a", "b"}, {"--report: empty value"}},
        {{"--light=", "a", "b"}, {"--light: empty value", "bright-sun"}},
        {{"--scale=", "a", "b"}, {"--scale: empty value", "0..255 or 15%..100%"}},
        {{"--blue-filter=", "a", "b"}, {"--blue-filter: empty value (allowed 0..5)"}},
        {{"a", "b", "--intensity"}, {"--intensity needs a value (allowed 0..255 or 0%..100%)"}},
        {{"--help=1"}, {"--help takes no value"}},
        {{"-h=1"}, {"-h takes no value"}},
        {{"-x", "a", "b"}, {"unknown option '-x'"}},
        {{"--vision", "red", "a", "b"},
         {"--vision", "'red'", "(allowed none, protan, deutan, tritan, mono)"}},
        {{"--vision", "Deutan", "a", "b"}, {"--vision", "'Deutan'"}},
        {{"--vision", "", "a", "b"}, {"--vision: empty value", "none, protan"}},
        {{"--vision=", "a", "b"}, {"--vision: empty value"}},
        {{"--severity=", "a", "b"}, {"--severity: empty value", "0..100"}},
        {{"--severity", "101", "a", "b"}, {"--severity", "out of range", "0..100"}},
        {{"--severity", "50.5", "a", "b"}, {"--severity", "not a whole number"}},
        {{"a", "b", "--severity"}, {"--severity needs a value", "0..100"}},
        {{"--vision-sheet", "--clip", "a", "b"}, {"--vision-sheet and --clip"}},
        {{"--sheet", "--vision-sheet", "a", "b"}, {"--vision-sheet and --sheet"}},
        {{"--vision", "deutan", "--vision-sheet", "a", "b"}, {"--vision and --vision-sheet"}},
        {{"--vision-sheet=1", "a", "b"}, {"--vision-sheet takes no value"}},
        {{"--distinct-de", "5", "a", "b"}, {"--distinct-de works only with --report"}},
        {{"--report", "r", "--distinct-de", "-1", "a", "b"},
         {"--distinct-de", "-1 is out of range", "0..200"}},
        {{"--report", "r", "--distinct-de", "201", "a", "b"},
         {"--distinct-de", "out of range", "0..200"}},
        {{"--report", "r", "--distinct-de", "1.2345", "a", "b"},
         {"--distinct-de", "three decimals"}},
        {{"--report", "r", "--confused-de", "1e3", "a", "b"},
         {"--confused-de", "'1e3'", "not a number"}},
        {{"--report", "r", "--min-area", "nan", "a", "b"}, {"--min-area", "'nan'", "not a number"}},
        {{"--report", "r", "--min-area", "inf", "a", "b"}, {"--min-area", "'inf'"}},
        {{"--report", "r", "--min-area", "", "a", "b"}, {"--min-area: empty value", "0..100"}},
        {{"--report", "r", "--min-area", "100.5", "a", "b"}, {"--min-area", "out of range"}},
        {{"--report", "r", "--min-area", ".", "a", "b"}, {"--min-area", "not a number"}},
        {{"a", "b", "--out-dir"}, {"--out-dir needs a value"}},
    };
    for (const Case& c : cases) {
        RenderOptions o;
        std::string error;
        // One row has no arguments at all, where args[0] would be undefined.
        const std::string shown = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_FALSE(Parse(c.args, o, error)) << shown;
        // Looks for a line break anywhere, so a message that merely ends in one fails too. The
        // caller is the one to add it when printing.
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        for (const std::string& m : c.mentions)
            EXPECT_NE(error.find(m), std::string::npos) << "'" << error << "' lacks '" << m << "'";
    }
}

// One object goes through all the parses below, so each expected value that equals a default also
// proves that the value of the parse before it is gone.
TEST(RenderOptions, VisionAndTheReportThresholds) {
    RenderOptions o;
    std::string error;
    ASSERT_TRUE(Parse({"a.png", "b.png"}, o, error)) << error;
    EXPECT_EQ(o.vision, (Vision{VisionKind::None, 100}));
    // Exact comparison of floating point is sound for these numbers, and for the 0.5 and 12.5
    // below, as binary floating point represents them without rounding.
    EXPECT_EQ(o.thresholds.distinctDe, 10);
    EXPECT_EQ(o.thresholds.confusedDe, 5);
    EXPECT_EQ(o.thresholds.minAreaPercent, 0.5);

    const struct {
        Args args;
        Vision vision;
    } visions[] = {
        {{"--vision", "protan"}, {VisionKind::Protan, 100}},
        {{"--vision=deutan", "--severity", "64"}, {VisionKind::Deutan, 64}},
        {{"--severity=0", "--vision", "tritan"}, {VisionKind::Tritan, 0}},
        {{"--vision", "mono", "--vision", "none"}, {VisionKind::None, 100}},
        {{"--severity", "007", "--vision", "mono"}, {VisionKind::Mono, 7}},
    };
    for (const auto& c : visions) {
        Args args = c.args;
        args.insert(args.end(), {"a.png", "b.png"});
        ASSERT_TRUE(Parse(args, o, error)) << c.args[0] << ": " << error;
        EXPECT_EQ(o.vision, c.vision) << c.args[0];
        // A vision changes how the picture is shown but not which kind of picture is written.
        EXPECT_EQ(o.output, OutputKind::Viewer);
    }
    // The vision is no setting of a preset: a preset after it leaves it.
    ASSERT_TRUE(Parse({"--vision", "tritan", "--preset", "G.ini:2", "a.png", "b.png"}, o, error))
        << error;
    EXPECT_EQ(o.vision.kind, VisionKind::Tritan);

    // --severity goes with --vision-sheet although --vision does not: the sheet shows the visions
    // itself, so naming one is refused, while their common strength can still be chosen.
    ASSERT_TRUE(
        Parse({"--vision-sheet", "--severity", "40", "--compare", "a.png", "b.png"}, o, error))
        << error;
    EXPECT_EQ(o.output, OutputKind::VisionSheet);
    EXPECT_EQ(o.vision.severity, 40);
    EXPECT_TRUE(o.compare);

    // 0 and 100 are the ends of their ranges and must be accepted. A minimum area of 100.5 and a
    // distance of -1 are refused elsewhere in these tests.
    ASSERT_TRUE(Parse({"--report", "r.json", "--distinct-de", "12.5", "--confused-de=0",
                       "--min-area", "100", "a.png", "b.png"},
                      o, error))
        << error;
    EXPECT_EQ(o.thresholds.distinctDe, 12.5);
    EXPECT_EQ(o.thresholds.confusedDe, 0);
    EXPECT_EQ(o.thresholds.minAreaPercent, 100);
    const std::string usage = UsageText();
    for (const char* text : {"--vision NAME", "--severity N", "--vision-sheet", "--distinct-de D",
                             "--confused-de D", "--min-area D"})
        EXPECT_NE(usage.find(text), std::string::npos) << text;
}

// Settings are applied from left to right. The preset overwrites all eight, so --blur 9 before it
// is lost and the blur becomes 170, while --light dawn after it turns the preset's first value
// from 3 into 1.
TEST(RenderOptions, PresetReplacesAllValuesAndLaterOptionsOverride) {
    RenderOptions o;
    std::string error;
    ASSERT_TRUE(Parse({"--blur", "9", "--preset", "C:\\faces\\Glintra.ini:7", "--light", "dawn",
                       "a.png", "b.png"},
                      o, error))
        << error;
    EXPECT_EQ(g_lastCall.path, "C:\\faces\\Glintra.ini");  // the drive letter stays in the path
    EXPECT_EQ(g_lastCall.slot, 7);
    EXPECT_EQ(o.settings, Values({1, 1, 1, 50, 105, 170, 1, 4}));  // blur 9 was replaced

    ASSERT_TRUE(Parse({"--preset", "p.ini:9", "a.png", "b.png"}, o, error)) << error;
    EXPECT_EQ(g_lastCall.slot, 9);  // the last slot, Preset9
    // Slot 0 is the lower end of the range and a real slot, not a sign for "none". With no option
    // after the preset the first value is 3 again, so the dawn of the first parse has not
    // survived.
    ASSERT_TRUE(Parse({"--preset=p.ini:0", "a.png", "b.png"}, o, error)) << error;
    EXPECT_EQ(g_lastCall.slot, 0);
    EXPECT_EQ(o.settings, Values({3, 1, 1, 50, 105, 170, 1, 4}));
}

TEST(RenderOptions, AodCheckTakesFramesLimitsAndAnAmoledScreen) {
    struct Case {
        Args args;
        // Times are kept in milliseconds and the lit limit in thousandths of a per cent, both as
        // integers. That is why the options take at most three decimals: 0.5 seconds becomes 500
        // and 12.25 per cent becomes 12250.
        std::int64_t intervalMs, litLimitMilli, timeLimitMs, display;
    };
    // An interval of 0 stands for "names"; it can't clash with a number, as the smallest interval
    // accepted is 0.001 seconds, or 1 ms. The largest time limit gives 1000000 * 1000 = 1000000000
    // ms. The screen is AMOLED (1) unless --display says otherwise, and that holds even when
    // --display comes before --aod-check.
    const Case cases[] = {
        {{"--aod-check", "a.png"}, 60'000, 10'000, 180'000, 1},
        {{"--aod-check", "--interval", "names", "a", "b"}, 0, 10'000, 180'000, 1},
        {{"--aod-check", "--interval=0.5", "--lit-limit", "12.25", "a"}, 500, 12'250, 180'000, 1},
        {{"--aod-check", "--time-limit", "0", "--lit-limit=100", "a"}, 60'000, 100'000, 0, 1},
        {{"--aod-check", "--interval", "86400", "--time-limit", "1000000", "a"},
         86'400'000,
         10'000,
         1'000'000'000,
         1},
        {{"--display", "mip", "--aod-check", "a"}, 60'000, 10'000, 180'000, 0},
        {{"--aod-check", "--preset", "x.ini:2", "a"}, 60'000, 10'000, 180'000, 1},  // its AMOLED
    };
    for (const Case& c : cases) {
        RenderOptions o;
        std::string error;
        ASSERT_TRUE(Parse(c.args, o, error)) << error;
        EXPECT_TRUE(o.aod.enabled);
        EXPECT_EQ(o.aod.intervalMs, c.intervalMs) << c.args[1];
        EXPECT_EQ(o.aod.limits.litLimitMilli, c.litLimitMilli) << c.args[1];
        EXPECT_EQ(o.aod.limits.timeLimitMs, c.timeLimitMs) << c.args[1];
        EXPECT_EQ(std::int64_t(o.settings.Display()), c.display) << c.args[0];
        // With this check each positional is a frame. The last one must not be split off as an
        // output path.
        EXPECT_EQ(o.inputs.back(), c.args.back());
    }
    RenderOptions o;
    std::string error;
    // The report may go to standard output here because the heatmap has a file of its own. Sending
    // both to "-" is refused.
    ASSERT_TRUE(Parse({"--aod-check", "--heatmap", "h.png", "--report", "-", "x", "y"}, o, error));
    EXPECT_EQ(o.aod.heatmapPath, "h.png");
    EXPECT_EQ(o.inputs, (Args{"x", "y"}));
}

// The list of rules keeps the order in which they were written, so the comparison is between
// vectors and not between sets.
TEST(RenderOptions, AodRulesByNameInTheOrderGiven) {
    using R = AodRule;
    struct Case {
        Args args;
        std::vector<AodRule> rules;
        std::int64_t luminanceLimitMilli;
    };
    // Without --rules the lit and time rules are checked and luminance is not. A second --rules
    // replaces the first list and adds nothing to it: lit followed by luminance leaves luminance
    // alone. A luminance limit of 2.5 is stored as 2500, and 0 is a valid limit.
    const Case cases[] = {
        {{"--aod-check", "a"}, {R::Lit, R::Time}, 10'000},
        {{"--aod-check", "--rules", "luminance", "a"}, {R::Luminance}, 10'000},
        {{"--aod-check", "--rules=time,lit,luminance", "--luminance-limit", "2.5", "a"},
         {R::Time, R::Lit, R::Luminance},
         2'500},
        {{"--aod-check", "--rules", "lit", "--rules", "luminance", "a"}, {R::Luminance}, 10'000},
        {{"--aod-check", "--rules", "luminance", "--luminance-limit=0", "a"}, {R::Luminance}, 0},
    };
    for (const Case& c : cases) {
        RenderOptions o;
        std::string error;
        ASSERT_TRUE(Parse(c.args, o, error)) << error;
        EXPECT_EQ(o.aod.rules, c.rules) << c.args[2];
        EXPECT_EQ(o.aod.limits.luminanceLimitMilli, c.luminanceLimitMilli) << c.args[2];
    }
}

// Two kinds of mistake are covered: a malformed list, and a limit that could have no effect. The
// second kind is refused so that nobody takes a limit for checked when its rule is not in the
// list.
TEST(RenderOptions, AodRulesErrors) {
    struct Case {
        Args args;
        std::string error;
    };
    // Names are matched exactly, with case and spaces: "Lit" and " time" are both unknown. An
    // empty name is an error also after a trailing comma. "--luminance-limit 5" alone is refused
    // because the default rules leave luminance out, whereas --lit-limit and --time-limit are
    // refused only once --rules drops their rule.
    const Case cases[] = {
        {{"--aod-check", "--rules", "lit,glow", "a"},
         "--rules: 'glow' is not a rule (allowed lit, time, luminance)"},
        {{"--aod-check", "--rules", "Lit", "a"},
         "--rules: 'Lit' is not a rule (allowed lit, time, luminance)"},
        {{"--aod-check", "--rules", "lit, time", "a"},
         "--rules: ' time' is not a rule (allowed lit, time, luminance)"},
        {{"--aod-check", "--rules=", "a"}, "--rules: empty value (allowed lit, time, luminance)"},
        {{"--aod-check", "--rules", ",", "a"},
         "--rules: ',' has an empty name (allowed lit, time, luminance, split by commas)"},
        {{"--aod-check", "--rules", "lit,", "a"},
         "--rules: 'lit,' has an empty name (allowed lit, time, luminance, split by commas)"},
        {{"--aod-check", "--rules", "lit,time,lit", "a"}, "--rules: 'lit' is named twice"},
        {{"--aod-check", "a", "--rules"}, "--rules needs a value (allowed lit, time, luminance)"},
        {{"--rules", "lit", "a", "b"}, "--rules works only with --aod-check"},
        {{"--luminance-limit", "5", "a", "b"}, "--luminance-limit works only with --aod-check"},
        {{"--aod-check", "--luminance-limit", "5", "a"},
         "--luminance-limit: the luminance rule is not checked (add luminance to --rules)"},
        {{"--aod-check", "--rules", "luminance", "--lit-limit", "5", "a"},
         "--lit-limit: the lit rule is not checked (add lit to --rules)"},
        {{"--aod-check", "--rules", "lit", "--time-limit", "5", "a"},
         "--time-limit: the time rule is not checked (add time to --rules)"},
        {{"--aod-check", "--rules", "luminance", "--luminance-limit", "100.5", "a"},
         "--luminance-limit: 100.5 is out of range (allowed 0..100)"},
        {{"--aod-check", "--rules", "luminance", "--luminance-limit", "ten", "a"},
         "--luminance-limit: 'ten' is not a per cent (allowed 0..100)"},
    };
    for (const Case& c : cases) {
        RenderOptions o;
        std::string error;
        EXPECT_FALSE(Parse(c.args, o, error)) << c.args[1];
        EXPECT_EQ(error, c.error);
    }
}

TEST(RenderOptions, AodCheckErrorsNameTheOptionAndWhatIsAllowed) {
    // The wording separates a number that is too large or small from a text that is no number.
    // 86400.001 is well formed and out of range; 1.0005 has a fourth decimal, which milliseconds
    // can't hold, so it counts as no number. A decimal point needs digits on both sides, so "5."
    // and ".5" are refused too. The last rows cover options that belong to other forms.
    ExpectRefused({
        {{"--aod-check"}, "--aod-check: expected one or more FRAME.png (see --help)"},
        {{"--aod-check", "a", "-"}, "--aod-check: standard input (-) cannot be a frame"},
        {{"--aod-check", "--interval", "0", "a"},
         "--interval: 0 is out of range (allowed 0.001..86400 or names)"},
        {{"--aod-check", "--interval", "86400.001", "a"},
         "--interval: 86400.001 is out of range (allowed 0.001..86400 or names)"},
        {{"--aod-check", "--interval", "1.0005", "a"},
         "--interval: '1.0005' is not a number of seconds or names (allowed 0.001..86400 or "
         "names)"},
        {{"--aod-check", "--interval=", "a"},
         "--interval: empty value (allowed 0.001..86400 or names)"},
        {{"--aod-check", "--interval", "Names", "a"},
         "--interval: 'Names' is not a number of seconds or names (allowed 0.001..86400 or "
         "names)"},
        {{"--aod-check", "--lit-limit", "-1", "a"},
         "--lit-limit: -1 is out of range (allowed 0..100)"},
        {{"--aod-check", "--lit-limit", "100.001", "a"},
         "--lit-limit: 100.001 is out of range (allowed 0..100)"},
        {{"--aod-check", "--lit-limit", "5.", "a"},
         "--lit-limit: '5.' is not a per cent (allowed 0..100)"},
        {{"--aod-check", "--lit-limit", ".5", "a"},
         "--lit-limit: '.5' is not a per cent (allowed 0..100)"},
        {{"--aod-check", "--time-limit", "99999999999999999999", "a"},
         "--time-limit: 99999999999999999999 is out of range (allowed 0..1000000)"},
        {{"--aod-check", "--time-limit", "3 min", "a"},
         "--time-limit: '3 min' is not a number of seconds (allowed 0..1000000)"},
        {{"--aod-check", "a", "--time-limit"}, "--time-limit needs a value (allowed 0..1000000)"},
        {{"--aod-check", "--heatmap=", "a"},
         "--heatmap: empty value (allowed a file name or - for standard output)"},
        {{"--aod-check", "--heatmap", "-", "--report", "-", "a"},
         "--heatmap -: standard output already takes the report"},
        {{"--aod-check=1", "a"}, "--aod-check takes no value"},
        {{"--heatmap", "h.png", "a", "b"}, "--heatmap works only with --aod-check"},
        {{"--interval", "names", "a", "b"}, "--interval works only with --aod-check"},
        {{"--aod-check", "--sheet", "a"}, "--sheet cannot be combined with --aod-check"},
        {{"--aod-check", "--clip", "a"}, "--clip cannot be combined with --aod-check"},
        {{"--aod-check", "--compare", "a"}, "--compare cannot be combined with --aod-check"},
        {{"--aod-check", "--out-dir", "o", "a"}, "--out-dir cannot be combined with --aod-check"},
        {{"--aod-check", "--jobs", "2", "a"}, "--jobs cannot be combined with --aod-check"},
    });
}

// ---- forms, numbers, percentages, typos and the help's texts ---------------

namespace forms {

// The form each test run is in, as the arguments that make it.
struct Form {
    // One bit of the masks in kOptionForms, so that a form can be tested against an option's mask
    // with &.
    RunForm form;
    const char* name;
    // The least that makes a valid command line of this form. A test puts the option under test in
    // front of it, so a refusal can come only from that option or from what its sample brings
    // along.
    Args base;
};
// A form added to the program needs a row here, or the options it takes and refuses go untested.
const Form kForms[] = {
    {kSingleForm, "INPUT OUTPUT", {"a.png", "b.png"}},
    {kBatchForm, "--out-dir", {"--out-dir", "o", "a.png"}},
    {kAodForm, "--aod-check", {"--aod-check", "a.png"}},
};

// A valid use of each option of kOptionForms, with what it needs (--labels
// a sheet, a threshold --report) after it.
const std::map<std::string, Args> kSamples = {
    {"--light", {"--light", "dawn"}},
    {"--intensity", {"--intensity", "5"}},
    {"--blue-filter", {"--blue-filter", "1"}},
    {"--display", {"--display", "mip"}},
    {"--blur", {"--blur", "3"}},
    {"--scale", {"--scale", "5"}},
    {"--filters-off", {"--filters-off"}},
    {"--filters-on", {"--filters-on"}},
    {"--preset", {"--preset", "p.ini:1"}},
    {"--vision", {"--vision", "deutan"}},
    {"--severity", {"--severity", "50"}},
    {"--clip", {"--clip"}},
    {"--sheet", {"--sheet"}},
    {"--vision-sheet", {"--vision-sheet"}},
    {"--compare", {"--compare"}},
    {"--labels", {"--labels", "--sheet"}},
    {"--report", {"--report", "r.json"}},
    {"--png-level", {"--png-level", "fast"}},
    {"--distinct-de", {"--distinct-de", "5", "--report", "r.json"}},
    {"--confused-de", {"--confused-de", "5", "--report", "r.json"}},
    {"--min-area", {"--min-area", "5", "--report", "r.json"}},
    {"--suffix", {"--suffix", "-x"}},
    {"--jobs", {"--jobs", "2"}},
    {"--interval", {"--interval", "5"}},
    {"--rules", {"--rules", "lit,time,luminance"}},
    {"--lit-limit", {"--lit-limit", "5"}},
    {"--luminance-limit", {"--luminance-limit", "5", "--rules", "luminance"}},
    {"--worst-frame", {"--worst-frame", "w.png"}},
    {"--time-limit", {"--time-limit", "5"}},
    {"--heatmap", {"--heatmap", "h.png"}},
    {"--help", {"--help"}},
    {"--version", {"--version"}},
};

}  // namespace forms

// Every option of the table, in every form: taken where the table says so,
// refused with one line naming it everywhere else, never ignored.
TEST(RenderOptions, EachFormTakesTheOptionsOfItsTableAndRefusesTheOthers) {
    // The test compares three things that have to be kept in step by hand: the help text, the
    // table kOptionForms and the behaviour of the parser. A new option has to appear in all of
    // them and needs a sample in kSamples.
    const std::string usage = UsageText();
    // Every option of the help has its line in the table...
    std::istringstream lines(usage);
    for (std::string line; std::getline(lines, line);) {
        // Picks the lines that introduce an option. They are indented by exactly two spaces;
        // continuation lines are indented further and are passed over. Only help has a short form
        // in front of its long name.
        if (line.rfind("  --", 0) != 0 && line.rfind("  -h, --", 0) != 0) continue;
        const std::size_t at = line.find("--");
        // Cuts the name out up to the next space, so "  --jobs N" gives "--jobs" and "  -h,
        // --help" gives "--help". When the name ends the line, find returns npos and substr simply
        // takes the rest.
        const std::string name = line.substr(at, line.find(' ', at) - at);
        const bool listed = std::any_of(std::begin(kOptionForms), std::end(kOptionForms),
                                        [&](const OptionForms& o) { return name == o.name; });
        EXPECT_TRUE(listed) << name << " has no line in kOptionForms";
    }
    // ... and every line of the table is an option of the help, taken by the
    // forms it names and refused by the others.
    for (const OptionForms& option : kOptionForms) {
        const std::string name = option.name;
        // The space after the name matters: without it "--vision" would be found in
        // "--vision-sheet". The second search covers a long name that follows a short one, as in
        // "-h, --help".
        EXPECT_TRUE(usage.find("\n  " + name + " ") != std::string::npos ||
                    usage.find(", " + name + " ") != std::string::npos)
            << name << " is not in --help";
        // The two options that choose a form are taken by their own alone.
        if (name == "--out-dir" || name == "--aod-check") {
            // Tested for the exact mask and not run through the forms below, since adding one of
            // these options to another base would change the form itself.
            EXPECT_EQ(option.forms, unsigned(name == "--out-dir" ? kBatchForm : kAodForm));
            continue;
        }
        const auto sample = forms::kSamples.find(name);
        if (sample == forms::kSamples.end()) {
            // A table line without a sample counts as a failure, so a new option can't slip past
            // this test unnoticed. The loop goes on with the other options.
            ADD_FAILURE() << name << ": add a valid use of it to forms::kSamples";
            continue;
        }
        for (const forms::Form& form : forms::kForms) {
            // The sample goes first and the base last, so the paths stay at the end. For --jobs in
            // the batch form this gives "--jobs 2 --out-dir o a.png".
            Args args = sample->second;
            args.insert(args.end(), form.base.begin(), form.base.end());
            RenderOptions o;
            std::string error;
            const bool taken = (option.forms & form.form) != 0;
            // Checks both directions at once: the parse must succeed where the mask has the bit of
            // the form and fail where it doesn't.
            EXPECT_EQ(Parse(args, o, error), taken)
                << name << " with " << form.name << ": " << error;
            if (!taken) {
                // The message must begin with the option under test. That counts for samples with
                // two options: "--luminance-limit 5 --rules luminance" in the single form has two
                // that don't belong there, and the error has to name the first.
                EXPECT_EQ(error.rfind(name + " ", 0), 0u) << error;
                EXPECT_TRUE(error.find("works only with") != std::string::npos ||
                            error.find("cannot be combined with") != std::string::npos)
                    << error;
            }
        }
    }
    // The options of the always-on check that rendering never took, and those
    // the check ignored before: each in its own words.
    ExpectRefused({
        {{"--aod-check", "--vision", "deutan", "a"},
         "--vision cannot be combined with --aod-check"},
        {{"--aod-check", "--severity", "20", "a"},
         "--severity cannot be combined with --aod-check"},
        {{"--aod-check", "--labels", "a"}, "--labels cannot be combined with --aod-check"},
        {{"--aod-check", "--report", "r", "--min-area", "1", "a"},
         "--min-area cannot be combined with --aod-check"},
        {{"--aod-check", "--scale", "105", "a"}, "--scale cannot be combined with --aod-check"},
        {{"--lit-limit", "5", "--out-dir", "o", "a"}, "--lit-limit works only with --aod-check"},
        {{"--jobs", "2", "a", "b"}, "--jobs works only with --out-dir DIR"},
    });
}

// One reader for every number: leading zeros are the number they write, a
// minus sign is out of range, anything else is no number, in every option.
TEST(RenderOptions, EveryNumberIsReadAlike) {
    using Read = std::int64_t (*)(const RenderOptions&);
    // The strings of zeros are longer than any value needs, so a reader that limits the number of
    // characters instead of the size of the number fails. The last row shows that "-0" is still 0
    // and accepted, although other negative numbers are out of range.
    const struct {
        Args args;
        // A plain function pointer is enough because the lambdas capture nothing. The thresholds
        // are multiplied by 1000 to fit the common integer type; 10, 2.5 and 0.125 are exact in
        // binary, so the cast cuts nothing off.
        Read read;
        std::int64_t value;
    } numbers[] = {
        {{"--report", "r", "--distinct-de", "0000000000010", "a", "b"},
         [](const RenderOptions& o) { return std::int64_t(o.thresholds.distinctDe * 1000); },
         10'000},
        {{"--report", "r", "--confused-de", "00000000000000000000002.5", "a", "b"},
         [](const RenderOptions& o) { return std::int64_t(o.thresholds.confusedDe * 1000); },
         2'500},
        {{"--report", "r", "--min-area=0000000000000.125", "a", "b"},
         [](const RenderOptions& o) { return std::int64_t(o.thresholds.minAreaPercent * 1000); },
         125},
        {{"--aod-check", "--interval", "0000000000060", "a"},
         [](const RenderOptions& o) { return o.aod.intervalMs; },
         60'000},
        {{"--aod-check", "--lit-limit", "00000000000010.5", "a"},
         [](const RenderOptions& o) { return o.aod.limits.litLimitMilli; },
         10'500},
        {{"--aod-check", "--time-limit", "0000000000000180", "a"},
         [](const RenderOptions& o) { return o.aod.limits.timeLimitMs; },
         180'000},
        {{"--aod-check", "--rules", "luminance", "--luminance-limit", "2.5%", "a"},
         [](const RenderOptions& o) { return o.aod.limits.luminanceLimitMilli; },
         2'500},
        {{"--severity", "0000000000000000064", "a", "b"},
         [](const RenderOptions& o) { return std::int64_t(o.vision.severity); },
         64},
        {{"--intensity", "000000000000000000000128", "a", "b"},
         [](const RenderOptions& o) { return o.settings.Intensity(); },
         128},
        {{"--out-dir", "o", "--jobs", "00000000000000002", "a"},
         [](const RenderOptions& o) { return std::int64_t(o.jobs); },
         2},
        {{"--time-limit", "-0", "--aod-check", "a"},
         [](const RenderOptions& o) { return o.aod.limits.timeLimitMs; },
         0},
    };
    for (const auto& c : numbers) {
        RenderOptions o;
        std::string error;
        ASSERT_TRUE(Parse(c.args, o, error)) << c.args[c.args.size() > 3 ? 2 : 0] << ": " << error;
        EXPECT_EQ(c.read(o), c.value) << error;
    }
    // The same texts get the same words from every option.
    const struct {
        // Only the part of the message that all options share. What follows it, the kind of number
        // expected and the allowed range, differs from option to option.
        std::string text, words;
    } texts[] = {
        {"-1", "-1 is out of range"},
        {"1000000000000000000000", "1000000000000000000000 is out of range"},
        {"1e3", "'1e3' is not"},
        {"+5", "'+5' is not"},
        {" 5", "' 5' is not"},
        {"0x10", "'0x10' is not"},
    };
    // "T" marks the place where each text is put in. The list mixes whole numbers, decimals and
    // seconds, as these are where readers could drift apart; six texts in six options make 36
    // refusals.
    const std::vector<Args> options = {
        {"--blur", "T", "a", "b"},
        {"--severity", "T", "a", "b"},
        {"--report", "r", "--distinct-de", "T", "a", "b"},
        {"--aod-check", "--lit-limit", "T", "a"},
        {"--aod-check", "--interval", "T", "a"},
        {"--out-dir", "o", "--jobs", "T", "a"},
    };
    for (const auto& t : texts) {
        // Args is copied on purpose, so the "T" is still there for the next text. Each row must
        // contain a "T": the result of std::find is dereferenced without a check.
        for (Args args : options) {
            *std::find(args.begin(), args.end(), "T") = t.text;
            RenderOptions o;
            std::string error;
            EXPECT_FALSE(Parse(args, o, error)) << t.text;
            EXPECT_NE(error.find(t.words), std::string::npos) << "'" << error << "' for " << t.text;
        }
    }
}

// --scale, --intensity and --blur as a percentage: the least value that is
// at least that share, so the viewer names it by that percentage again.
TEST(RenderOptions, PercentagesGiveTheValuesTheViewerNamesSo) {
    // Blur and intensity take P * 255 / 100 rounded up: 33% is 84.15 and gives 85, 7% is 17.85 and
    // gives 18, and even 0.001% gives 1. The scale starts at 15% for 0 and has three steps to a
    // per cent, so the rows follow 3 * (P - 15) rounded up: 50% gives 3 * 35 = 105 and 50.5% gives
    // 106.5, so 107.
    const struct {
        Args option;
        int index;
        std::int64_t value;
    } cases[] = {
        {{"--scale", "50%"}, kScale, 105},    // Control+Shift+H, "Size reduced to 50%"
        {{"--scale", "75%"}, kScale, 180},    // Control+Shift+G
        {{"--scale=100%"}, kScale, 255},      // Control+Shift+F, full size
        {{"--scale", "15%"}, kScale, 0},      // the smallest shown size
        {{"--scale", "50.5%"}, kScale, 107},  // 151.5 / 300 rounded up to 152
        {{"--scale", "99.9%"}, kScale, 255},  // 254 shows 299/300 only
        {{"--blur", "33%"}, kBlur, 85},       // Control+Shift+V, "Reduced visibility (33%)"
        {{"--blur", "66%"}, kBlur, 169},      // 168.3 rounded up
        {{"--blur", "100%"}, kBlur, 255},
        {{"--blur", "0%"}, kBlur, 0},
        {{"--intensity", "50%"}, kIntensity, 128},
        {{"--intensity", "0.001%"}, kIntensity, 1},
        {{"--intensity", "007%"}, kIntensity, 18},
    };
    // The options in per cent take the sign too, and mean the same number.
    RenderOptions o;
    std::string error;
    ASSERT_TRUE(
        Parse({"--severity", "64%", "--report", "r", "--min-area", "0.5%", "a", "b"}, o, error))
        << error;
    EXPECT_EQ(o.vision.severity, 64);
    EXPECT_EQ(o.thresholds.minAreaPercent, 0.5);
    ASSERT_TRUE(Parse({"--aod-check", "--lit-limit", "12.5%", "a"}, o, error)) << error;
    EXPECT_EQ(o.aod.limits.litLimitMilli, 12'500);
    for (const auto& c : cases) {
        Args args = c.option;
        args.insert(args.end(), {"a.png", "b.png"});
        // Hides the o declared above, so each row starts from a fresh object and not from the one
        // used for the check of the per cent signs.
        RenderOptions o;
        std::string error;
        ASSERT_TRUE(Parse(args, o, error)) << c.option.back() << ": " << error;
        EXPECT_EQ(o.settings[c.index], c.value) << c.option.front() << " " << c.option.back();
    }
    // Every whole percentage comes back as itself: the viewer's panel writes
    // value * 100 / 255 truncated, and a 300-pixel side is shown 3 P wide.
    for (int p = 0; p <= 100; ++p) {
        RenderOptions o;
        std::string error;
        const std::string percent = std::to_string(p) + "%";
        ASSERT_TRUE(Parse({"--blur", percent, "--intensity", percent, "a", "b"}, o, error))
            << error;
        EXPECT_EQ(o.settings.Blur() * 100 / 255, p);
        EXPECT_EQ(o.settings.Intensity(), o.settings.Blur());
        // Below 15% there is no scale to ask for, and the option refuses it.
        if (p < 15) continue;
        ASSERT_TRUE(Parse({"--scale", percent, "a", "b"}, o, error)) << error;
        // With a side of 300 pixels one per cent is exactly 3 pixels, so the expected width is a
        // whole number for each P: at 50% the scale 105 must give 150.
        EXPECT_EQ(ShownSizeFor(o.settings.Scale(), 300, 300).width, 3 * p) << percent;
    }
    // The sign is taken only where a percentage has a meaning, so --blue-filter refuses it.
    // --severity takes it but stays a whole number, so 50.5% is refused there. More than three
    // decimals make a text no percentage at all, while 14.999% is well formed and just below the
    // smallest scale.
    ExpectRefused({
        {{"--scale", "14.999%", "a", "b"},
         "--scale: 14.999% is out of range (allowed 0..255 or 15%..100%)"},
        {{"--scale", "10%", "a", "b"},
         "--scale: 10% is out of range (allowed 0..255 or 15%..100%)"},
        {{"--blur", "100.001%", "a", "b"},
         "--blur: 100.001% is out of range (allowed 0..255 or 0%..100%)"},
        {{"--blur", "-5%", "a", "b"}, "--blur: -5% is out of range (allowed 0..255 or 0%..100%)"},
        {{"--intensity", "%", "a", "b"},
         "--intensity: '%' is not a whole number or a percentage (allowed 0..255 or 0%..100%)"},
        {{"--intensity", "5%%", "a", "b"},
         "--intensity: '5%%' is not a whole number or a percentage (allowed 0..255 or 0%..100%)"},
        {{"--scale", "50 %", "a", "b"},
         "--scale: '50 %' is not a whole number or a percentage (allowed 0..255 or 15%..100%)"},
        {{"--blur", "33.3333%", "a", "b"},
         "--blur: '33.3333%' is not a whole number or a percentage (allowed 0..255 or 0%..100%)"},
        {{"--blue-filter", "50%", "a", "b"},
         "--blue-filter: '50%' is not a whole number (allowed 0..5)"},
        {{"--severity", "50.5%", "a", "b"},
         "--severity: '50.5%' is not a whole number (allowed 0..100)"},
        {{"--aod-check", "--lit-limit", "100.5%", "a"},
         "--lit-limit: 100.5% is out of range (allowed 0..100)"},
    });
}

// A typo of an option within two edits names the option it most likely is.
TEST(RenderOptions, AnUnknownOptionNamesTheNearestKnownOne) {
    // Inserting, dropping or changing a letter counts as one edit, and so does swapping two
    // neighbours. "--lgihtt" is one swap and one extra letter and still gets a suggestion;
    // "--lihgtxx" is a swap and two extra letters, so it gets only the pointer to the help. A
    // value after "=" is left out of the comparison, and a missing dash counts as an edit like any
    // other.
    ExpectRefused({
        {{"--ligth", "dawn", "a", "b"}, "unknown option '--ligth' (did you mean '--light'?)"},
        {{"--ligth=dawn", "a", "b"}, "unknown option '--ligth' (did you mean '--light'?)"},
        {{"a", "b", "--scael", "5"}, "unknown option '--scael' (did you mean '--scale'?)"},
        {{"--sheets", "a", "b"}, "unknown option '--sheets' (did you mean '--sheet'?)"},
        {{"--vison-sheet", "a", "b"},
         "unknown option '--vison-sheet' (did you mean '--vision-sheet'?)"},
        {{"--lables", "--sheet", "a", "b"}, "unknown option '--lables' (did you mean '--labels'?)"},
        {{"--hepl"}, "unknown option '--hepl' (did you mean '--help'?)"},
        {{"--aod-chekc", "a"}, "unknown option '--aod-chekc' (did you mean '--aod-check'?)"},
        {{"--out-dri", "o", "a"}, "unknown option '--out-dri' (did you mean '--out-dir'?)"},
        {{"-light", "dawn", "a", "b"}, "unknown option '-light' (did you mean '--light'?)"},
        // One letter changed, two changed; two dropped, two doubled, two
        // swapped and one doubled.
        {{"--blyr", "5", "a", "b"}, "unknown option '--blyr' (did you mean '--blur'?)"},
        {{"--out-dir", "o", "--jpbz", "2", "a"},
         "unknown option '--jpbz' (did you mean '--jobs'?)"},
        {{"--labl", "--sheet", "a", "b"}, "unknown option '--labl' (did you mean '--labels'?)"},
        {{"--sheetss", "a", "b"}, "unknown option '--sheetss' (did you mean '--sheet'?)"},
        {{"--lgihtt", "dawn", "a", "b"}, "unknown option '--lgihtt' (did you mean '--light'?)"},
        {{"--frob", "a", "b"}, "unknown option '--frob' (see --help)"},
        {{"--lihgtxx", "a", "b"}, "unknown option '--lihgtxx' (see --help)"},  // three edits
        {{"--lightning", "a", "b"}, "unknown option '--lightning' (see --help)"},
        {{"-x", "a", "b"}, "unknown option '-x' (see --help)"},
        {{"--x", "a", "b"}, "unknown option '--x' (see --help)"},
    });
}

namespace {

// The text of one entry of the help (its left column and its lines), with
// the lines joined by spaces; empty when there is none.
std::string HelpEntry(const std::string& help, const std::string& left) {
    // The entry is looked up by its left column exactly as the help prints it, placeholder
    // included, such as "--jobs N". Entries with the same left column are gathered into one text,
    // which is how the several meanings of exit status 0 can all be looked up under "0".
    std::istringstream lines(help);
    std::string entry;
    bool in = false;
    for (std::string line; std::getline(lines, line);) {
        // A new entry has its text in the third column, right after an indent of two; deeper lines
        // continue the entry above. The size is tested first so that line[2] exists.
        const bool starts = line.size() > 2 && line[0] == ' ' && line[2] != ' ';
        // Set again at each entry, so the next one switches the flag off. The left column must be
        // followed by a space or fill the line, as it does when the description starts on the line
        // below; otherwise "--sheet" could match a longer name.
        if (starts) in = line.rfind("  " + left + " ", 0) == 0 || line == "  " + left;
        if (line.empty()) in = false;
        // An empty line has cleared the flag just above and doesn't get here, where
        // find_first_not_of would return npos and make substr throw.
        if (in) entry += line.substr(line.find_first_not_of(' ')) + " ";
    }
    // Runs of spaces shrink to one, so the padding between the two columns doesn't matter to the
    // phrases that are looked for.
    std::string squeezed;
    for (char c : entry)
        if (!(c == ' ' && !squeezed.empty() && squeezed.back() == ' ')) squeezed += c;
    return squeezed;
}

// The help as one line: a phrase is found also where it wraps.
std::string Unwrapped(const std::string& help) {
    std::string out;
    // Turns each line break, together with the indent after it, into one space; the inner loop
    // stops on the last space of the indent and the ++i of the for steps onto the text. A blank
    // line yields two spaces, so a phrase with single spaces can't match across two paragraphs.
    // Spaces inside a line stay as they are.
    for (std::size_t i = 0; i < help.size(); ++i) {
        if (help[i] != '\n') {
            out += help[i];
            continue;
        }
        out += ' ';
        while (i + 1 < help.size() && help[i + 1] == ' ') ++i;
    }
    return out;
}

// The headings of the help's sections, in order.
std::vector<std::string> HelpHeadings(const std::string& help) {
    // A heading is a line without indent that ends in a colon, such as "Limits:". The "Usage:"
    // line has text after its colon and is no heading. The test for an empty line has to come
    // first, as line[0] and back() need a character.
    std::istringstream lines(help);
    std::vector<std::string> headings;
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line[0] != ' ' && line.back() == ':') headings.push_back(line);
    return headings;
}

}  // namespace

// What the help says of each option and form, for both systems: the ranges,
// the rules, the exit status of each form, the limits of every picture.
TEST(RenderOptions, HelpGivesRangesRulesAndExitStatusOfEachForm) {
    // The system is passed in, so both texts are tested on whichever machine the tests run.
    for (const HelpSystem system : {HelpSystem::Posix, HelpSystem::Windows}) {
        const std::string help = UsageText(system);
        const std::string shown = system == HelpSystem::Windows ? "Windows" : "POSIX";
        std::istringstream lines(help);
        for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
        // Each row pairs a left column with a phrase its entry must contain. The ranges and
        // defaults are repeated here by hand, so changing a limit means changing the parser, the
        // help and this table together.
        const struct {
            std::string left, mention;
        } entries[] = {
            {"--intensity N|P%", "0..255 or 0%..100%"},
            {"--blur N|P%", "0..255 or 0%..100%"},
            {"--scale N|P%", "0..255 or 15%..100%"},
            {"--severity N", "0..100 %"},
            {"--interval S|names", "0.001..86400 with at most three decimals (default 60)"},
            {"--lit-limit P", "0..100 with at most three decimals (default 10)"},
            {"--time-limit S", "0..1000000 with at most three decimals (default 180)"},
            {"--distinct-de D", "0..200 with at most three decimals (default 10)"},
            {"--confused-de D", "0..200 with at most three decimals (default 5)"},
            {"--min-area D", "0..100 with at most three decimals (default 0.5)"},
            {"--jobs N", "1..256"},
            {"--heatmap OUT.png", "(- for standard output)"},
            {"--report FILE", "(- for standard output)"},
            {"--labels", "so only with one of them"},
            {"--vision-sheet",
             "1638 x 8192, 1364 x 8192 with --compare; with --labels 1638 x 8173"},
            {"--sheet", "2048 x 4096, 1636 x 4096 with --compare; with --labels 2048 x 4077"},
            {"--compare", "4092 x 8192"},
            {"0", "INPUT OUTPUT: the picture (and the report) written"},
            {"0", "--out-dir: every input rendered"},
            {"0", "--aod-check: both rules hold"},
            {"2", "--aod-check: a frame cannot be read or has another size"},
            {"3", "--aod-check: a limit is broken"},
            {"-h, --help", "show this text"},
        };
        for (const auto& e : entries) {
            // HelpEntry returns an empty string for a left column it can't find, so a renamed or
            // missing entry fails here too, with nothing after the last colon of the message.
            EXPECT_NE(HelpEntry(help, e.left).find(e.mention), std::string::npos)
                << shown << ": '" << e.left << "' lacks '" << e.mention
                << "': " << HelpEntry(help, e.left);
        }
        // These phrases stand in running text and may be broken across lines, so they are looked
        // for in the unwrapped help. The worked percentages must agree with the values the parser
        // gives in the test of percentages.
        for (const char* text :
             {"-- ends the options", "--blur 33% is 85", "--blur 66% is 169", "--scale 50% is 105",
              "--intensity 50% is 128", "all but --scale, --vision and --severity"})
            EXPECT_NE(Unwrapped(help).find(text), std::string::npos) << shown << ": " << text;
        // The help flag in its own group, after the others; no group of CLI11's.
        const std::vector<std::string> headings = HelpHeadings(help);
        EXPECT_EQ(std::count(headings.begin(), headings.end(), "Options:"), 0) << shown;
        const auto other = std::find(headings.begin(), headings.end(), "Other:");
        // An ASSERT, because the position computed next is meaningless if the heading is missing.
        ASSERT_NE(other, headings.end()) << shown;
        const std::size_t at = help.find("\nOther:\n");
        // "\nOther:\n" is 8 characters long, so the help flag must stand on the very first line
        // below its heading and not just somewhere in the group.
        EXPECT_EQ(help.find("  -h, --help ", at), help.find("\nOther:\n") + 8) << shown;
    }
    // Each system's file names, signals and shells.
    const std::string posix = UsageText(HelpSystem::Posix);
    const std::string windows = UsageText(HelpSystem::Windows);
    for (const char* text : {"shots/*.png", "rec/*.png", "DIR/face-dawn.png",
                             "\n  glintra-render --filters-off - - < face.png > same.png\n"})
        EXPECT_NE(posix.find(text), std::string::npos) << text;
    // A shell reports a process ended by a signal as 128 plus the signal's number, so SIGINT,
    // number 2, shows up as 130.
    EXPECT_NE(HelpEntry(posix, "130, 143, 129").find("SIGINT"), std::string::npos);
    EXPECT_EQ(posix.find("PowerShell"), std::string::npos);
    // The pipe example is wrapped in cmd /c because PowerShell doesn't support "<" for input. The
    // backslashes are doubled for C++ only; the help shows single ones.
    for (const char* text :
         {"shots\\*.png", "rec\\*.png", "DIR\\face-dawn.png",
          "\n  cmd /c \"glintra-render --filters-off - - < face.png > same.png\"\n"})
        EXPECT_NE(windows.find(text), std::string::npos) << text;
    EXPECT_NE(HelpEntry(windows, "PowerShell").find("cmd /c"), std::string::npos);
    EXPECT_NE(HelpEntry(windows, "130").find("Ctrl+Break"), std::string::npos);
    // This check and the next make sure that nothing of the POSIX text leaks into the Windows one:
    // neither its exit status for a signal nor a path with forward slashes.
    EXPECT_EQ(windows.find("143"), std::string::npos);
    EXPECT_EQ(windows.find("shots/"), std::string::npos);
}

}  // namespace
}  // namespace glintra::render
