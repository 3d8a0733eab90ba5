// Runs of the built glintra-render as a process among others: stopped by a
// real signal in the middle of a batch, started with standard descriptors
// closed, and writing to a FIFO that nobody reads or to a closed standard
// output.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/cli_fixture.h"

namespace glintra::render {
namespace {
using namespace glintra::render::test_support;

int TemporaryFilesIn(const fs::path& folder) {
    int n = 0;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) {
        const std::string name = e.path().filename();
        n += name.rfind(".glintra-", 0) == 0 && name.size() > 4 &&
             name.substr(name.size() - 4) == ".tmp";
    }
    return n;
}

class RenderProcess : public RenderCli {
  protected:
    // Starts glintra-render in the test folder with `args`; `ignoreHangUp`
    // starts it as nohup would.
    pid_t Start(const std::vector<std::string>& args, bool ignoreHangUp = false) {
        const pid_t child = ::fork();
        if (child == 0) {
            const int devnull = ::open("/dev/null", O_WRONLY);
            ::dup2(devnull, STDOUT_FILENO);
            ::dup2(devnull, STDERR_FILENO);
            // The test itself may have been started with signals ignored or
            // blocked (a background job ignores SIGINT): the program starts
            // with the defaults, but for a hang-up ignored as nohup does.
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            for (const int s : {SIGINT, SIGTERM, SIGHUP}) ::signal(s, SIG_DFL);
            if (ignoreHangUp) ::signal(SIGHUP, SIG_IGN);
            if (::chdir(dir.c_str()) != 0) ::_exit(127);
            std::vector<std::string> copies = args;
            std::string exe = GLINTRA_RENDER_EXE;
            std::vector<char*> argv{exe.data()};
            for (std::string& a : copies) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(exe.c_str(), argv.data());
            ::_exit(127);
        }
        return child;
    }

    // Waits (at most 60 s) until the batch has begun to write into the empty
    // `folder`. Polling may miss the short life of a temporary file on a busy
    // machine, so a finished output counts too; the checks after the signal
    // hold either way.
    static bool AwaitWriting(const fs::path& folder) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < end) {
            if (EntriesIn(folder) > 0) return true;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return false;
    }

    static std::size_t EntriesIn(const fs::path& folder) {
        std::size_t n = 0;
        std::error_code ec;
        for (fs::directory_iterator it(folder, ec), last; !ec && it != last; it.increment(ec)) ++n;
        return n;
    }

    // Waits (at most 60 s) until a temporary file shows in out/ or an output
    // there no longer holds its old bytes.
    bool AwaitFirstOutput(int inputs) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < end) {
            if (TemporaryFilesIn(dir / "out") > 0) return true;
            for (int i = 0; i < inputs; ++i) {
                const Bytes now = ReadBytes(dir / "out" / ("in" + std::to_string(i) + ".png"));
                if (std::string(now.begin(), now.end()) != OldOutput(i)) return true;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return false;
    }

    static std::string OldOutput(int i) { return "old output " + std::to_string(i); }
};

TEST_F(RenderProcess, AStoppingSignalRemovesTemporaryFilesAndKeepsEveryOutputWhole) {
    // A slow batch (large pictures, a blur, two workers) over outputs that
    // already exist: each must end either as the old bytes or as the whole
    // new picture.
    const Bytes picture = EncodePng(Screenshot(1200, 1200));
    constexpr int kInputs = 40;
    std::vector<std::string> args = {"--jobs", "2", "--blur", "100", "--out-dir", "out"};
    fs::create_directory(dir / "out");
    for (int i = 0; i < kInputs; ++i) {
        const std::string name = "in" + std::to_string(i) + ".png";
        WriteBytes(dir / name, picture);
        WriteText(dir / "out" / name, OldOutput(i));
        args.push_back(name);
    }
    ASSERT_EQ(Run("--blur 100 in0.png expected.png").code, 0);
    const Bytes expected = ReadBytes(dir / "expected.png");

    const struct {
        int signal;
        int code;
    } cases[] = {{SIGTERM, 143}, {SIGINT, 130}, {SIGHUP, 129}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::strsignal(c.signal));
        const pid_t child = Start(args);
        ASSERT_GT(child, 0);
        ASSERT_TRUE(AwaitFirstOutput(kInputs));
        ::kill(child, c.signal);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), c.code);
        EXPECT_EQ(TemporaryFilesIn(dir / "out"), 0);
        int replaced = 0;
        for (int i = 0; i < kInputs; ++i) {
            const fs::path output = dir / "out" / ("in" + std::to_string(i) + ".png");
            const Bytes now = ReadBytes(output);
            if (now == expected) {
                ++replaced;
                WriteText(output, OldOutput(i));
            } else {
                EXPECT_EQ(std::string(now.begin(), now.end()), OldOutput(i)) << output;
            }
        }
        EXPECT_LT(replaced, kInputs) << "the signal came after the batch";
    }
}

