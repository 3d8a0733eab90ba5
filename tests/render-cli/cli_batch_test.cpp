// Runs of the built glintra-render on many files (--out-dir), side by side
// (--compare) and with the report (--report): output names, one bad input
// among good ones, the exit code and the summary, the progress line on a
// terminal, the layout of the side-by-side picture, the report's figures.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "display/frame.h"
#include "tests/support/cli_fixture.h"
#include "tools/glintra-render/picture_figures.h"

namespace glintra::render {
namespace {
using namespace glintra::render::test_support;

using Names = std::vector<std::string>;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

Names FilesIn(const fs::path& folder) {
    Names names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

class RenderBatch : public RenderCli {
  protected:
    // Runs the program with standard error on a pseudo-terminal; returns
    // what the terminal showed.
    Result RunOnTerminal(const std::vector<std::string>& args) {
        int master = -1;
        int slave = -1;
        Result r;
        if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
            ADD_FAILURE() << "openpty failed";
            return r;
        }
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(master);
            const int devnull = ::open("/dev/null", O_WRONLY);
            ::dup2(devnull, STDOUT_FILENO);
            ::dup2(slave, STDERR_FILENO);
            if (::chdir(dir.c_str()) != 0) ::_exit(127);
            std::vector<char*> argv;
            std::string exe = GLINTRA_RENDER_EXE;
            argv.push_back(exe.data());
            std::vector<std::string> copies = args;
            for (std::string& a : copies) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(exe.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(slave);
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n > 0) {
                r.err.append(buffer, std::size_t(n));
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else {
                break;  // EIO once the child has closed its side
            }
        }
        ::close(master);
        int status = 0;
        ::waitpid(child, &status, 0);
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return r;
    }

    Image DecodedAt(const fs::path& path) {
        Image img;
        std::string error;
        EXPECT_TRUE(DecodePng(ReadBytes(path), 100000, 100000, img, error)) << path << error;
        return img;
    }
};

TEST_F(RenderBatch, OneBadInputAmongGoodOnesFailsAloneAndIsCounted) {
    fs::create_directories(dir / "shots" / "fénix");
    WriteBytes(dir / "shots" / "round.png", EncodePng(Screenshot(60, 60)));
    WriteBytes(dir / "shots" / "fénix" / "zifferblatt-ä.png", EncodePng(Screenshot(50, 40)));
    WriteText(dir / "shots" / "notes.png", "not a picture\n");
    const Result r =
        Run("--light icy --jobs 3 --out-dir out face.png shots/notes.png shots/round.png "
            "shots/missing.png 'shots/fénix/zifferblatt-ä.png'");
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, "");
    const auto lines = Lines(r.err);
    ASSERT_EQ(lines.size(), 3u) << r.err;
    // The error lines come in the order the workers finish them.
    const std::string errors = lines[0] + "\n" + lines[1];
    EXPECT_NE(errors.find("glintra-render: shots/notes.png: not a PNG file"), std::string::npos);
    EXPECT_NE(errors.find("glintra-render: shots/missing.png: no such file"), std::string::npos);
    EXPECT_EQ(lines[2], "glintra-render: 3 of 5 files rendered, 2 failed");
    EXPECT_EQ(FilesIn(dir / "out"), (Names{"face.png", "round.png", "zifferblatt-ä.png"}));

    // Each output is what the single form writes.
    for (const auto& [input, output] : {std::pair{"face.png", "face.png"},
                                        {"shots/fénix/zifferblatt-ä.png", "zifferblatt-ä.png"}}) {
        ASSERT_EQ(Run(std::string("--light icy '") + input + "' single.png").code, 0);
        EXPECT_EQ(ReadBytes(dir / "out" / output), ReadBytes(dir / "single.png")) << input;
    }
}

TEST_F(RenderBatch, AllGoodEndsWithTheSummaryAloneAndExit0) {
    const Result r = Run("--out-dir made/deeper face.png");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, "glintra-render: 1 of 1 files rendered, 0 failed\n");
    EXPECT_EQ(FilesIn(dir / "made" / "deeper"), Names{"face.png"});
}

