// Replays every kept input of the fuzz corpus (seeds and crash inputs) through the same
// checks as the fuzz target, so a fault once found stays found.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/fuzz/pref_fuzz_checks.h"

namespace glintra {
namespace {

namespace fs = std::filesystem;

TEST(PrefFuzzCorpusTest, EveryKeptInputPassesTheChecks) {
    const fs::path corpus = fs::path(GLINTRA_SOURCE_DIR) / "tests" / "fuzz" / "corpus";
    ASSERT_TRUE(fs::is_directory(corpus)) << corpus;
    int replayed = 0;
    for (const auto& entry : fs::directory_iterator(corpus)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string data{std::istreambuf_iterator<char>(in), {}};
        EXPECT_EQ(test_support::CheckPrefReading(data), "") << entry.path().filename();
        EXPECT_EQ(test_support::CheckPrefInput(data), "") << entry.path().filename();
        ++replayed;
    }
    EXPECT_GT(replayed, 0);
}

// Shapes that the fuzzer reached and that are worth keeping in plain sight.
TEST(PrefFuzzCorpusTest, EdgeShapesPassTheChecks) {
    using namespace std::string_literals;
    const std::string cases[] = {
        ""s,
        "\r"s,
        "\xEF"s,
        "\xEF\xBB\xBF"s,
        "\xEF\xBB\xBF[Light"s,
        "[Light]\r\n[Light]"s,
        "=\r=\r="s,
        " \t;\t"s,
        "[]"s,
        "[Light]\n \tDefault\t= \t"s,
        "\0"s,
        "[\0Light]"s,
    };
    for (const std::string& c : cases) {
        EXPECT_EQ(test_support::CheckPrefReading(c), "") << c;
        EXPECT_EQ(test_support::CheckPrefInput(c), "") << c;
    }
}

}  // namespace
}  // namespace glintra
