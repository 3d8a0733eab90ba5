// cli_fixture.h - what the runs of the built glintra-render share: small PNG
// files of every kind made here, a screenshot-like picture, and a fixture
// that runs the program in a fresh temporary folder.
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
#include "settings/light_settings.h"
#include "tools/glintra-render/png_codec.h"
#include "tools/glintra-render/render_picture.h"

namespace glintra::render::testing {
namespace fs = std::filesystem;

using Bytes = std::vector<std::uint8_t>;

// A file that can't be opened gives an empty vector, not an error, so a missing output shows up
// only in what the caller checks next.
inline Bytes ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const fs::path& p, const Bytes& bytes) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement; the
    // file is complete before a later Run starts the program.
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline void WriteText(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

// ---- small PNG files of every kind, with stored (uncompressed) deflate ----

inline std::uint32_t Crc32(const std::uint8_t* data, std::size_t n, std::uint32_t crc = 0xFFFFFFFFu) {
    for (std::size_t i = 0; i < n; ++i) {
        crc ^= data[i];
        // The subtraction makes a mask of all ones when the low bit is set and zero otherwise, so
        // the polynomial is mixed in only for a 1 bit, without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    // Returned without the final inversion, which Chunk applies.
    return crc;
}

inline void PutBig(Bytes& out, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(std::uint8_t(v >> s));
}

inline void Chunk(Bytes& png, const char* type, const Bytes& data) {
    // The length counts the data alone, while the checksum below covers the type and the data.
    // Hence the two are joined in `body` first.
    PutBig(png, std::uint32_t(data.size()));
    Bytes body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    png.insert(png.end(), body.begin(), body.end());
    PutBig(png, Crc32(body.data(), body.size()) ^ 0xFFFFFFFFu);
}

// A PNG of the given colour type and depth; `rows` are the raw scanlines
// without their filter bytes.
inline Bytes MakePng(int w, int h, int depth, int colourType, const std::vector<Bytes>& rows,
              const Bytes& palette = {}) {
    Bytes raw;
    for (const Bytes& row : rows) {
        raw.push_back(0);  // filter: none
        raw.insert(raw.end(), row.begin(), row.end());
    }
    Bytes z = {0x78, 0x01};
    // A stored block has a 16-bit length, so the scanlines are cut at 65535 bytes: 70000 bytes
    // become blocks of 65535 and 4465, and only the second carries the final flag. The test for 0
    // still writes one empty final block when there are no rows.
    for (std::size_t at = 0; at < raw.size() || at == 0; at += 65535) {
        const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
        z.push_back(at + n >= raw.size() ? 1 : 0);
        // Length and its complement go low byte first, unlike the big-endian numbers PutBig
        // writes.
        z.push_back(std::uint8_t(n));
        z.push_back(std::uint8_t(n >> 8));
        z.push_back(std::uint8_t(~n));
        z.push_back(std::uint8_t(~n >> 8));
        z.insert(z.end(), raw.begin() + std::ptrdiff_t(at), raw.begin() + std::ptrdiff_t(at + n));
        if (raw.empty()) break;
    }
    // Adler-32 of the uncompressed bytes, filter bytes included. A single 0 byte gives a = 1 and b
    // = 1, stored as 00 01 00 01.
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t v : raw) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    PutBig(z, (b << 16) | a);

    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes ihdr;
    PutBig(ihdr, std::uint32_t(w));
    PutBig(ihdr, std::uint32_t(h));
    // The three zeros are the standard deflate compression, the standard filter method and no
    // interlacing.
    ihdr.insert(ihdr.end(), {std::uint8_t(depth), std::uint8_t(colourType), 0, 0, 0});
    Chunk(png, "IHDR", ihdr);
    if (!palette.empty()) Chunk(png, "PLTE", palette);
    Chunk(png, "IDAT", z);
    Chunk(png, "IEND", {});
    return png;
}

// A screenshot-like picture: a dark face with coloured bands, a white dial
// and a few pure colours, `w` x `h`.
inline Image Screenshot(int w, int h) {
    Image img(w, h, 24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int dx = x - w / 2, dy = y - h / 2;
            Colour c = ComposeColour(20, 20, 30);
            // Later tests override earlier ones. Red rises as blue falls: at w = 120, x = 0 gives
            // (0, 40, 255) and x = 60 gives (127, 40, 128).
            if (y < h / 4) c = ComposeColour(255 * x / w, 40, 255 - 255 * x / w);
            if (dx * dx + dy * dy < (h / 4) * (h / 4)) c = 0xFFFFFF;
            // The last seven rows, in thirds. Red is the low byte of a Colour, so these are red,
            // green and blue from left to right.
            if (y > h - 8) c = x < w / 3 ? 0x0000FF : x < 2 * w / 3 ? 0x00FF00 : 0xFF0000;
            img.SetPixel(x, y, c);
        }
    return img;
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
        // A writable array, because mkdtemp replaces the X's in place.
        char pattern[] = "/tmp/glintra-render-cli-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
        input = Screenshot(120, 90);
        WriteBytes(dir / "face.png", EncodePng(input));
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs glintra-render in the test folder with a shell command line
    // (arguments already quoted where needed).
    Result Run(const std::string& arguments) {
        // The executable's path is a string literal joined by the preprocessor. Changing folder
        // first lets arguments name files such as face.png without a path.
        const std::string command = "cd '" + dir.string() + "' && '" GLINTRA_RENDER_EXE "' " +
                                    arguments + " 2>stderr.txt >stdout.txt";
        const int status = std::system(command.c_str());
        Result r;
        // std::system gives a wait status, not the exit code itself; -1 stands for a shell that
        // did not exit normally.
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream err(dir / "stderr.txt", std::ios::binary);
        std::ifstream out(dir / "stdout.txt", std::ios::binary);
        std::stringstream e, o;
        e << err.rdbuf();
        o << out.rdbuf();
        r.err = e.str();
        r.out = o.str();
        // Removed once read, so that Files doesn't list the captured output.
        fs::remove(dir / "stderr.txt");
        fs::remove(dir / "stdout.txt");
        return r;
    }

    Image Decoded(const std::string& name) {
        Image img;
        std::string error;
        // A failed decode is recorded but does not stop the test, and the image is returned as it
        // stands.
        EXPECT_TRUE(DecodePng(ReadBytes(dir / name), 100000, 100000, img, error)) << error;
        return img;
    }

    std::vector<std::string> Files() {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
        // Directory order is unspecified; sorting lets tests compare against a fixed list, which
        // includes face.png from SetUp unless a test removes it.
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir;
    // The picture encoded in face.png, kept for comparing with results.
    Image input;
};

// A braced list shorter than kSettingCount leaves the remaining values at 0.
inline LightSettings Settings(std::array<std::int64_t, kSettingCount> v) {
    return LightSettings{v};
}

}  // namespace glintra::render::testing