TEST_F(RenderBatch, OutputNamesAndTheirConflicts) {
    fs::create_directories(dir / "a");
    fs::create_directories(dir / "b");
    for (const char* name : {"a/face.png", "b/face.png", "a/dial.PNG", "a/plain"})
        WriteBytes(dir / name, EncodePng(Screenshot(20, 20)));
    struct Case {
        std::string args;
        int code;
        Names written;                      // in out/
        std::vector<std::string> mentions;  // in standard error
    };
    const Case cases[] = {
        {"--suffix=-dawn --out-dir out a/face.png a/dial.PNG a/plain",
         0,
         {"dial-dawn.PNG", "face-dawn.png", "plain-dawn"},
         {"3 of 3 files rendered"}},
        // Two inputs of the same name: the first keeps it, the second is an error.
        {"--out-dir out a/face.png b/face.png",
         2,
         {"face.png"},
         {"b/face.png: its output out/face.png is already a/face.png's",
          "1 of 2 files rendered, 1 failed"}},
        {"--out-dir out a/face.png a/face.png", 2, {"face.png"}, {"1 failed"}},
        // An output that would replace its own input.
        {"--out-dir a a/face.png",
         2,
         {},
         {"a/face.png: its output would replace the input itself"}},
        {"--out-dir out a/", 2, {}, {"a/: names no file"}},
    };
    for (const Case& c : cases) {
        fs::remove_all(dir / "out");
        const Bytes before = ReadBytes(dir / "a" / "face.png");
        const Result r = Run(c.args);
        EXPECT_EQ(r.code, c.code) << c.args << ": " << r.err;
        if (fs::exists(dir / "out")) {
            EXPECT_EQ(FilesIn(dir / "out"), c.written) << c.args;
        } else {
            EXPECT_TRUE(c.written.empty()) << c.args;
        }
        for (const std::string& m : c.mentions)
            EXPECT_NE(r.err.find(m), std::string::npos)
                << c.args << ": '" << r.err << "' lacks " << m;
        EXPECT_EQ(ReadBytes(dir / "a" / "face.png"), before) << c.args;
    }
    WriteText(dir / "taken", "a file, not a folder");
    const Result r = Run("--out-dir taken face.png");
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, "glintra-render: --out-dir: taken is not a folder\n");
}

TEST_F(RenderBatch, ProgressIsShownOnlyOnATerminal) {
    for (int i = 0; i < 4; ++i)
        WriteBytes(dir / ("f" + std::to_string(i) + ".png"), EncodePng(input));
    WriteText(dir / "bad.png", "no");
    const Result shown =
        RunOnTerminal({"--out-dir", "out", "f0.png", "f1.png", "bad.png", "f2.png", "f3.png"});
    EXPECT_EQ(shown.code, 2);
    EXPECT_NE(shown.err.find("\rglintra-render: 5/5 files, "), std::string::npos) << shown.err;
    EXPECT_NE(shown.err.find(" files/s"), std::string::npos);
    // The error and the summary each stand on a line of their own, after
    // the progress line (if one was shown) is cleared.
    const std::string error = "glintra-render: bad.png: not a PNG file\r\n";
    const std::size_t at = shown.err.find(error);
    ASSERT_NE(at, std::string::npos) << shown.err;
    EXPECT_TRUE(at == 0 || shown.err[at - 1] == '\r') << shown.err;
    const std::string last = "\rglintra-render: 4 of 5 files rendered, 1 failed\r\n";
    ASSERT_GE(shown.err.size(), last.size());
    EXPECT_EQ(shown.err.substr(shown.err.size() - last.size()), last);

    const Result piped = Run("--out-dir out2 f0.png f1.png bad.png f2.png f3.png");
    EXPECT_EQ(piped.err,
              "glintra-render: bad.png: not a PNG file\n"
              "glintra-render: 4 of 5 files rendered, 1 failed\n");
}

// One drawing of the progress line: "done/total files, rate files/s", and
// where it starts in what the terminal showed.
struct ProgressDrawing {
    std::size_t at = 0;
    std::size_t length = 0;  // of the line, without its leading '\r'
    int done = 0;
    int total = 0;
    double rate = 0;
};

std::vector<ProgressDrawing> ProgressDrawings(const std::string& shown) {
    const std::string start = "\rglintra-render: ";
    std::vector<ProgressDrawing> found;
    for (std::size_t at = shown.find(start); at != std::string::npos;
         at = shown.find(start, at + 1)) {
        ProgressDrawing d;
        int parsed = 0;
        if (std::sscanf(shown.c_str() + at + start.size(), "%d/%d files, %lf files/s%n", &d.done,
                        &d.total, &d.rate, &parsed) == 3 &&
            parsed > 0) {
            d.at = at;
            d.length = start.size() - 1 + std::size_t(parsed);
            found.push_back(d);
        }
    }
    return found;
}