TEST_F(RenderProcess, AStoppedAlwaysOnCheckKeepsItsOldOutputsAndLeavesNoTemporaryFile) {
    // The heat map and the report are opened before the first frame is
    // read; a run stopped while it reads frames replaces neither.
    WriteBytes(dir / "frame.png", EncodePng(Screenshot(454, 454)));
    std::vector<std::string> args = {"--aod-check", "--heatmap", "out/heat.png", "--report",
                                     "out/r.json"};
    for (int i = 0; i < 400; ++i) {
        const std::string name = "f" + std::to_string(i) + ".png";
        fs::create_hard_link(dir / "frame.png", dir / name);
        args.push_back(name);
    }
    fs::create_directory(dir / "out");
    WriteText(dir / "out" / "heat.png", "old heat map");
    WriteText(dir / "out" / "r.json", "old report");
    const pid_t child = Start(args);
    ASSERT_GT(child, 0);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (TemporaryFilesIn(dir / "out") < 2 && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ::kill(child, SIGINT);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 130) << "the signal came after the run";
    EXPECT_EQ(TemporaryFilesIn(dir / "out"), 0);
    const Bytes heat = ReadBytes(dir / "out" / "heat.png");
    const Bytes report = ReadBytes(dir / "out" / "r.json");
    EXPECT_EQ(std::string(heat.begin(), heat.end()), "old heat map");
    EXPECT_EQ(std::string(report.begin(), report.end()), "old report");
}

TEST_F(RenderProcess, AHangUpIgnoredAtStartStaysIgnored) {
    std::vector<std::string> args = {"--jobs", "2", "--blur", "100", "--out-dir", "out"};
    const Bytes picture = EncodePng(Screenshot(800, 800));
    for (int i = 0; i < 12; ++i) {
        const std::string name = "in" + std::to_string(i) + ".png";
        WriteBytes(dir / name, picture);
        args.push_back(name);
    }
    fs::create_directory(dir / "out");
    const pid_t child = Start(args, true);
    ASSERT_TRUE(AwaitWriting(dir / "out"));
    ::kill(child, SIGHUP);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    int written = 0;
    for (const auto& e : fs::directory_iterator(dir / "out"))
        written += e.path().extension() == ".png";
    EXPECT_EQ(written, 12);
    EXPECT_EQ(TemporaryFilesIn(dir / "out"), 0);
}

TEST_F(RenderProcess, ClosedStandardDescriptorsNeverReceiveOutputs) {
    // With standard error closed, a temporary output would be descriptor 2
    // and take the error lines of other workers. Many failing inputs among
    // many good ones make that likely, were it possible.
    constexpr int kGood = 60;
    std::string inputs;
    for (int i = 0; i < kGood; ++i) {
        fs::copy_file(dir / "face.png", dir / ("good" + std::to_string(i) + ".png"));
        WriteText(dir / ("bad" + std::to_string(i) + ".png"), "not a picture");
        inputs += " good" + std::to_string(i) + ".png bad" + std::to_string(i) + ".png";
    }
    ASSERT_EQ(Run("face.png expected.png").code, 0);
    const Bytes expected = ReadBytes(dir / "expected.png");
    for (const char* closing : {"2>&-", "2>&- 1>&- 0<&-", "0<&- 2>/dev/null"}) {
        SCOPED_TRACE(closing);
        const std::string command = "cd '" + dir.string() +
                                    "' && timeout 60 '" GLINTRA_RENDER_EXE
                                    "' --jobs 8 --out-dir out" +
                                    inputs + " " + closing;
        const int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
        for (int i = 0; i < kGood; ++i) {
            const fs::path output = dir / "out" / ("good" + std::to_string(i) + ".png");
            EXPECT_TRUE(ReadBytes(output) == expected) << output << " differs from the picture";
        }
        fs::remove_all(dir / "out");
    }
}

TEST_F(RenderProcess, AnOutputToAClosedStandardOutputFailsAndReplacesNothing) {
    // Sent to a closed standard output, the picture or report would be lost;
    // the run must say so and leave the files it names as they were.
    WriteText(dir / "out.png", "old output");
    const struct {
        const char* args;
        const char* label;  // what the error line names
    } cases[] = {
        {"face.png -", "output"},
        {"--report - face.png out.png", "--report output"},
        {"--aod-check --report - face.png", "--report output"},
        {"--aod-check --heatmap - --report out.png face.png", "--heatmap output"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const std::string command = "cd '" + dir.string() +
                                    "' && timeout 60 '" GLINTRA_RENDER_EXE "' " + c.args +
                                    " >&- 2>err.txt";
        const int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
        const Bytes err = ReadBytes(dir / "err.txt");
        EXPECT_EQ(std::string(err.begin(), err.end()),
                  "glintra-render: " + std::string(c.label) +
                      ": cannot write to standard output (Bad file descriptor)\n");
        const Bytes out = ReadBytes(dir / "out.png");
        EXPECT_EQ(std::string(out.begin(), out.end()), "old output");
    }
}

TEST_F(RenderProcess, AFifoThatNobodyReadsFailsAtOnce) {
    ASSERT_EQ(::mkfifo((dir / "pipe.png").c_str(), 0644), 0);
    ASSERT_EQ(::mkfifo((dir / "pipe.json").c_str(), 0644), 0);
    const struct {
        const char* args;
        const char* message;
    } cases[] = {
        {"face.png pipe.png", "glintra-render: pipe.png: is a FIFO that nobody reads\n"},
        {"--report pipe.json face.png out.png",
         "glintra-render: --report pipe.json: is a FIFO that nobody reads\n"},
    };
    for (const auto& c : cases) {
        const Result r = Run(c.args);
        EXPECT_EQ(r.code, 2) << c.args;
        EXPECT_EQ(r.err, c.message) << c.args;
    }
    EXPECT_EQ(fs::status(dir / "pipe.png").type(), fs::file_type::fifo);
}

}  // namespace
}  // namespace glintra::render
