// Tests of the file replacement and bounded reads of files/file_access.h on a real
// temporary folder: what a failed or abandoned replacement leaves, and the size words.
// (Whole runs over devices, FIFOs, links and modes are in tests/cli/cli_test.cpp.)
#include "files/file_access.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace glintra {
namespace {
namespace fs = std::filesystem;

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class FileReplacementTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string templ = (fs::temp_directory_path() / "glintra-access-XXXXXX").string();
        ASSERT_NE(::mkdtemp(templ.data()), nullptr);
        dir = templ;
        std::ofstream(dir / "old.txt") << "old";
    }
    void TearDown() override { fs::remove_all(dir); }
    int Entries() const {
        int n = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++n;
        return n;
    }
    fs::path dir;
};

TEST_F(FileReplacementTest, AbandonedOrFailedReplacementsLeaveTheOldFileAndNothingElse) {
    std::string error;
    {
        FileReplacement out;  // written, never committed
        ASSERT_TRUE(out.Begin(dir / "old.txt", error)) << error;
        ASSERT_TRUE(out.Write("new"));
    }
    EXPECT_EQ(Read(dir / "old.txt"), "old");
    EXPECT_EQ(Entries(), 1);

    {
        FileReplacement out;  // a folder appears where the file was to go
        ASSERT_TRUE(out.Begin(dir / "later", error)) << error;
        ASSERT_TRUE(out.Write("new"));
        fs::create_directory(dir / "later");
        std::ofstream(dir / "later" / "inside") << "x";
        EXPECT_FALSE(out.Commit(error));
        EXPECT_EQ(error.rfind("cannot be replaced (", 0), 0u) << error;
    }
    EXPECT_TRUE(fs::is_directory(dir / "later"));
    EXPECT_EQ(Entries(), 2);

    FileReplacement folder;
    EXPECT_FALSE(folder.Begin(dir, error));
    EXPECT_EQ(error, "is a folder, not a file");
    FileReplacement nowhere;
    EXPECT_FALSE(nowhere.Begin(dir / "missing" / "x", error));
    EXPECT_EQ(error, "cannot be written (No such file or directory)");
    EXPECT_EQ(Entries(), 2);

    FileReplacement out;
    ASSERT_TRUE(out.Begin(dir / "old.txt", error));
    ASSERT_TRUE(out.Write("new"));
    EXPECT_TRUE(out.Commit(error)) << error;
    EXPECT_EQ(Read(dir / "old.txt"), "new");
    EXPECT_EQ(Entries(), 2);
}

TEST_F(FileReplacementTest, ReadingStopsPastTheLimit) {
    // The limit holds while reading too, for a file that grows after it was opened.
    std::ofstream(dir / "grown.txt") << std::string(100000, 'g');
    for (const std::size_t limit : {std::size_t(99999), std::size_t(100000)}) {
        std::FILE* f = std::fopen((dir / "grown.txt").c_str(), "rb");
        ASSERT_NE(f, nullptr);
        std::string bytes;
        EXPECT_EQ(ReadAtMost(f, limit, bytes), limit == 100000) << limit;
        std::fclose(f);
    }
    std::string why;
    EXPECT_EQ(OpenRegularFile(dir / "grown.txt", "rb", 99999, why), nullptr);
    EXPECT_EQ(why, "is larger than 99999 bytes");
}

TEST(FileAccessTest, SizesInWords) {
    const struct {
        std::uintmax_t bytes;
        const char* words;
    } cases[] = {{1u << 20, "1 MB"}, {256u << 20, "256 MB"}, {3u << 19, "1536 KB"},
                 {2048, "2 KB"},     {1000, "1000 bytes"},   {1025, "1025 bytes"},
                 {0, "0 bytes"}};
    for (const auto& c : cases) EXPECT_EQ(SizeInWords(c.bytes), c.words) << c.bytes;
}

}  // namespace
}  // namespace glintra