TEST_F(RenderBatch, TheProgressLineIsRedrawnAfterEachErrorWithItsCountAndRate) {
    // One worker, so that the order is known: an error before anything is
    // done, then one after the first.
    for (int i = 0; i < 3; ++i)
        WriteBytes(dir / ("f" + std::to_string(i) + ".png"), EncodePng(input));
    WriteText(dir / "bad0.png", "no");
    WriteText(dir / "bad1.png", "no");
    const auto start = std::chrono::steady_clock::now();
    const Result shown = RunOnTerminal(
        {"--jobs", "1", "--out-dir", "out", "bad0.png", "bad1.png", "f0.png", "f1.png", "f2.png"});
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(shown.code, 2);

    // Nothing was done before the first error, so no count of 0 comes after it.
    const std::string first =
        "glintra-render: bad0.png: not a PNG file\r\n\rglintra-render: 1/5 files, ";
    EXPECT_EQ(shown.err.substr(0, first.size()), first) << shown.err;
    // The second error clears the line drawn before it (as many blanks as it
    // had characters), stands alone, and the count so far is drawn again.
    const std::vector<ProgressDrawing> drawings = ProgressDrawings(shown.err);
    const std::string error = "glintra-render: bad1.png: not a PNG file\r\n";
    const std::size_t at = shown.err.find(error);
    ASSERT_NE(at, std::string::npos) << shown.err;
    const auto before = std::find_if(drawings.rbegin(), drawings.rend(),
                                     [&](const ProgressDrawing& d) { return d.at < at; });
    ASSERT_NE(before, drawings.rend()) << shown.err;
    EXPECT_EQ(before->done, 1);
    const std::string clear = "\r" + std::string(before->length, ' ') + "\r";
    ASSERT_GE(at, clear.size());
    EXPECT_EQ(shown.err.substr(at - clear.size(), clear.size()), clear) << shown.err;
    EXPECT_EQ(shown.err.substr(at + error.size(), 28), "\rglintra-render: 1/5 files, ")
        << shown.err;

    // Every drawing counts up to the whole, over 5 files, at no slower a rate
    // than the time the whole run took allows.
    ASSERT_FALSE(drawings.empty());
    int last = 0;
    for (const ProgressDrawing& d : drawings) {
        EXPECT_EQ(d.total, 5);
        EXPECT_GE(d.done, std::max(last, 1));
        EXPECT_GE(d.rate, d.done / wall * 0.9) << d.done << " files in " << wall << " s";
        last = d.done;
    }
    EXPECT_EQ(drawings.back().done, 5);
    const std::string summary = "\rglintra-render: 3 of 5 files rendered, 2 failed\r\n";
    ASSERT_GE(shown.err.size(), summary.size());
    EXPECT_EQ(shown.err.substr(shown.err.size() - summary.size()), summary);
}

TEST_F(RenderBatch, OneJobRendersOneFileAtATimeInTheOrderGiven) {
    // A large picture first, small ones after: a second worker beside the
    // first would finish a small one long before the large one is written.
    WriteBytes(dir / "large.png", EncodePng(Screenshot(2400, 2400)));
    std::string args = "--jobs 1 --out-dir out large.png";
    std::vector<std::string> outputs = {"large.png"};
    for (int i = 0; i < 4; ++i) {
        const std::string name = "small" + std::to_string(i) + ".png";
        WriteBytes(dir / name, EncodePng(input));
        args += " " + name;
        outputs.push_back(name);
    }
    ASSERT_EQ(Run(args).code, 0);
    for (std::size_t i = 1; i < outputs.size(); ++i) {
        EXPECT_LE(fs::last_write_time(dir / "out" / outputs[i - 1]),
                  fs::last_write_time(dir / "out" / outputs[i]))
            << outputs[i - 1] << " was written after " << outputs[i];
    }
}

