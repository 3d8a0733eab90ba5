// cli_fixture.h - what the runs of the built glintra-render share: file
// helpers, a screenshot-like picture, and a fixture that runs the program in
// a fresh temporary folder (the PNG makers are in png_fixtures.h).
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "display/image.h"
#include "display/light_settings.h"
#include "display/png_codec.h"
#include "tests/support/png_fixtures.h"
#include "tests/support/settings_builder.h"
#include "tests/support/test_images.h"
#include "tools/glintra-render/render_options.h"
#include "tools/glintra-render/render_picture.h"

namespace glintra::render::test_support {
namespace fs = std::filesystem;
using namespace fixtures;

inline Bytes ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const fs::path& p, const Bytes& bytes) {
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline void WriteText(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

// ---- running the program ---------------------------------------------------

struct Result {
    int code = -1;
    std::string err;
    std::string out;
};

class RenderCli : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/glintra-render-cli-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
        input = Screenshot(120, 90);
        WriteBytes(dir / "face.png", EncodePng(input));
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs glintra-render in the test folder with a shell command line
    // (arguments already quoted where needed).
    // `output` is where standard output goes; a run that hangs is stopped
    // after a minute and counts as failed.
    Result Run(const std::string& arguments, const std::string& output = "stdout.txt") {
        const std::string command = "cd '" + dir.string() +
                                    "' && timeout 60 '" GLINTRA_RENDER_EXE "' " + arguments +
                                    " 2>stderr.txt >" + output;
        const int status = std::system(command.c_str());
        Result r;
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream err(dir / "stderr.txt", std::ios::binary);
        std::ifstream out(dir / "stdout.txt", std::ios::binary);
        std::stringstream e, o;
        e << err.rdbuf();
        o << out.rdbuf();
        r.err = e.str();
        r.out = o.str();
        fs::remove(dir / "stderr.txt");
        fs::remove(dir / "stdout.txt");
        return r;
    }

    Image Decoded(const std::string& name) {
        Image img;
        std::string error;
        EXPECT_TRUE(DecodePng(ReadBytes(dir / name), 100000, 100000, img, error)) << error;
        return img;
    }

    std::vector<std::string> Files() {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir;
    Image input;
};

using glintra::test_support::Settings;

}  // namespace glintra::render::test_support
