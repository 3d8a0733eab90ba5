// Tests of the PNG reader and writer of glintra-render: every kind of damage a
// hostile or broken file can carry gives one reason and no picture; valid
// files of the less common shapes (interlaced, packed palettes, split image
// data) read as their pixels; memory stays bounded on a decompression bomb.
#include "display/png_codec.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/fuzz/png_fuzz_checks.h"
#include "tests/support/peak_memory.h"
#include "tests/support/png_fixtures.h"

namespace glintra::render {
namespace {
using namespace fixtures;

// Passed as the limit for both width and height, so the size messages expected below quote 8192.
constexpr int kMax = 8192;

// Wraps image data that is already compressed into a 1 x 1 file of 8-bit RGB. Taking the
// compressed form lets a test damage the stream first and still get a well-formed chunk around it.
Bytes OnePixelRgb(const Bytes& zdata) {
    return PngFile(Header(1, 1, 8, 2), zdata);
}

// Where the chunk after IHDR starts (signature, IHDR of 13 bytes).
constexpr std::size_t kFirstChunkAfterHeader = 33;

// Each damaged file starts from one good pixel and changes a single thing, so the reason reported
// can only come from that change.
TEST(PngCodec, DamagedFilesGiveOneReasonAndNoPicture) {
    const Bytes pixel = Scanlines({{10, 20, 30}});
    const Bytes good = OnePixelRgb(Deflated(pixel));
    Bytes hugeIdat = good;  // IDAT length 0xFFFFFFFF, the file ends there
    // Keeps the length and type fields of the IDAT chunk, 8 bytes, and drops its data and
    // checksum.
    hugeIdat.resize(kFirstChunkAfterHeader + 8);
    hugeIdat[kFirstChunkAfterHeader] = hugeIdat[kFirstChunkAfterHeader + 1] =
        hugeIdat[kFirstChunkAfterHeader + 2] = hugeIdat[kFirstChunkAfterHeader + 3] = 0xFF;
    Bytes noEnd = good;
    // An IEND chunk carries no data: 4 bytes each of length, type and checksum make 12.
    noEnd.resize(noEnd.size() - 12);  // without IEND
    Bytes extraRow = pixel;
    // Two complete scanlines for a picture of height 1. The stream itself is valid, so only the
    // amount of data is wrong.
    extraRow.insert(extraRow.end(), pixel.begin(), pixel.end());
    Bytes badAdler = Deflated(pixel);
    // A zlib stream ends with its Adler-32, so this breaks the inner checksum while the chunk's
    // own CRC is made afterwards and matches.
    badAdler.back() ^= 1;
    Bytes badCrcIdat = good;
    // IEND fills the last 12 bytes, which puts the end of the IDAT chunk 13 bytes from the end of
    // the file.
    badCrcIdat[good.size() - 13] ^= 1;  // last byte of the IDAT CRC
    Bytes badCrcHeader = good;
    badCrcHeader[kFirstChunkAfterHeader - 1] ^= 1;
    Bytes badCrcEnd = good;
    badCrcEnd.back() ^= 1;

    struct Case {
        const char* what;
        Bytes png;
        std::string reason;
    };
    // Each reason is the expected beginning of the message. Those that stop at the opening bracket
    // leave the detail after it open.
    const Case cases[] = {
        {"not a PNG", {'G', 'I', 'F', '8', '9', 'a'}, "not a PNG file"},
        {"signature only", kSignature, "damaged PNG file ("},
        {"IDAT length 2^32-1", hugeIdat,
         "damaged PNG file (chunk exceeds maximum standard length)"},
        {"no IEND", noEnd, "damaged PNG file (the file ends early)"},
        {"only IDAT empty", PngFile(Header(1, 1, 8, 2), {}), "damaged PNG file ("},
        {"one row too many", OnePixelRgb(Deflated(extraRow)),
         "damaged PNG file (more image data than its 1 x 1 pixels hold)"},
        {"row missing", PngFile(Header(1, 2, 8, 2), Deflated(pixel)),
         "damaged PNG file (image data ends before the last row)"},
        {"bad Adler-32", OnePixelRgb(badAdler), "damaged PNG file ("},
        {"bad IHDR CRC", badCrcHeader, "damaged PNG file (invalid chunk checksum)"},
        {"bad IDAT CRC", badCrcIdat, "damaged PNG file (invalid chunk checksum)"},
        {"bad IEND CRC", badCrcEnd, "damaged PNG file (invalid chunk checksum)"},
        {"bad tEXt CRC", WithChunkAfterHeader(good, "tEXt", {'a', 0, 'b'}, true),
         "damaged PNG file (invalid chunk checksum)"},
        {"palette index 5 of 2", MakePng(3, 1, 8, 3, {{0, 1, 5}}, {255, 0, 0, 0, 255, 0}),
         "damaged PNG file (palette index 5 outside its 2 colours)"},
        {"packed index 3 of 3", MakePng(2, 1, 2, 3, {{0x30}}, {1, 1, 1, 2, 2, 2, 3, 3, 3}),
         "damaged PNG file (palette index 3 outside its 3 colours)"},
        {"palette missing", MakePng(1, 1, 8, 3, {{0}}), "damaged PNG file ("},
        {"20000 x 20000", PngFile(Header(20000, 20000, 8, 2), {}),
         "image is 20000 x 20000 pixels (allowed 1 x 1 up to 8192 x 8192)"},
        {"0 x 0", PngFile(Header(0, 0, 8, 2), {}),
         "image is 0 x 0 pixels (allowed 1 x 1 up to 8192 x 8192)"},
        {"0 x 5", PngFile(Header(0, 5, 8, 2), {}),
         "image is 0 x 5 pixels (allowed 1 x 1 up to 8192 x 8192)"},
        {"4294967295 x 1", PngFile(Header(0xFFFFFFFFu, 1, 8, 2), {}),
         "image is 4294967295 x 1 pixels (allowed 1 x 1 up to 8192 x 8192)"},
        {"bit depth 3", PngFile(Header(1, 1, 3, 0), Deflated(pixel)), "damaged PNG file ("},
    };
    for (const Case& c : cases) {
        // Starts with a picture in it, so the check for an empty image shows that a failed decode
        // also discards what the caller passed in.
        Image out(2, 2, 24);
        std::string error;
        EXPECT_FALSE(DecodePng(c.png, kMax, kMax, out, error)) << c.what;
        // Searching backwards from position 0 can only match at the start, which makes this a
        // prefix test.
        EXPECT_EQ(error.rfind(c.reason, 0), 0u) << c.what << ": " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << c.what;
        EXPECT_EQ(error.find("()"), std::string::npos) << c.what << ": no reason given";
        EXPECT_TRUE(out.Empty()) << c.what;
    }
}

// The image for `sample`, as the decoder should give it.
Image Expected(int w, int h, const std::function<Colour(int, int)>& colour) {
    // A 24-bit image, without an alpha byte.
    Image img(w, h, 24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.SetPixel(x, y, colour(x, y));
    return img;
}

TEST(PngCodec, UncommonValidShapesReadAsTheirPixels) {
    // The samples written to the file and the colours expected from it use the same formula. The
    // largest picture reaches x = 10 and y = 8, so 200 and 240 still fit 8 bits.
    const auto rgb = [](int x, int y) {
        return std::vector<unsigned>{unsigned(x * 20), unsigned(y * 30), 99};
    };
    const auto rgbColour = [](int x, int y) { return ComposeColour(x * 20, y * 30, 99); };
    const Bytes palette = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255};
    const auto index = [](int x, int y) { return std::vector<unsigned>{unsigned(x + y) % 4}; };
    const auto indexColour = [&](int x, int y) {
        const int i = (x + y) % 4;
        return ComposeColour(palette[i * 3], palette[i * 3 + 1], palette[i * 3 + 2]);
    };
    const Bytes pixel = Scanlines({{10, 20, 30}});
    // The cut after 3 bytes falls just behind the two-byte zlib header, so the reader has to carry
    // its inflate state from one IDAT to the next and must not take the empty one for the end of
    // the data.
    Bytes split = kSignature;  // an empty IDAT, then the data in two IDATs
    const Bytes z = Deflated(pixel);
    for (const Bytes& c : {Chunk("IHDR", Header(1, 1, 8, 2)), Chunk("IDAT", {}),
                           Chunk("IDAT", Bytes(z.begin(), z.begin() + 3)),
                           Chunk("IDAT", Bytes(z.begin() + 3, z.end())), Chunk("IEND", {})})
        split.insert(split.end(), c.begin(), c.end());

    struct Case {
        const char* what;
        Bytes png;
        Image expected;
    };
    // Packed pixels start at the high bits. Row 0 of the 5 x 3 palette picture has indices 0, 1,
    // 2, 3, 0, which pack to 0x1B and 0x00; row 1 starts at 1 and packs to 0x6C and 0x40. The grey
    // byte 0xA0 begins with bits 101: white, black, white.
    const Case cases[] = {
        {"interlaced RGB 11 x 9", MakeInterlacedPng(11, 9, 8, 2, rgb), Expected(11, 9, rgbColour)},
        {"interlaced RGB 1 x 1", MakeInterlacedPng(1, 1, 8, 2, rgb), Expected(1, 1, rgbColour)},
        {"interlaced 2-bit palette 13 x 6", MakeInterlacedPng(13, 6, 2, 3, index, palette),
         Expected(13, 6, indexColour)},
        {"2-bit palette 5 x 3",
         MakePng(5, 3, 2, 3, {{0x1B, 0x00}, {0x6C, 0x40}, {0xB1, 0x80}}, palette),
         Expected(5, 3, indexColour)},
        {"split image data", split,
         Expected(1, 1, [](int, int) { return ComposeColour(10, 20, 30); })},
        {"with a text chunk",
         WithChunkAfterHeader(PngFile(Header(1, 1, 8, 2), z), "tEXt", {'a', 0, 'b'}),
         Expected(1, 1, [](int, int) { return ComposeColour(10, 20, 30); })},
        {"1-bit grey", MakePng(3, 1, 1, 0, {{0xA0}}),
         Expected(3, 1, [](int x, int) { return x == 1 ? 0x000000u : 0xFFFFFFu; })},
    };
    for (const Case& c : cases) {
        Image out;
        std::string error;
        ASSERT_TRUE(DecodePng(c.png, kMax, kMax, out, error)) << c.what << ": " << error;
        EXPECT_EQ(out, c.expected) << c.what;
    }
}

TEST(PngCodec, ImageDataOfExactlyTheDeclaredLengthIsAllAccepted) {
    // For each kind of pixel, plain and interlaced, every size up to 17 x 9 (which makes
    // each of the seven passes empty or not, and packed rows end anywhere in a byte): the
    // exact data decodes, one byte more is refused.
    struct Kind {
        const char* what;
        int depth, colourType, channels;
    };
    const Kind kinds[] = {{"grey 8", 8, 0, 1}, {"grey+alpha 8", 8, 4, 2}, {"RGB 16", 16, 2, 3},
                          {"RGBA 8", 8, 6, 4}, {"palette 2", 2, 3, 1},    {"grey 1", 1, 0, 1}};
    const Bytes palette = {0, 0, 0, 9, 9, 9, 99, 99, 99, 255, 255, 255};
    for (const Kind& k : kinds) {
        // Values wrap at the sample's range, capped at 256 for 16-bit samples. With 2 bits they
        // stay within 0 to 3, so no index leaves the four-colour palette.
        const auto sample = [&](int x, int y) {
            return std::vector<unsigned>(std::size_t(k.channels),
                                         unsigned(x + y) % (1u << std::min(k.depth, 8)));
        };
        const Bytes plte = k.colourType == 3 ? palette : Bytes{};
        for (int w = 1; w <= 17; ++w)
            for (int h = 1; h <= 9; ++h) {
                // Rounds up to whole bytes: 17 pixels of 1 bit need 3. The filter byte in front of
                // each row is not counted here.
                const int rowBytes = (w * k.depth * k.channels + 7) / 8;
                const Bytes raw = Scanlines(std::vector<Bytes>(std::size_t(h), Bytes(rowBytes, 0)));
                Bytes longer = raw;
                longer.push_back(0);
                const Bytes ihdr =
                    Header(std::uint32_t(w), std::uint32_t(h), k.depth, k.colourType);
                // Files at even positions hold the exact data and those at odd positions one byte
                // more; the first two are plain, the last two interlaced. The expectation and the
                // failure text below both rely on this order.
                const Bytes files[4] = {
                    PngFile(ihdr, Deflated(raw), plte), PngFile(ihdr, Deflated(longer), plte),
                    MakeInterlacedPng(w, h, k.depth, k.colourType, sample, plte),
                    MakeInterlacedPng(w, h, k.depth, k.colourType, sample, plte, 1)};
                for (int f = 0; f < 4; ++f) {
                    Image out;
                    std::string error;
                    EXPECT_EQ(DecodePng(files[f], kMax, kMax, out, error), f % 2 == 0)
                        << k.what << " " << w << " x " << h << (f < 2 ? "" : " interlaced")
                        << (f % 2 ? " with a byte more" : "") << ": " << error;
                }
            }
    }
}

// Limits equal to the picture's size pass, and one less in either direction fails with the
// caller's own numbers in the message.
TEST(PngCodec, LimitsAreTheCallersAndInclusive) {
    const Bytes png = MakePng(4, 2, 8, 0, {Bytes(4, 0), Bytes(4, 0)});
    Image out;
    std::string error;
    EXPECT_TRUE(DecodePng(png, 4, 2, out, error)) << error;
    EXPECT_FALSE(DecodePng(png, 3, 2, out, error));
    EXPECT_EQ(error, "image is 4 x 2 pixels (allowed 1 x 1 up to 3 x 2)");
    EXPECT_FALSE(DecodePng(png, 4, 1, out, error));
    EXPECT_EQ(error, "image is 4 x 2 pixels (allowed 1 x 1 up to 4 x 1)");
}

// Peak memory of a child process that decodes `png`, in KB.
long PeakKilobytesDecoding(const Bytes& png) {
    // Decoding runs in a child because a process's peak never goes down again: measured here, one
    // large decode would hide every later one. The child leaves through _exit, so it neither
    // returns into the test runner nor runs its exit handlers.
    const pid_t pid = ::fork();
    if (pid == 0) {
        Image out;
        std::string error;
        // The result is ignored, since only the memory used on the way matters.
        DecodePng(png, kMax, kMax, out, error);
        ::_exit(0);
    }
    return glintra::test_support::WaitWithPeak(pid).kib;
}

// The reader has to stop once it has more data than the declared size can hold, instead of
// inflating everything and comparing afterwards.
TEST(PngCodec, DecompressionBombStopsWithinAFewMegabytes) {
    // 1 x 1 picture whose image data inflates to 64 MB.
    const Bytes bomb = OnePixelRgb(Deflated(Bytes(std::size_t(64) << 20, 0), 9));
    // Makes sure the file itself is small, so that its own bytes cannot account for the memory
    // measured.
    ASSERT_LT(bomb.size(), std::size_t(1) << 20);
    Image out;
    std::string error;
    // Checked before the skip below, so the refusal is tested even where peak memory cannot be
    // measured.
    EXPECT_FALSE(DecodePng(bomb, kMax, kMax, out, error));
    EXPECT_EQ(error, "damaged PNG file (more image data than its 1 x 1 pixels hold)");
    SKIP_WHERE_PEAK_MEMORY_IS_NOT_THE_PROGRAMS();
    // Decoding an ordinary one-pixel file gives the baseline, which takes the memory of the test
    // program itself out of the comparison.
    const long small = PeakKilobytesDecoding(OnePixelRgb(Deflated(Scanlines({{1, 2, 3}}))));
    const long peak = PeakKilobytesDecoding(bomb);
    // Without a real baseline the difference below would mean nothing.
    ASSERT_GT(small, 0);
    EXPECT_LT(peak - small, 8 * 1024) << "peak " << peak << " KB against " << small << " KB";
}

// The cases sit on both sides of each step: up to 2 colours take 1 bit, up to 4 take 2, up to 16
// take 4 and up to 256 take 8, all as palettes (type 3). From 257 on the file is RGB (type 2).
TEST(PngCodec, EncodedFilesReadBackExactlyInTheSmallestKind) {
    // Pictures of n colours (the colour of a pixel is its index times a large odd step,
    // so that colours differ in every channel), 13 pixels wide so that packed rows end
    // inside a byte.
    struct Case {
        int colours;
        std::uint8_t depth, colourType;
    };
    const Case cases[] = {{1, 1, 3},  {2, 1, 3},  {3, 2, 3},   {4, 2, 3},   {5, 4, 3},
                          {16, 4, 3}, {17, 8, 3}, {256, 8, 3}, {257, 8, 2}, {13 * 40, 8, 2}};
    for (const Case& c : cases) {
        // The multiplier is odd, so different indices stay different in the low 24 bits and the
        // picture has exactly the number of colours asked for. The last case gives each of the 520
        // pixels its own.
        const Image picture = Expected(13, 40, [&](int x, int y) {
            return Colour((std::uint32_t(y * 13 + x) % std::uint32_t(c.colours)) * 0x0B0A07u &
                          0xFFFFFFu);
        });
        const Bytes png = EncodePng(picture);
        // Guards the two reads that follow. Depth and colour type sit at bytes 24 and 25, after
        // the 8-byte signature, 8 bytes of chunk length and type, and 4 each of width and height.
        ASSERT_GT(png.size(), 26u) << c.colours;
        EXPECT_EQ(png[24], c.depth) << c.colours << " colours";
        EXPECT_EQ(png[25], c.colourType) << c.colours << " colours";
        Image back;
        std::string error;
        ASSERT_TRUE(DecodePng(png, kMax, kMax, back, error)) << c.colours << ": " << error;
        EXPECT_EQ(back, picture) << c.colours << " colours";
    }
    // A gradient of 24000 different colours, too many for a palette, must still shrink below an
    // eighth of its 72000 raw bytes, that is under 9000.
    const Image smooth = Expected(200, 120, [](int x, int y) { return ComposeColour(x, y, 7); });
    EXPECT_LT(EncodePng(smooth).size(), std::size_t(200 * 120 * 3) / 8);
    EXPECT_TRUE(EncodePng(Image()).empty());
}

// Every kept input of the PNG fuzz target (seeds and crash inputs) passes its checks,
// so a fault once found stays found.
TEST(PngCodec, EveryKeptFuzzInputPassesTheChecks) {
    namespace fs = std::filesystem;
    // The build has to define GLINTRA_SOURCE_DIR, as the corpus is read from the source tree.
    const fs::path corpus = fs::path(GLINTRA_SOURCE_DIR) / "tests" / "fuzz" / "png-corpus";
    ASSERT_TRUE(fs::is_directory(corpus)) << corpus;
    int replayed = 0;
    for (const auto& entry : fs::directory_iterator(corpus)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const Bytes data{std::istreambuf_iterator<char>(in), {}};
        // An empty string means that the checks found nothing; otherwise the text shows up in the
        // failure next to the file's name.
        EXPECT_EQ(test_support::CheckPngInput(data), "") << entry.path().filename();
        ++replayed;
    }
    // Keeps the test from passing on a corpus that has lost its files: at least 11 must have been
    // replayed.
    EXPECT_GT(replayed, 10);
}

}  // namespace
}  // namespace glintra::render