// Each file of a batch is seen through the options' eyes alone, whatever the
// files before it were seen through: on one worker, each tile of a sheet of
// the five visions at 20 % of the same picture twice holds that picture as
// its vision sees it, colour by colour (SeeColour keeps nothing between
// colours), in the second file as in the first.
TEST_F(RenderBatch, EachFileOfABatchSeesThroughItsOwnVisions) {
    WriteBytes(dir / "b.png", EncodePng(input));
    const struct {
        const char* options;
        LightSettings settings;
    } cases[] = {
        {"--vision-sheet --severity 20 --filters-off",
         Settings().FiltersOff().Intensity(128).FullSize()},
        {"--vision-sheet --severity 20 --light dawn",
         Settings().Light(Lighting::Dawn).Intensity(128).FullSize()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        fs::remove_all(dir / "out");
        ASSERT_EQ(Run(std::string(c.options) + " --jobs 1 --out-dir out face.png b.png").code, 0);
        Image shown;
        RenderViewer(input, c.settings, shown);
        for (const char* name : {"face.png", "b.png"}) {
            const Image sheet = DecodedAt(dir / "out" / name);
            ASSERT_EQ(sheet.Width(), kVisionKinds * 120) << name;
            for (int kind = 0; kind < kVisionKinds; ++kind) {
                const Vision v{VisionKind(kind), 20};
                for (int y = 0; y < 90; ++y)
                    for (int x = 0; x < 120; ++x)
                        ASSERT_EQ(WithoutAlpha(sheet.Pixel(kind * 120 + x, y)),
                                  WithoutAlpha(SeeColour(shown.Pixel(x, y), v)))
                            << name << ", " << VisionName(v.kind) << " at " << x << "," << y;
            }
        }
    }
}

// A worker reuses its buffers from file to file: on one worker, pictures
// that grow, shrink and change shape each come out byte for byte as the
// single form writes them alone, in every kind of picture (a buffer that
// kept bytes of the file before, or a sheet or clip not wholly drawn over,
// shows here).
TEST_F(RenderBatch, OnOneWorkerEachFileComesOutAsItDoesAlone) {
    const struct {
        const char* name;
        int width, height;
    } files[] = {{"a.png", 160, 120}, {"b.png", 40, 30},   {"c.png", 33, 97},
                 {"d.png", 161, 121}, {"e.png", 160, 120}, {"f.png", 12, 12}};
    std::string names;
    for (const auto& f : files) {
        Image picture = Screenshot(f.width, f.height);
        // Noise in a corner, so that no two files hold the same bytes.
        for (int i = 0; i < f.width * f.height / 8; ++i)
            picture.SetPixel((i * 7) % f.width, (i * 13) % f.height, Colour(i * 2654435761u));
        WriteBytes(dir / f.name, EncodePng(picture));
        names += std::string(" ") + f.name;
    }
    const char* kinds[] = {
        "",
        "--scale 40",
        "--blur 30 --light icy",
        "--clip --scale 60",
        "--sheet",
        "--sheet --labels --compare",
        "--vision-sheet --severity 70",
        "--compare --clip --scale 0",
        "--filters-off --vision deutan --compare",
    };
    for (const char* kind : kinds) {
        SCOPED_TRACE(kind);
        fs::remove_all(dir / "out");
        ASSERT_EQ(Run(std::string(kind) + " --jobs 1 --out-dir out" + names).code, 0);
        for (const auto& f : files) {
            ASSERT_EQ(Run(std::string(kind) + " " + f.name + " alone.png").code, 0) << f.name;
            EXPECT_EQ(ReadBytes(dir / "out" / f.name), ReadBytes(dir / "alone.png")) << f.name;
        }
    }
}

// The most threads the process running glintra-render with `args` in
// `dir` had at once, sampled from /proc while it ran; -1 when it failed.
int PeakThreads(const fs::path& dir, const std::vector<std::string>& args) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::alarm(60);
        const int devnull = ::open("/dev/null", O_WRONLY);
        ::dup2(devnull, STDOUT_FILENO);
        ::dup2(devnull, STDERR_FILENO);
        if (::chdir(dir.c_str()) != 0) ::_exit(127);
        std::vector<char*> argv = {const_cast<char*>(GLINTRA_RENDER_EXE)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(GLINTRA_RENDER_EXE, argv.data());
        ::_exit(127);
    }
    if (child < 0) return -1;
    const std::string statusFile = "/proc/" + std::to_string(child) + "/status";
    int peak = 0;
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        std::ifstream in(statusFile);
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("Threads:", 0) == 0) peak = std::max(peak, std::stoi(line.substr(8)));
        }
        ::usleep(1000);
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? peak : -1;
}

