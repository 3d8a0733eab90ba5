// Tests of the outputs of one run (run_outputs.h) in a temporary folder: the
// old files stay whole unless every output is written, a FIFO gets its bytes
// only once every file is whole, the one error names the output at fault,
// and nothing temporary is left either way.
#include "tools/glintra-render/run_outputs.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace glintra::render {
namespace {
namespace fs = std::filesystem;

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

class RunOutputsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string templ = (fs::temp_directory_path() / "glintra-outputs-XXXXXX").string();
        ASSERT_NE(::mkdtemp(templ.data()), nullptr);
        dir = templ;
        std::ofstream(dir / "a.png") << "old a";
        std::ofstream(dir / "b.json") << "old b";
    }
    void TearDown() override { fs::remove_all(dir); }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string In(const std::string& name) const { return (dir / name).string(); }
    fs::path dir;
};

TEST_F(RunOutputsTest, EveryOutputIsReplacedOrNone) {
    const RunOutputs::Maker good = [](std::string&) { return Bytes("new b"); };
    const RunOutputs::Maker failing = [](std::string& why) {
        why = "the picture could not be encoded as PNG";
        return std::vector<std::uint8_t>();
    };
    const struct {
        const char* what;
        std::string secondPath;
        RunOutputs::Maker secondMaker;
        bool opens;
        std::string error;  // empty when the run commits
    } cases[] = {
        {"both written", In("b.json"), good, true, ""},
        {"the second cannot be opened", In("missing/b.json"), good, false,
         "--report " + In("missing/b.json") + ": cannot be written (No such file or directory)"},
        {"the second cannot be made", In("b.json"), failing, true,
         "--report " + In("b.json") + ": the picture could not be encoded as PNG"},
        {"both on standard output", "-", good, false,
         "--report -: standard output already takes the picture"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        bool committed = false;
        {
            RunOutputs outputs;
            const int picture = outputs.Add("", c.secondPath == "-" ? "-" : In("a.png"));
            outputs.Add("--report", c.secondPath, c.secondMaker);
            ASSERT_EQ(outputs.Open(error), c.opens) << error;
            if (c.opens) {
                // The picture's bytes are in its temporary file, not yet in place.
                ASSERT_TRUE(outputs.Put(picture, Bytes("new a"), error)) << error;
                EXPECT_EQ(Read(dir / "a.png"), "old a");
                committed = outputs.Commit(error);
            }
        }
        EXPECT_EQ(committed, c.error.empty());
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(Read(dir / "a.png"), committed ? "new a" : "old a");
        EXPECT_EQ(Read(dir / "b.json"), committed ? "new b" : "old b");
        EXPECT_EQ(Names(), (std::vector<std::string>{"a.png", "b.json"}));
        std::ofstream(dir / "a.png") << "old a";
        std::ofstream(dir / "b.json") << "old b";
    }
}

TEST_F(RunOutputsTest, OutputsNotCommittedLeaveTheOldFiles) {
    {
        RunOutputs outputs;
        outputs.Add("--heatmap", In("a.png"), [](std::string&) { return Bytes("new a"); });
        EXPECT_EQ(outputs.Add("--report", ""), -1);  // no report asked for
        std::string error;
        ASSERT_TRUE(outputs.Open(error)) << error;
        EXPECT_EQ(outputs.Outputs().size(), 1u);
    }  // the run failed before its end
    EXPECT_EQ(Read(dir / "a.png"), "old a");
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.png", "b.json"}));
}

TEST_F(RunOutputsTest, WhatCannotBeUndoneGetsNothingWhenAFileFails) {
    // A FIFO takes bytes that no rename can take back: when the report fails
    // beyond the file-size limit, its reader must have got no picture.
    ASSERT_EQ(::mkfifo((dir / "picture.fifo").c_str(), 0600), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const int reader = ::open((dir / "picture.fifo").c_str(), O_RDONLY | O_NONBLOCK);
        const struct rlimit limit { 1024, 1024 };
        if (reader < 0 || ::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(9);
        RunOutputs outputs;
        const int picture = outputs.Add("", In("picture.fifo"));
        outputs.Add("--report", In("b.json"),
                    [](std::string&) { return std::vector<std::uint8_t>(4096, 'r'); });
        std::string error;
        if (!outputs.Open(error) || !outputs.Put(picture, Bytes("new picture"), error)) ::_exit(8);
        if (outputs.Commit(error)) ::_exit(7);
        if (error != "--report " + In("b.json") + ": cannot be written (File too large)")
            ::_exit(6);
        char byte = 0;  // none there, the writer gone: the end of the FIFO
        ::_exit(::read(reader, &byte, 1) == 0 ? 0 : 5);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "5: the FIFO got the picture";
    EXPECT_EQ(Read(dir / "b.json"), "old b");
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.png", "b.json", "picture.fifo"}));
}

}  // namespace
}  // namespace glintra::render
