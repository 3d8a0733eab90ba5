// Runs of the built glintra-render used carelessly: outputs and reports that
// name an input or each other, empty option values, hostile names in
// messages, a process that may not start threads, many workers on large
// files. Data-loss cases compare every file's bytes before and after.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <grp.h>

#include <map>
#include <string>
#include <vector>

#include "tests/support/cli_fixture.h"
#include "tests/support/peak_memory.h"
#include "tools/glintra-render/pixel_budget.h"
#include "tools/glintra-render/render_batch.h"

namespace glintra::render {
namespace {
using namespace glintra::render::test_support;

// Every regular file under `root` with its bytes.
std::map<std::string, Bytes> Snapshot(const fs::path& root) {
    std::map<std::string, Bytes> files;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (e.is_regular_file() && !e.is_symlink())
            files[fs::relative(e.path(), root).string()] = ReadBytes(e.path());
    }
    return files;
}

// The names of the files that differ between two snapshots.
std::vector<std::string> Changed(const std::map<std::string, Bytes>& before,
                                 std::map<std::string, Bytes> after) {
    std::vector<std::string> changed;
    for (const auto& [name, bytes] : before) {
        const auto at = after.find(name);
        if (at == after.end() || at->second != bytes) changed.push_back(name);
        if (at != after.end()) after.erase(at);
    }
    for (const auto& [name, bytes] : after) changed.push_back(name + " (new)");
    return changed;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class RenderSafety : public RenderCli {
  protected:
    // Runs the program directly (no shell), in the test folder; optionally
    // under a limit of processes and threads, as another user when run as
    // root. Returns the exit status and the child's peak memory in KiB.
    struct Child {
        int code = -1;
        long peakKib = 0;
        std::string err;
    };
    enum class Limit { None, OneTask, AddressSpace };
    Child Spawn(const std::vector<std::string>& args, Limit limit = Limit::None) {
        // Another user may not reach the build folder (a checkout under
        // /root): it runs a copy of the program in the test folder.
        std::string exe = GLINTRA_RENDER_EXE;
        if (limit == Limit::OneTask) {
            exe = (dir / "glintra-render").string();
            fs::copy_file(GLINTRA_RENDER_EXE, exe, fs::copy_options::overwrite_existing);
            ::chmod(exe.c_str(), 0755);
        }
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int devnull = ::open("/dev/null", O_WRONLY);
            const int err =
                ::open((dir / "spawn-err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
            ::dup2(devnull, STDOUT_FILENO);
            ::dup2(err, STDERR_FILENO);
            if (::chdir(dir.c_str()) != 0) ::_exit(126);
            // The leak check of a sanitizer build starts a thread at exit,
            // which a limit refuses; the limits are about the program.
            if (limit != Limit::None) ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
            if (limit == Limit::AddressSpace) {
                // Room for the program and a few workers, not for 64 of
                // them with their stacks and heaps.
                const rlimit space{100u << 20, 100u << 20};
                if (::setrlimit(RLIMIT_AS, &space) != 0) ::_exit(124);
            }
            if (limit == Limit::OneTask) {
                // As root the limit would not hold: become a user of our own
                // with no other process, which the limit then allows one
                // task (this one), so no thread can be started.
                if (::geteuid() == 0) {
                    const uid_t uid = 60000 + uid_t(::getpid() % 5000);
                    if (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0)
                        ::_exit(125);
                }
                const rlimit one{1, 1};
                if (::setrlimit(RLIMIT_NPROC, &one) != 0) ::_exit(124);
            }
            std::vector<char*> argv;
            argv.push_back(exe.data());
            std::vector<std::string> copies = args;
            for (std::string& a : copies) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(exe.c_str(), argv.data());
            ::_exit(127);
        }
        Child child;
        const ::glintra::test_support::ChildPeak end = ::glintra::test_support::WaitWithPeak(pid);
        if (end.kib >= 0) {
            child.code =
                WIFEXITED(end.status) ? WEXITSTATUS(end.status) : 128 + WTERMSIG(end.status);
            child.peakKib = end.kib;
        }
        const Bytes err = ReadBytes(dir / "spawn-err.txt");
        child.err.assign(err.begin(), err.end());
        fs::remove(dir / "spawn-err.txt");
        if (exe != GLINTRA_RENDER_EXE) fs::remove(exe);
        return child;
    }
};

TEST_F(RenderSafety, OutputsAndReportsThatNameAnInputOrEachOtherWriteNothing) {
    fs::create_directories(dir / "x" / "in");
    fs::create_directories(dir / "x" / "out");
    WriteBytes(dir / "x" / "in" / "face.png", EncodePng(Screenshot(40, 30)));
    WriteBytes(dir / "x" / "out" / "face.png", EncodePng(Screenshot(30, 40)));
    WriteBytes(dir / "x" / "out" / "face-s.png", EncodePng(Screenshot(20, 20)));
    WriteBytes(dir / "in2.png", EncodePng(Screenshot(16, 16)));
    fs::create_symlink("face.png", dir / "link.png");
    fs::create_hard_link(dir / "face.png", dir / "hard.png");
    // The preset file is read, so it is an input too: under its name, a
    // link and a hard link.
    WriteText(dir / "Glintra.ini", "[Light]\r\nPreset3 = 3,0,0,255,180,0,0,4\r\n");
    fs::create_symlink("Glintra.ini", dir / "ini-link");
    fs::create_hard_link(dir / "Glintra.ini", dir / "ini-hard");
    struct Case {
        std::string args;
        std::vector<std::string> made;  // files that may appear
        std::string mention;
    };
    const Case cases[] = {
        // A batch output that is another input, with and without --suffix.
        {"--out-dir x/out x/in/face.png x/out/face.png", {}, "is the input x/out/face.png"},
        {"--suffix -s --out-dir x/out x/in/face.png x/out/face-s.png",
         {"x/out/face-s-s.png"},
         "its output x/out/face-s.png is the input x/out/face-s.png"},
        {"--out-dir x/out x/in/../out/face.png", {}, "would replace the input itself"},
        // The single form's output is its input, by name, link or hard link.
        {"face.png face.png", {}, "would replace the input itself"},
        {"face.png ./link.png", {}, "would replace the input itself"},
        {"face.png hard.png", {}, "would replace the input itself"},
        {"- face.png < face.png", {}, "would replace the input itself"},
        // A report that names an input or an output: the run writes nothing.
        {"--report in2.png in2.png out.png", {}, "--report in2.png: would replace the input"},
        {"--report out.png face.png out.png", {}, "would replace the output of face.png"},
        {"--report x/in/face.png --out-dir made x/in/face.png", {}, "would replace the input"},
        {"--report made/face.png --out-dir made x/in/face.png", {}, "the output of x/in/face.png"},
        // The preset file in every form of the run.
        {"--preset Glintra.ini:3 --report Glintra.ini face.png out.png",
         {},
         "--report Glintra.ini: would replace the preset file Glintra.ini (give another file)"},
        {"--preset Glintra.ini:3 face.png Glintra.ini",
         {},
         "face.png: its output Glintra.ini is the preset file Glintra.ini (give another "
         "OUTPUT.png)"},
        {"--preset ini-link:3 face.png ./Glintra.ini", {}, "is the preset file ini-link"},
        {"--preset Glintra.ini:3 face.png ini-hard", {}, "is the preset file Glintra.ini"},
        {"--preset Glintra.ini:3 --report ini-link --out-dir made face.png",
         {},
         "--report ini-link: would replace the preset file Glintra.ini"},
        {"--aod-check --preset Glintra.ini:3 --heatmap Glintra.ini face.png in2.png",
         {},
         "--heatmap Glintra.ini: is the preset file; nothing was written"},
        {"--aod-check --preset ./Glintra.ini:3 --report ini-hard face.png",
         {},
         "--report ini-hard: is the preset file; nothing was written"},
        // An empty value is empty: it never takes the next argument.
        {"--report= face.png in2.png", {}, "--report: empty value"},
        {"--preset= face.png in2.png", {}, "--preset: empty value"},
    };
    for (const Case& c : cases) {
        const auto before = Snapshot(dir);
        const Result r = Run(c.args);
        EXPECT_EQ(r.code, 2) << c.args;
        EXPECT_NE(r.err.find(c.mention), std::string::npos) << c.args << ": " << r.err;
        auto after = Snapshot(dir);
        for (const std::string& made : c.made) after.erase(made);
        EXPECT_EQ(Changed(before, after), std::vector<std::string>{}) << c.args << ": " << r.err;
        for (const std::string& made : c.made) fs::remove(dir / made);
        EXPECT_FALSE(fs::exists(dir / "made")) << c.args;
    }
    // An empty --suffix is no suffix.
    const Result r = Run("--suffix= --out-dir made x/in/face.png");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(fs::exists(dir / "made" / "face.png"));
    // Standard input is known by what it is, not by the name "-": a file of
    // that name may be written from it.
    const Result dash = Run("- ./- < face.png");
    EXPECT_EQ(dash.code, 0) << dash.err;
    EXPECT_TRUE(fs::is_regular_file(dir / "-"));
}

TEST_F(RenderSafety, AFailedRunReplacesNoOutputAndSaysOneThing) {
    // Old outputs that a failed run must leave byte for byte.
    WriteBytes(dir / "a.png", EncodePng(Screenshot(10, 10)));
    WriteText(dir / "heat.png", "old heat map");
    WriteText(dir / "out.png", "old picture");
    WriteText(dir / "r.json", "old report");
    WriteText(dir / "text.png", "not a picture");
    fs::create_directory(dir / "folder.json");
    // Every write to this device fails for lack of space (a device of the
    // test's own; making it needs root).
    const bool full = ::mknod((dir / "full").c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0;
    const std::string missing = "cannot be written (No such file or directory)";
    const std::string noSpace = "cannot be written (No space left on device)";
    struct Case {
        std::string args;
        std::string standardOutput;          // where standard output goes
        std::string err;                     // all of standard error
        std::vector<std::string> made = {};  // files that may appear
        bool needsDevice = false;
    };
    const Case cases[] = {
        // The always-on check: no heat map without its report, no verdict.
        {"--aod-check --heatmap heat.png --report nodir/r.json a.png", "stdout.txt",
         "--report nodir/r.json: " + missing},
        {"--aod-check --heatmap heat.png --report folder.json a.png", "stdout.txt",
         "--report folder.json: is a folder, not a file"},
        {"--aod-check --heatmap nodir/h.png a.png", "stdout.txt",
         "--heatmap nodir/h.png: " + missing},
        {"--aod-check --heatmap heat.png --report full a.png",
         "stdout.txt",
         "--report full: " + noSpace,
         {},
         true},
        {"--aod-check --heatmap heat.png --report - a.png",
         "full",
         "--report output: cannot write to standard output (No space left on device)",
         {},
         true},
        {"--aod-check --heatmap - --report - a.png", "stdout.txt",
         "--heatmap -: standard output already takes the report"},
        // A single picture: no picture without its report.
        {"--vision deutan --report nodir/r.json face.png out.png", "stdout.txt",
         "--report nodir/r.json: " + missing},
        {"--report full face.png out.png", "stdout.txt", "--report full: " + noSpace, {}, true},
        {"--report - face.png out.png",
         "full",
         "--report output: cannot write to standard output (No space left on device)",
         {},
         true},
        {"--report - face.png -", "stdout.txt",
         "--report -: standard output already takes the picture"},
        // No report without its picture.
        {"--report r.json text.png out.png", "stdout.txt", "text.png: not a PNG file"},
        // A batch is a run per input, each picture in place as it is done;
        // its last line says that the report is missing.
        {"--report full --out-dir outs face.png",
         "stdout.txt",
         "--report full: " + noSpace +
             "\nglintra-render: 1 of 1 files rendered, 0 failed; the report was not written",
         {"outs/face.png"},
         true},
    };
    for (const Case& c : cases) {
        if (c.needsDevice && !full) continue;
        const auto before = Snapshot(dir);
        const Result r = Run(c.args, c.standardOutput);
        EXPECT_EQ(r.code, 2) << c.args;
        EXPECT_EQ(r.err, "glintra-render: " + c.err + "\n") << c.args;
        auto after = Snapshot(dir);
        for (const std::string& made : c.made) {
            EXPECT_EQ(after.erase(made), 1u) << c.args << ": " << made << " not made";
        }
        EXPECT_EQ(Changed(before, after), std::vector<std::string>{}) << c.args;
        for (const std::string& name : Files())
            EXPECT_EQ(name.rfind(".glintra-", 0), std::string::npos) << name;
        fs::remove_all(dir / "outs");
    }
    if (!full) GTEST_SKIP() << "the cases of a full device need root to make it";
}

TEST_F(RenderSafety, EveryParseErrorIsOurOneLine) {
    const char* cases[] = {"--help=1",   "-h=1",     "-hx face.png o.png",
                           "--version=", "--light=", "--jobs= --out-dir o face.png",
                           "--out-dir=", "-q a b",   "--clip=no face.png o.png"};
    for (const char* args : cases) {
        const Result r = Run(args);
        EXPECT_EQ(r.code, 2) << args;
        EXPECT_EQ(r.out, "") << args;
        ASSERT_EQ(Lines(r.err).size(), 1u) << args << ": " << r.err;
        EXPECT_EQ(r.err.rfind("glintra-render: ", 0), 0u) << args << ": " << r.err;
        EXPECT_EQ(r.err.find("caught"), std::string::npos) << r.err;
    }
}

TEST_F(RenderSafety, NamesAreEscapedSoThatEachErrorIsOneLine) {
    struct Case {
        std::vector<std::string> args;
        std::string line;  // the whole of standard error
    };
    const std::string forged = "x\nglintra-render: 2 of 2 files rendered, 0 failed\n.png";
    const Case cases[] = {
        {{"a\nb\x1b[2J.png", "out.png"}, "glintra-render: a\\nb\\x1b[2J.png: no such file\n"},
        {{"\xff\xc3(\xc2\x85.png", "out.png"},
         "glintra-render: \\xff\\xc3(\\u0085.png: no such file\n"},
        {{"", "out.png"}, "glintra-render: an empty file name: no such file\n"},
        {{"--out-dir", "made", forged},
         "glintra-render: x\\nglintra-render: 2 of 2 files rendered, 0 failed\\n.png: no such "
         "file\nglintra-render: 0 of 1 files rendered, 1 failed\n"},
        {{"--light", "\x1b]0;t\x07", "face.png", "o.png"},
         "glintra-render: --light: '\\x1b]0;t\\x07' is not a light (allowed bright-sun, dawn, "
         "cloudy, icy)\n"},
        {{"--out-dir", "dangling", "face.png"},
         "glintra-render: --out-dir: dangling is a link to nothing (nowhere does not exist)\n"},
    };
    fs::create_symlink("nowhere", dir / "dangling");
    for (const Case& c : cases) {
        const Child r = Spawn(c.args);
        EXPECT_EQ(r.code, 2) << c.line;
        EXPECT_EQ(r.err, c.line);
    }
}

// A name reads the same in the single form, a batch and the always-on
// check: escaped by one escaper, in the same words, wherever it appears in a
// message (an input that cannot be read, the first frame of another size,
// the verdict's worst frame, an output that cannot be written).
TEST_F(RenderSafety, NamesAreShownAlikeInEveryForm) {
    const struct {
        std::string name, shown;
    } names[] = {
        {"", "an empty file name"},
        {"bad\xff.png", "bad\\xff.png"},
        {"a\xc2\x9b[31m.png", "a\\u009b[31m.png"},  // a C1 control (CSI)
        {"n\nl\x1b[2J.png", "n\\nl\\x1b[2J.png"},
        {"p\xe2\x80\xa8q\xe2\x80\xa9.png", "p\\u2028q\\u2029.png"},  // line, paragraph
        {"\xc1\x80\x80\x80.png", "\\xc1\\x80\\x80\\x80.png"},        // not UTF-8
    };
    for (const auto& n : names) {
        const std::string missing = "glintra-render: " + n.shown + ": no such file\n";
        EXPECT_EQ(Spawn({n.name, "out.png"}).err, missing) << n.shown;
        EXPECT_EQ(Spawn({"--out-dir", "made", n.name}).err,
                  missing + "glintra-render: 0 of 1 files rendered, 1 failed\n")
            << n.shown;
        EXPECT_EQ(Spawn({"--aod-check", n.name}).err, missing) << n.shown;
        if (n.name.empty()) continue;

        WriteBytes(dir / n.name, EncodePng(Screenshot(4, 3)));
        // The verdict names no file; whatever the name, it stays one line.
        const std::string verdict = Spawn({"--aod-check", n.name}).err;
        EXPECT_EQ(verdict.rfind("glintra-render: always-on check: lit ", 0), 0u) << verdict;
        EXPECT_EQ(std::count(verdict.begin(), verdict.end(), '\n'), 1) << verdict;
        const std::string other =
            "glintra-render: face.png: the frame is 120 x 90 pixels, the first (" + n.shown +
            ") 4 x 3; every frame must have the same size\n";
        EXPECT_EQ(Spawn({"--aod-check", n.name, "face.png"}).err, other) << n.shown;
        fs::create_directory(dir / "out");
        EXPECT_NE(Spawn({"--aod-check", "--heatmap", "out/" + n.name + "/h.png", "face.png"})
                      .err.find("--heatmap out/" + n.shown + "/h.png: cannot be written"),
                  std::string::npos)
            << n.shown;
        EXPECT_NE(Spawn({"face.png", "out/" + n.name + "/o.png"})
                      .err.find("glintra-render: out/" + n.shown + "/o.png: cannot be written"),
                  std::string::npos)
            << n.shown;
        fs::remove(dir / n.name);
    }
}

TEST_F(RenderSafety, CompareClipIsAsHighAsTheTallerPart) {
    const Image low = Screenshot(60, 4);
    WriteBytes(dir / "low.png", EncodePng(low));
    const LightSettings settings = Settings().Intensity(128);
    Image clip;
    RenderClip(low, settings, clip);
    ASSERT_GT(clip.Height(), low.Height());  // a clip is at least 10 pixels high
    ASSERT_EQ(Run("--compare --clip --scale 0 low.png cmp.png").code, 0);
    const Image out = Decoded("cmp.png");
    const int left = low.Width() + kCompareGap;
    ASSERT_EQ(out.Width(), left + clip.Width());
    ASSERT_EQ(out.Height(), clip.Height());
    for (int y = 0; y < clip.Height(); ++y)
        for (int x = 0; x < clip.Width(); ++x)
            ASSERT_EQ(out.Pixel(left + x, y), clip.Pixel(x, y)) << x << "," << y;
    for (int y = 0; y < low.Height(); ++y)
        for (int x = 0; x < low.Width(); ++x) ASSERT_EQ(out.Pixel(x, y), low.Pixel(x, y));
}

TEST_F(RenderSafety, ABatchUnderAThreadOrMemoryLimitRendersEveryFile) {
    // The other user must reach the files: the folder open to all, an
    // output folder it may write into.
    ::chmod(dir.c_str(), 0777);
    std::vector<std::string> names;
    for (int i = 0; i < 20; ++i) {
        names.push_back("f" + std::to_string(i) + ".png");
        WriteBytes(dir / names.back(), EncodePng(Screenshot(30 + i, 20)));
        ::chmod((dir / names.back()).c_str(), 0644);
    }
    struct Case {
        const char* what;
        Limit limit;
        std::vector<std::string> options;
    };
    // The small PNG level's compressor takes 9 MB a worker: a file whose
    // picture finds no room for it is tried again alone.
    const Case cases[] = {{"no thread can be started", Limit::OneTask, {}},
                          {"an address-space limit", Limit::AddressSpace, {}},
                          {"an address-space limit, --png-level small",
                           Limit::AddressSpace,
                           {"--png-level", "small"}}};
    for (const Case& c : cases) {
#if defined(__SANITIZE_ADDRESS__)
        // The sanitizer's shadow memory does not fit any address-space limit.
        if (c.limit == Limit::AddressSpace) continue;
#endif
        fs::remove_all(dir / "out");
        fs::create_directory(dir / "out");
        ::chmod((dir / "out").c_str(), 0777);
        std::vector<std::string> args = {"--jobs", "64", "--out-dir", "out"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.insert(args.end(), names.begin(), names.end());
        const Child child = Spawn(args, c.limit);
        EXPECT_EQ(child.code, 0) << c.what << ": " << child.err;
        EXPECT_EQ(child.err, "glintra-render: 20 of 20 files rendered, 0 failed\n") << c.what;
        std::vector<std::string> written;
        for (const auto& e : fs::directory_iterator(dir / "out"))
            written.push_back(e.path().filename());
        std::sort(written.begin(), written.end());
        std::vector<std::string> expected = names;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(written, expected) << c.what;
    }
}

#if !defined(__SANITIZE_ADDRESS__)  // its shadow memory fits no address-space limit
TEST_F(RenderSafety, AFileThatRunsOutOfMemoryFailsAloneAndTheRestAreRendered) {
    // A small file of a 6000 x 6000 black picture, more than the limit
    // holds: with one worker it stops there, and the files after it are
    // rendered once it has been tried again alone.
    const std::uint32_t side = 6000;
    WriteBytes(dir / "huge.png",
               PngFile(Header(side, side, 8, 2), Deflated(Bytes(side * (1 + 3 * side), 0), 9)));
    for (const char* name : {"a.png", "b.png"})
        WriteBytes(dir / name, EncodePng(Screenshot(30, 20)));
    const Child child = Spawn({"--jobs", "1", "--out-dir", "out", "huge.png", "a.png", "b.png"},
                              Limit::AddressSpace);
    EXPECT_EQ(child.code, 2);
    EXPECT_EQ(child.err,
              "glintra-render: huge.png: out of memory\n"
              "glintra-render: 2 of 3 files rendered, 1 failed\n");
    std::vector<std::string> written;
    for (const auto& e : fs::directory_iterator(dir / "out"))
        written.push_back(e.path().filename());
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, (std::vector<std::string>{"a.png", "b.png"}));
}
#endif

// A 1 x 1 picture whose image data chunk (all zeros, so not valid image
// data) is `size` bytes long.
void WriteLargePng(const fs::path& path, std::uint32_t size) {
    {
        std::ofstream out(path, std::ios::binary);
        Bytes head = kSignature;
        const Bytes ihdr = Chunk("IHDR", Header(1, 1, 8, 2));
        head.insert(head.end(), ihdr.begin(), ihdr.end());
        PutBig(head, size);
        head.insert(head.end(), {'I', 'D', 'A', 'T'});
        out.write(reinterpret_cast<const char*>(head.data()), std::streamsize(head.size()));
        const std::string zeros(1 << 20, '\0');
        for (std::uint32_t i = 0; i < size >> 20; ++i) out << zeros;
        out << std::string(4, '\0');  // CRC
    }
}

TEST_F(RenderSafety, ManyWorkersOnLargeFilesStayWithinTheBudget) {
    SKIP_WHERE_PEAK_MEMORY_IS_NOT_THE_PROGRAMS();
    // Image data of 96 MiB: every worker of the old way held all of it at
    // once while it waited.
    WriteLargePng(dir / "large.png", 96u << 20);
    std::vector<std::string> args = {"--jobs", "16", "--out-dir", "out"};
    for (int i = 0; i < 16; ++i) {
        const std::string name = "l" + std::to_string(i) + ".png";
        fs::create_hard_link(dir / "large.png", dir / name);
        args.push_back(name);
    }
    const Child child = Spawn(args);
    EXPECT_EQ(child.code, 2);  // the image data is not valid
    // 16 x 96 MiB before; now a file that large runs with at most one other.
    EXPECT_LT(child.peakKib, 512L << 10) << "peak " << (child.peakKib >> 10) << " MiB";
}

// A worker keeps buffers from file to file, but only those that add nothing
// to the peak of a picture: one worker on several large files peaks as a run
// of one of them does, whatever the kind of picture.
TEST_F(RenderSafety, AWorkerOnManyLargeFilesPeaksAsARunOfOneDoes) {
    SKIP_WHERE_PEAK_MEMORY_IS_NOT_THE_PROGRAMS();
    WriteBytes(dir / "big.png", EncodePng(Screenshot(2048, 2048)));
    std::vector<std::string> names;
    for (int i = 0; i < 3; ++i) {
        names.push_back("big" + std::to_string(i) + ".png");
        fs::create_hard_link(dir / "big.png", dir / names.back());
    }
    const std::vector<std::vector<std::string>> kinds = {{}, {"--compare", "--blur", "40"}};
    for (const auto& kind : kinds) {
        std::vector<std::string> single = kind, batch = kind;
        single.insert(single.end(), {"big.png", "one.png"});
        batch.insert(batch.end(), {"--jobs", "1", "--out-dir", "out"});
        batch.insert(batch.end(), names.begin(), names.end());
        const Child one = Spawn(single);
        const Child many = Spawn(batch);
        ASSERT_EQ(one.code, 0) << one.err;
        ASSERT_EQ(many.code, 0) << many.err;
        // A frame of 2048 x 2048 is 12 MiB; the bound is a fraction of one.
        EXPECT_LT(many.peakKib, one.peakKib + (4L << 10))
            << "one file " << (one.peakKib >> 10) << " MiB, three " << (many.peakKib >> 10)
            << " MiB" << (kind.empty() ? "" : ", " + kind.front());
        fs::remove_all(dir / "out");
    }
}

TEST_F(RenderSafety, NoWorkerHoldsMemoryOutsideItsShareOfTheBudget) {
    // Each input takes more than half of the budget, so one runs at a time;
    // the budget counts the memory each worker holds, from the first byte
    // of its input read to its last buffer freed. Run in this process, so
    // the count is the program's own, whatever the build.
    WriteLargePng(dir / "large.png", 144u << 20);
    std::vector<std::string> args = {"--jobs", "4", "--out-dir", (dir / "out").string()};
    for (int i = 0; i < 4; ++i) {
        const fs::path name = dir / ("l" + std::to_string(i) + ".png");
        fs::create_hard_link(dir / "large.png", name);
        args.push_back(name.string());
    }
    RenderOptions options;
    std::string error;
    ASSERT_TRUE(ParseRenderOptions(args, nullptr, options, error)) << error;
    EXPECT_EQ(RunBatch(options), 2);  // the image data is not valid
    const PixelBudget::Peaks peaks = BatchPixelBudget().PeaksSoFar();
    EXPECT_GT(peaks.held, BatchPixelBudget().Limit() / 2);  // the inputs were read
    EXPECT_LE(peaks.held, BatchPixelBudget().Limit());
    EXPECT_EQ(peaks.heldBeyondShares, 0) << "memory outlived the share of the budget it stood for";
}

}  // namespace
}  // namespace glintra::render