TEST_F(RenderBatch, JobsIsTheNumberOfFilesRenderedAtOnce) {
    // Eight large pictures, so that every worker is still running when the
    // threads are counted; what the process has beside its workers is the
    // same for every --jobs.
    std::vector<std::string> names;
    const Bytes large = EncodePng(Screenshot(1000, 1000));
    for (int i = 0; i < 8; ++i) {
        names.push_back("large" + std::to_string(i) + ".png");
        WriteBytes(dir / names.back(), large);
    }
    const auto args = [&](int jobs) {
        std::vector<std::string> a = {"--jobs", std::to_string(jobs), "--out-dir",
                                      "out" + std::to_string(jobs)};
        a.insert(a.end(), names.begin(), names.end());
        return a;
    };
    const int one = PeakThreads(dir, args(1));
    const int three = PeakThreads(dir, args(3));
    ASSERT_GT(one, 0);
    EXPECT_EQ(three - one, 2) << one << " threads with --jobs 1, " << three << " with --jobs 3";
}

TEST_F(RenderBatch, AnOutDirThatCannotBeMadeOrComesAfterABadNameIsNotMade) {
    WriteText(dir / "taken", "a file, not a folder");
    struct Case {
        std::string args;
        std::string err;  // the whole of standard error
    };
    const Case cases[] = {
        {"--out-dir taken/sub face.png",
         "glintra-render: --out-dir: taken/sub cannot be made (Not a directory)\n"},
        // The names are checked before the folder is made.
        {"--out-dir made --report face.png face.png",
         "glintra-render: --report face.png: would replace the input face.png (give another "
         "file)\n"},
    };
    for (const Case& c : cases) {
        const Result r = Run(c.args);
        EXPECT_EQ(r.code, 2) << c.args;
        EXPECT_EQ(r.err, c.err) << c.args;
    }
    EXPECT_EQ(Files(), (Names{"face.png", "taken"}));
}

TEST_F(RenderBatch, CompareLaysTheInputBesideThePicture) {
    const LightSettings settings =
        Settings().Light(Lighting::Cloudy).Intensity(128).Scale(150).Amoled();
    const std::string options = "--light cloudy --display amoled --scale 150 ";
    Image viewer;
    RenderViewer(input, settings, viewer);
    Image sheet;
    RenderSheet(input, settings, sheet);
    Image clip;
    RenderClip(input, settings, clip);
    const Colour background = viewer.Pixel(0, 0);  // a reduced picture sits on the background

    struct Case {
        std::string flags;
        const Image& right;
        int rightTop;
    };
    const Case cases[] = {
        {"--compare", viewer, 0},
        {"--compare --sheet", sheet, 0},
        {"--compare --clip", clip, (90 - clip.Height()) / 2},
    };
    const int w = input.Width(), h = input.Height(), left = w + kCompareGap;
    for (const Case& c : cases) {
        ASSERT_EQ(Run(options + c.flags + " face.png cmp.png").code, 0) << c.flags;
        const Image out = Decoded("cmp.png");
        ASSERT_EQ(out.Width(), left + c.right.Width()) << c.flags;
        ASSERT_EQ(out.Height(), std::max(h, c.right.Height())) << c.flags;
        for (int y = 0; y < out.Height(); ++y)
            for (int x = 0; x < out.Width(); ++x) {
                Colour want = background;
                if (x < w && y < h) {
                    want = input.Pixel(x, y);
                } else if (x >= left && y >= c.rightTop && y < c.rightTop + c.right.Height()) {
                    want = c.right.Pixel(x - left, y - c.rightTop);
                }
                ASSERT_EQ(out.Pixel(x, y), want) << c.flags << " at " << x << "," << y;
            }
    }
    // In a batch the same picture is written.
    ASSERT_EQ(Run(options + "--compare face.png cmp.png").code, 0);
    ASSERT_EQ(Run(options + "--compare --out-dir out face.png").code, 0);
    EXPECT_EQ(ReadBytes(dir / "out" / "face.png"), ReadBytes(dir / "cmp.png"));

    // The size limits count the input and the gap.
    WriteBytes(dir / "wide.png", MakePng(4093, 1, 8, 0, {Bytes(4093, 0)}));
    const Result wide = Run("--compare wide.png out.png");
    EXPECT_EQ(wide.code, 2);
    EXPECT_NE(wide.err.find("4092 x 8192) for --compare"), std::string::npos) << wide.err;
}

