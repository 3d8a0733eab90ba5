// The PNG reader's own guards, each on a file made to reach it: image data
// longer than the header declares (beyond the 64 KB scratch pass, also spread
// over many IDAT chunks), metadata over its limits, a palette index outside
// the palette in an interlaced picture, and the size named from the header of
// very short files, digit for digit.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "display/png_codec.h"
#include "tests/support/png_fixtures.h"

namespace glintra::render {
namespace {
using namespace fixtures;

constexpr int kMax = 8192;

std::string DecodeError(const Bytes& png) {
    Image out;
    std::string error;
    if (DecodePng(png, kMax, kMax, out, error)) return "decoded";
    EXPECT_TRUE(out.Empty());
    return error;
}

// A file whose zlib data is split into IDAT chunks of at most `piece` bytes.
Bytes PngWithSplitData(const Bytes& ihdr, const Bytes& zdata, std::size_t piece) {
    Bytes png = kSignature;
    const auto add = [&](const Bytes& c) { png.insert(png.end(), c.begin(), c.end()); };
    add(Chunk("IHDR", ihdr));
    for (std::size_t at = 0; at < zdata.size(); at += piece) {
        const std::size_t end = std::min(zdata.size(), at + piece);
        add(Chunk("IDAT", Bytes(zdata.begin() + long(at), zdata.begin() + long(end))));
    }
    add(Chunk("IEND", {}));
    return png;
}

TEST(PngGuards, ImageDataLongerThanDeclaredIsRefusedBeyondTheScratchBuffer) {
    // 300 x 300 RGB declares 300 * 901 = 270 300 bytes of scanlines: four
    // times the 64 KB that the length check inflates at a time.
    const int side = 300;
    const Bytes ihdr = Header(side, side, 8, 2);
    const std::vector<Bytes> rows(side, Bytes(std::size_t(side) * 3, 7));
    const Bytes exact = Scanlines(rows);
    Bytes longer = exact;
    longer.push_back(0);
    Bytes muchLonger = exact;
    muchLonger.insert(muchLonger.end(), std::size_t(200) << 10, 0);
    const std::string tooLong = "damaged PNG file (more image data than its 300 x 300 pixels hold)";

    struct Case {
        const char* what;
        Bytes png;
        std::string result;
    };
    const Case cases[] = {
        {"exact, one chunk", PngFile(ihdr, Deflated(exact, 6)), "decoded"},
        {"exact, 8 KB chunks", PngWithSplitData(ihdr, Deflated(exact, 0), 8192), "decoded"},
        {"one byte more, one chunk", PngFile(ihdr, Deflated(longer, 6)), tooLong},
        {"one byte more, stored, 8 KB chunks", PngWithSplitData(ihdr, Deflated(longer, 0), 8192),
         tooLong},
        {"200 KB more, 8 KB chunks", PngWithSplitData(ihdr, Deflated(muchLonger, 6), 8192),
         tooLong},
        {"one byte more, 1-byte chunks", PngWithSplitData(ihdr, Deflated(longer, 9), 1), tooLong},
    };
    for (const Case& c : cases) EXPECT_EQ(DecodeError(c.png), c.result) << c.what;
}

// zlib data of `raw` whose deflate stream is left open after a flush, with
// the bytes of `more` and the stream's end in a second part.
std::pair<Bytes, Bytes> FlushedThenRest(const Bytes& raw, const Bytes& more) {
    z_stream z{};
    deflateInit(&z, 6);
    Bytes out(raw.size() + more.size() + 1024);
    z.next_in = const_cast<Bytef*>(raw.data());
    z.avail_in = uInt(raw.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    deflate(&z, Z_SYNC_FLUSH);
    const std::size_t first = out.size() - z.avail_out;
    z.next_in = const_cast<Bytef*>(more.data());
    z.avail_in = uInt(more.size());
    deflate(&z, Z_FINISH);
    out.resize(out.size() - z.avail_out);
    deflateEnd(&z);
    return {Bytes(out.begin(), out.begin() + long(first)),
            Bytes(out.begin() + long(first), out.end())};
}

// The picture ends at IEND: image data in chunks after it is not the
// picture's, and is not counted against its size. A 2 x 2 picture whose
// rows are all in the IDAT before IEND decodes to them, whatever follows.
TEST(PngGuards, ImageDataAfterTheEndIsNotThePictures) {
    const Bytes ihdr = Header(2, 2, 8, 2);
    const Bytes rows = Scanlines({Bytes{10, 20, 30, 40, 50, 60}, Bytes{70, 80, 90, 100, 110, 120}});
    const auto [open, rest] = FlushedThenRest(rows, Bytes(100, 0));
    const auto file = [&](const std::vector<Bytes>& chunks) {
        Bytes png = kSignature;
        for (const Bytes& c : chunks) png.insert(png.end(), c.begin(), c.end());
        return png;
    };
    const struct {
        const char* what;
        Bytes png;
    } cases[] = {
        {"a whole stream, more data after IEND",
         file({Chunk("IHDR", ihdr), Chunk("IDAT", Deflated(rows, 6)), Chunk("IEND", {}),
               Chunk("IDAT", Deflated(Bytes(100, 0), 6))})},
        {"an open stream, its rest of 100 bytes after IEND",
         file({Chunk("IHDR", ihdr), Chunk("IDAT", open), Chunk("IEND", {}), Chunk("IDAT", rest)})},
        {"an open stream, a text chunk and its rest after IEND",
         file({Chunk("IHDR", ihdr), Chunk("IDAT", open), Chunk("IEND", {}),
               Chunk("tEXt", {'a', 0, 'b'}), Chunk("IDAT", rest)})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Image out;
        std::string error;
        ASSERT_TRUE(DecodePng(c.png, kMax, kMax, out, error)) << error;
        ASSERT_EQ(out.Width(), 2);
        ASSERT_EQ(out.Height(), 2);
        EXPECT_EQ(WithoutAlpha(out.Pixel(0, 0)), ComposeColour(10, 20, 30));
        EXPECT_EQ(WithoutAlpha(out.Pixel(1, 1)), ComposeColour(100, 110, 120));
    }
}

TEST(PngGuards, MetadataIsBoundedInAll) {
    const Bytes good = MakePng(1, 1, 8, 2, {{1, 2, 3}});
    // Text chunks of 3.5 MB each: four (14 MB) are read, five (17.5 MB) are
    // more than the 16 MB kept in all.
    Bytes text(std::size_t(7) << 19, 'x');
    text[0] = 'k';
    text[1] = 0;
    Bytes four = good, five = good;
    for (int i = 0; i < 4; ++i) four = WithChunkAfterHeader(four, "tEXt", text);
    five = WithChunkAfterHeader(four, "tEXt", text);
    // A single chunk over 4 MB is passed over unread, so it costs nothing.
    Bytes oneLarge(std::size_t(9) << 19, 'y');  // 4.5 MB
    oneLarge[0] = 'k';
    oneLarge[1] = 0;

    EXPECT_EQ(DecodeError(four), "decoded");
    EXPECT_EQ(DecodeError(five), "damaged PNG file (metadata chunks larger than 16 MiB)");
    EXPECT_EQ(DecodeError(WithChunkAfterHeader(good, "tEXt", oneLarge)), "decoded");
}

TEST(PngGuards, APaletteIndexOutsideThePaletteIsFoundInInterlacedPictures) {
    const Bytes palette = {10, 20, 30, 40, 50, 60};  // two colours
    // Index 3 at (5, 6), in the last pass of the seven.
    const auto sample = [](int x, int y) {
        return std::vector<unsigned>{x == 5 && y == 6 ? 3u : unsigned(x + y) % 2u};
    };
    for (int depth : {2, 8}) {
        EXPECT_EQ(DecodeError(MakeInterlacedPng(9, 9, depth, 3, sample, palette)),
                  "damaged PNG file (palette index 3 outside its 2 colours)")
            << depth << " bits";
    }
    const auto inside = [](int x, int y) { return std::vector<unsigned>{unsigned(x * y) % 2u}; };
    EXPECT_EQ(DecodeError(MakeInterlacedPng(9, 9, 8, 3, inside, palette)), "decoded");
}

TEST(PngGuards, TheSizeIsNamedFromTheHeaderDigitForDigit) {
    // Every byte of both header fields counts, in big-endian order.
    EXPECT_EQ(DecodeError(PngFile(Header(65536, 1, 8, 2), {})),
              "image is 65536 x 1 pixels (allowed 1 x 1 up to 8192 x 8192)");
    EXPECT_EQ(DecodeError(PngFile(Header(0x01020304u, 0x00000A0Bu, 8, 2), {})),
              "image is 16909060 x 2571 pixels (allowed 1 x 1 up to 8192 x 8192)");
    EXPECT_EQ(DecodeError(PngFile(Header(7, 0x0B0A0000u, 8, 2), {})),
              "image is 7 x 185204736 pixels (allowed 1 x 1 up to 8192 x 8192)");
}

TEST(PngGuards, AFileCutInsideTheHeaderStillNamesWhatItHas) {
    const Bytes whole = PngFile(Header(0, 7, 8, 2), {});
    // 24 bytes: signature, length, "IHDR", width and height; the size is
    // named from those. 20 and 23 bytes: the height is not all there.
    EXPECT_EQ(DecodeError(Bytes(whole.begin(), whole.begin() + 24)),
              "image is 0 x 7 pixels (allowed 1 x 1 up to 8192 x 8192)");
    for (long cut : {20L, 23L}) {
        EXPECT_EQ(DecodeError(Bytes(whole.begin(), whole.begin() + cut)),
                  "damaged PNG file (the file ends early)")
            << cut << " bytes";
    }
}

TEST(PngGuards, SixteenBitChannelsAreRoundedEachInItsPlace) {
    // Two pixels of 16-bit RGB and RGBA whose channels all differ, so that a
    // channel read from the wrong place or with the wrong step shows.
    // 0x8080 rounds to 128, 0x0101 to 1, 0xFEFF to 254, 0x7F7F to 127.
    const Bytes rgb = {0x80, 0x80, 0x01, 0x01, 0xFE, 0xFF, 0x7F, 0x7F, 0x00, 0x00, 0xFF, 0xFF};
    const Bytes rgba = {0x80, 0x80, 0x01, 0x01, 0xFE, 0xFF, 0x12, 0x34,
                        0x7F, 0x7F, 0x00, 0x00, 0xFF, 0xFF, 0xAB, 0xCD};
    for (const auto& [what, png] : {std::pair{"RGB 16", MakePng(2, 1, 16, 2, {rgb})},
                                    std::pair{"RGBA 16", MakePng(2, 1, 16, 6, {rgba})}}) {
        Image out;
        std::string error;
        ASSERT_TRUE(DecodePng(png, kMax, kMax, out, error)) << what << ": " << error;
        EXPECT_EQ(out.Pixel(0, 0), ComposeColour(128, 1, 254) | 0xFF000000u) << what;
        EXPECT_EQ(out.Pixel(1, 0), ComposeColour(127, 0, 255) | 0xFF000000u) << what;
    }
}

TEST(PngGuards, InterlacedDataIsMeasuredPassByPass) {
    // Sizes where every pass has several rows and columns: the exact data is
    // read, one byte more is refused.
    const auto sample = [](int x, int y) { return std::vector<unsigned>{unsigned(x ^ y) & 1u}; };
    const Bytes palette = {1, 2, 3, 4, 5, 6};
    for (int side : {16, 25, 33}) {
        EXPECT_EQ(DecodeError(MakeInterlacedPng(side, side, 8, 3, sample, palette)), "decoded")
            << side;
        EXPECT_NE(DecodeError(MakeInterlacedPng(side, side, 8, 3, sample, palette, 1)), "decoded")
            << side << " with a byte more";
        EXPECT_EQ(DecodeError(MakeInterlacedPng(side, side + 7, 1, 0, sample)), "decoded") << side;
    }
}

TEST(PngGuards, AFileCutInsideAChunkChecksumIsRefusedSafely) {
    // The image data runs on in a second IDAT, but the file ends inside the
    // first one's checksum: the length pass must stop at the end of the file.
    const Bytes z = Deflated(Scanlines({{1, 2, 3}, {4, 5, 6}}), 0);
    Bytes png = kSignature;
    for (const Bytes& c :
         {Chunk("IHDR", Header(1, 2, 8, 2)), Chunk("IDAT", Bytes(z.begin(), z.begin() + 5))})
        png.insert(png.end(), c.begin(), c.end());
    for (std::size_t cut = 1; cut <= 4; ++cut) {
        const Bytes shorter(png.begin(), png.end() - long(cut));
        EXPECT_EQ(DecodeError(shorter), "damaged PNG file (the file ends early)") << cut;
    }
}

}  // namespace
}  // namespace glintra::render