TEST_F(RenderBatch, ReportHoldsTheFiguresOfEachInput) {
    // Black, white, red, black: half lit, luminance (1 + 0.2126) / 4, three colours.
    Image quad(2, 2, 24);
    quad.SetPixel(1, 0, 0xFFFFFF);
    quad.SetPixel(0, 1, 0x0000FF);
    WriteBytes(dir / "quad.png", EncodePng(quad));
    // Grey 128 (linear 0.215861) and three black: luminance 5.397 %.
    Image grey(4, 1, 24);
    grey.SetPixel(2, 0, ComposeColour(128, 128, 128));
    WriteBytes(dir / "grey.png", EncodePng(grey));
    WriteText(dir / "bad.png", "no");

    // With the filters off the simulated picture is the input itself.
    const Result r = Run("--filters-off --report r.json --out-dir out quad.png bad.png grey.png");
    EXPECT_EQ(r.code, 2);
    const std::string json = [&] {
        const Bytes b = ReadBytes(dir / "r.json");
        return std::string(b.begin(), b.end());
    }();
    const std::string quadFigures =
        "{\"lit_percent\": 50.000, \"mean_luminance_percent\": 30.315, \"colours\": 3}";
    const std::string greyFigures =
        "{\"lit_percent\": 25.000, \"mean_luminance_percent\": 5.397, \"colours\": 2}";
    const std::vector<std::string> inOrder = {
        "{\"input\": \"quad.png\", \"output\": \"out/quad.png\", \"width\": 2, \"height\": 2",
        "\"filters_off\": true",
        "\"input_picture\": " + quadFigures,
        "\"simulated_picture\": " + quadFigures,
        "{\"input\": \"bad.png\", \"output\": \"out/bad.png\",\n     \"error\": \"bad.png: not a "
        "PNG file\"}",
        "{\"input\": \"grey.png\", \"output\": \"out/grey.png\", \"width\": 4, \"height\": 1",
        "\"input_picture\": " + greyFigures,
        "\"simulated_picture\": " + greyFigures,
    };
    std::size_t at = 0;
    for (const std::string& part : inOrder) {
        const std::size_t found = json.find(part, at);
        ASSERT_NE(found, std::string::npos) << "'" << part << "' not found after " << at << " in\n"
                                            << json;
        at = found + part.size();
    }

    // With the filters on, the simulated figures are those of the mapped
    // picture (at full size it is the picture written); to standard output
    // with "-".
    const Result mapped = Run("--display amoled --light dawn --report - quad.png mapped.png");
    ASSERT_EQ(mapped.code, 0) << mapped.err;
    const PictureFigures f = MeasurePicture(Decoded("mapped.png"));
    char expected[160];
    std::snprintf(expected, sizeof expected,
                  "\"simulated_picture\": {\"lit_percent\": %.3f, \"mean_luminance_percent\": "
                  "%.3f, \"colours\": %lld},\n     \"vision\": {",
                  f.litPercent, f.meanLuminancePercent, static_cast<long long>(f.colours));
    EXPECT_NE(mapped.out.find(expected), std::string::npos) << mapped.out << "\nlacks " << expected;
    EXPECT_NE(mapped.out.find("\"input_picture\": " + quadFigures), std::string::npos);

    // A report that cannot be written is an error of its own.
    fs::create_directories(dir / "folder.json");
    const Result unwritable = Run("--report folder.json quad.png q.png");
    EXPECT_EQ(unwritable.code, 2);
    EXPECT_NE(unwritable.err.find("--report folder.json: "), std::string::npos) << unwritable.err;
    // In a batch too, before any input is rendered: no folder is made.
    const Result batch = Run("--report folder.json --out-dir outs/deeper quad.png");
    EXPECT_EQ(batch.code, 2);
    EXPECT_EQ(batch.err, "glintra-render: --report folder.json: is a folder, not a file\n");
    EXPECT_FALSE(fs::exists(dir / "outs"));
    // A report in the folder the batch makes is written there.
    const Result inside = Run("--report outs/r.json --out-dir outs quad.png");
    EXPECT_EQ(inside.code, 0) << inside.err;
    EXPECT_EQ(FilesIn(dir / "outs"), (Names{"quad.png", "r.json"}));
}

}  // namespace
}  // namespace glintra::render
