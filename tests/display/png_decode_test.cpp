// The PNG reader and writer against libspng, the reference. The reader gives
// libspng's pixels for every file of PngSuite (every colour type, bit depth,
// filter, interlacing, odd sizes, ancillary chunks) and for pictures libspng
// writes with each filter alone, whose rows of 1 to 8 bytes a pixel reach
// every branch of the unfiltering, and refuses every file of PngSuite that is
// damaged on purpose (x*.png) as libspng does. The writer's files at every
// level read back in libspng as the picture; at the default level a palette
// picture is never larger than libspng's own at zlib level 9, which the
// writer used before, and no picture of the README more than 1 % larger.
#include <gtest/gtest.h>
#include <spng.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "display/png_codec.h"
#include "tests/support/counting_allocator.h"
#include "tests/support/png_fixtures.h"

namespace glintra::render {
namespace {
using fixtures::Bytes;

constexpr int kMax = 8192;

struct ContextFree {
    void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};
using Context = std::unique_ptr<spng_ctx, ContextFree>;

// libspng's decode of the whole file as 16-bit RGBA, rounded to 8 bits as
// the reader rounds; false where libspng refuses the file.
bool ReferenceDecode(const Bytes& png, Image& out) {
    Context ctx(spng_ctx_new(0));
    spng_set_crc_action(ctx.get(), SPNG_CRC_ERROR, SPNG_CRC_ERROR);
    spng_set_png_buffer(ctx.get(), png.data(), png.size());
    spng_ihdr ihdr{};
    std::size_t size = 0;
    if (spng_get_ihdr(ctx.get(), &ihdr) ||
        spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA16, &size)) {
        return false;
    }
    std::vector<std::uint16_t> rgba(size / 2);
    if (spng_decode_image(ctx.get(), rgba.data(), size, SPNG_FMT_RGBA16, 0) ||
        spng_decode_chunks(ctx.get())) {
        return false;
    }
    const auto round = [](std::uint16_t v) {
        return int((std::uint32_t(v) * 255u + 32767u) / 65535u);
    };
    out = Image(int(ihdr.width), int(ihdr.height), 24);
    for (int y = 0; y < out.Height(); ++y)
        for (int x = 0; x < out.Width(); ++x) {
            const std::uint16_t* p = &rgba[(std::size_t(y) * ihdr.width + std::size_t(x)) * 4];
            out.SetPixel(x, y, ComposeColour(round(p[0]), round(p[1]), round(p[2])));
        }
    return true;
}

Bytes ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes{std::istreambuf_iterator<char>(in), {}};
}

TEST(PngDecode, EveryPngSuiteFileReadsAsLibspngReadsItOrIsRefusedByBoth) {
    namespace fs = std::filesystem;
    const fs::path suite = GLINTRA_PNGSUITE_DIR;
    if (!fs::is_directory(suite)) GTEST_SKIP() << "no PngSuite at " << suite;
    int read = 0, refused = 0;
    for (const auto& entry : fs::directory_iterator(suite)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".png") continue;
        const Bytes png = ReadFile(entry.path());
        Image mine, reference;
        std::string error;
        const bool decoded = DecodePng(png, kMax, kMax, mine, error);
        if (name[0] == 'x') {  // damaged on purpose
            EXPECT_FALSE(decoded) << name;
            EXPECT_FALSE(ReferenceDecode(png, reference)) << name;
            ++refused;
            continue;
        }
        ASSERT_TRUE(ReferenceDecode(png, reference)) << name;
        ASSERT_TRUE(decoded) << name << ": " << error;
        EXPECT_EQ(mine, reference) << name;
        ++read;
    }
    EXPECT_GT(read, 150);
    EXPECT_GT(refused, 10);
}

// The chunks from the image data on are walked by the reader itself: each
// checked as libspng checks those before it, in libspng's words.
TEST(PngDecode, TheChunksFromTheImageDataOnAreCheckedUpToIend) {
    using fixtures::Chunk;
    using fixtures::Header;
    const Bytes z = fixtures::Deflated(fixtures::Scanlines({{1, 2, 3}}));
    // The file from its signature to the image data, then `rest`.
    const auto file = [&](const std::vector<Bytes>& rest) {
        Bytes png = fixtures::kSignature;
        for (const Bytes& c : {Chunk("IHDR", Header(1, 1, 8, 2)), Chunk("IDAT", z)}) {
            png.insert(png.end(), c.begin(), c.end());
        }
        for (const Bytes& c : rest) png.insert(png.end(), c.begin(), c.end());
        return png;
    };
    // A chunk header of the given length whose data the file does not hold.
    const auto header = [](std::uint32_t length) {
        Bytes h;
        fixtures::PutBig(h, length);
        h.insert(h.end(), {'t', 'E', 'X', 't'});
        return h;
    };
    const Bytes iend = Chunk("IEND", {});
    struct Case {
        const char* what;
        Bytes png;
        std::string result;
    };
    const Case cases[] = {
        {"text after the image data", file({Chunk("tEXt", {'a', 0, 'b'}), iend}), "decoded"},
        {"anything after IEND", file({iend, Chunk("IDAT", z), {1, 2, 3}}), "decoded"},
        {"a broken text checksum after the image data",
         file({Chunk("tEXt", {'a', 0, 'b'}, true), iend}), "invalid chunk checksum"},
        {"image data after a text chunk", file({Chunk("tEXt", {'a', 0}), Chunk("IDAT", z), iend}),
         "invalid chunk position"},
        {"a palette after the image data", file({Chunk("PLTE", {1, 2, 3}), iend}),
         "invalid chunk position"},
        {"an unknown critical chunk", file({Chunk("ABCD", {}), iend}), "unknown critical chunk"},
        {"IEND with data", file({Chunk("IEND", {0})}), "invalid chunk length"},
        {"a length of 2^31 - 1 the file does not hold", file({header(0x7FFFFFFFu)}),
         "the file ends early"},
        {"a length of 2^31", file({header(0x80000000u)}), "chunk exceeds maximum standard length"},
        {"a chunk header cut short", file({{0, 0, 0, 0, 'I', 'E'}}), "the file ends early"},
    };
    for (const Case& c : cases) {
        Image out;
        std::string error;
        const bool decoded = DecodePng(c.png, kMax, kMax, out, error);
        EXPECT_EQ(decoded ? "decoded" : error,
                  c.result == "decoded" ? c.result : "damaged PNG file (" + c.result + ")")
            << c.what;
    }
}

// The zlib stream of `raw` flushed to a byte boundary but not ended: no last
// block, no checksum, as a writer that stopped after the last row leaves it.
Bytes OpenStream(const Bytes& raw) {
    z_stream z{};
    deflateInit(&z, 6);
    Bytes out(raw.size() + 1024);
    z.next_in = const_cast<Bytef*>(raw.data());
    z.avail_in = uInt(raw.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    deflate(&z, Z_SYNC_FLUSH);
    out.resize(out.size() - z.avail_out);
    deflateEnd(&z);
    return out;
}

TEST(PngDecode, AStreamThatStopsAfterTheLastRowHoldsThePictureAndNoMore) {
    const Bytes rows = fixtures::Scanlines({{10, 20, 30, 40, 50, 60}, {70, 80, 90, 100, 110, 120}});
    Bytes longer = rows;
    longer.push_back(0);
    const Bytes fewer(rows.begin(), rows.begin() + 7);  // the first row only
    Bytes badChecksum = fixtures::Deflated(rows, 6);
    badChecksum.back() ^= 1;
    Bytes trailing = fixtures::Deflated(rows, 6);
    trailing.insert(trailing.end(), {1, 2, 3});
    const std::string ok = "decoded";
    struct Case {
        const char* what;
        Bytes zdata;
        std::string result;
    };
    const Case cases[] = {
        {"an open stream of the rows", OpenStream(rows), ok},
        {"an open stream of a byte more", OpenStream(longer),
         "damaged PNG file (more image data than its 2 x 2 pixels hold)"},
        {"an open stream of one row", OpenStream(fewer),
         "damaged PNG file (image data ends before the last row)"},
        {"a wrong checksum", badChecksum, "damaged PNG file (IDAT stream error)"},
        {"bytes after the stream's end", trailing, ok},
    };
    for (const Case& c : cases) {
        Image out;
        std::string error;
        const Bytes png = fixtures::PngFile(fixtures::Header(2, 2, 8, 2), c.zdata);
        const bool decoded = DecodePng(png, kMax, kMax, out, error);
        EXPECT_EQ(decoded ? ok : error, c.result) << c.what;
        if (decoded) {
            EXPECT_EQ(out.Pixel(1, 1) & 0xFFFFFFu, ComposeColour(100, 110, 120)) << c.what;
        }
    }
}

TEST(PngDecode, PicturesAfterTheFirstReuseTheReadersMemoryAndReadAsTheirOwn) {
    // Frames as the always-on check reads them, one after the other with the
    // same buffers and the same picture: each reads as it does alone (no
    // byte of the one before shows), and once a frame of the size has been
    // read, the next takes no frame-sized memory.
    std::mt19937 rng(4);
    const auto frame = [&rng](int w, int h, int colours) {
        Image image(w, h, 24);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                image.SetPixel(x, y, Colour(rng() % unsigned(colours)) * 0x030507u & 0xFFFFFFu);
            }
        return image;
    };
    const Image frames[] = {frame(300, 200, 1000), frame(300, 200, 40), frame(31, 7, 3),
                            frame(300, 200, 1000), frame(299, 201, 5000)};
    PngReadBuffers buffers;
    Image reused;
    for (std::size_t i = 0; i < std::size(frames); ++i) {
        const Bytes png = EncodePng(frames[i]);
        std::string error;
        const std::size_t before = test_support::AllocatedBytes();
        ASSERT_TRUE(DecodePng(png, kMax, kMax, reused, error, buffers)) << i << ": " << error;
        const std::size_t taken = test_support::AllocatedBytes() - before;
        EXPECT_EQ(reused, frames[i]) << "frame " << i;
        if (i == 1 || i == 3) {
            EXPECT_LT(taken, std::size_t(16) << 10) << "frame " << i;
        }
    }
}

// A picture of random samples in the given PNG format, written by libspng
// with one filter for every row (or its choice per row).
Bytes LibspngWrites(int w, int h, int depth, int colourType, int filterChoice, std::mt19937& rng) {
    Context ctx(spng_ctx_new(SPNG_CTX_ENCODER));
    spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
    spng_set_option(ctx.get(), SPNG_FILTER_CHOICE, filterChoice);
    spng_ihdr ihdr{};
    ihdr.width = std::uint32_t(w);
    ihdr.height = std::uint32_t(h);
    ihdr.bit_depth = std::uint8_t(depth);
    ihdr.color_type = std::uint8_t(colourType);
    EXPECT_EQ(spng_set_ihdr(ctx.get(), &ihdr), 0);
    if (colourType == 3) {
        spng_plte plte{};
        plte.n_entries = 1u << depth;
        for (std::uint32_t i = 0; i < plte.n_entries; ++i) {
            plte.entries[i] = {std::uint8_t(rng()), std::uint8_t(rng()), std::uint8_t(rng()), 255};
        }
        EXPECT_EQ(spng_set_plte(ctx.get(), &plte), 0);
    }
    const int channels = colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1;
    std::vector<std::uint8_t> image(std::size_t(h) * ((std::size_t(w) * channels * depth + 7) / 8));
    // Runs of repeated bytes among the noise, so that each filter meets both.
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = rng() % 4 == 0 ? 0x5A : std::uint8_t(rng());
    EXPECT_EQ(spng_encode_image(ctx.get(), image.data(), image.size(), SPNG_FMT_PNG,
                                SPNG_ENCODE_FINALIZE),
              0);
    std::size_t length = 0;
    int error = 0;
    void* buffer = spng_get_png_buffer(ctx.get(), &length, &error);
    const auto* data = static_cast<const std::uint8_t*>(buffer);
    Bytes png(data, data + length);
    std::free(buffer);
    return png;
}

TEST(PngDecode, EachFilterOnEachPixelSizeReadsAsLibspngReadsIt) {
    struct Format {
        int depth, colourType;
    };
    const Format formats[] = {{1, 0}, {2, 0}, {4, 0}, {8, 0}, {16, 0}, {8, 2}, {16, 2},
                              {1, 3}, {4, 3}, {8, 3}, {8, 4}, {16, 4}, {8, 6}, {16, 6}};
    const int filters[] = {SPNG_FILTER_CHOICE_NONE,  SPNG_FILTER_CHOICE_SUB,
                           SPNG_FILTER_CHOICE_UP,    SPNG_FILTER_CHOICE_AVG,
                           SPNG_FILTER_CHOICE_PAETH, SPNG_FILTER_CHOICE_ALL};
    std::mt19937 rng(27);
    for (const Format& f : formats)
        for (const int filter : filters) {
            const Bytes png = LibspngWrites(13, 7, f.depth, f.colourType, filter, rng);
            Image mine, reference;
            std::string error;
            ASSERT_TRUE(ReferenceDecode(png, reference));
            ASSERT_TRUE(DecodePng(png, kMax, kMax, mine, error)) << error;
            EXPECT_EQ(mine, reference)
                << f.depth << "-bit colour type " << f.colourType << ", filter choice " << filter;
        }
}

// The picture written by libspng as the writer wrote it before: zlib level 9
// and memory level 9, palette rows unfiltered and RGB rows with libspng's
// choice of filter.
std::size_t LibspngLevel9Bytes(const Image& picture, const Bytes& ours) {
    // The kind and palette are the writer's own (the reader keeps no palette).
    const std::uint8_t depth = ours[24], colourType = ours[25];
    Context ctx(spng_ctx_new(SPNG_CTX_ENCODER));
    spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
    spng_set_option(ctx.get(), SPNG_IMG_COMPRESSION_LEVEL, 9);
    spng_set_option(ctx.get(), SPNG_IMG_MEM_LEVEL, 9);
    spng_set_option(ctx.get(), SPNG_FILTER_CHOICE,
                    colourType == 3 ? SPNG_FILTER_CHOICE_NONE : SPNG_FILTER_CHOICE_ALL);
    spng_ihdr ihdr{};
    ihdr.width = std::uint32_t(picture.Width());
    ihdr.height = std::uint32_t(picture.Height());
    ihdr.bit_depth = depth;
    ihdr.color_type = colourType;
    spng_set_ihdr(ctx.get(), &ihdr);
    const int w = picture.Width();
    std::vector<std::uint8_t> image;
    if (colourType == 3) {
        // PLTE follows IHDR: its colours give each pixel's index.
        const std::size_t count = (std::size_t(ours[33]) << 24 | std::size_t(ours[34]) << 16 |
                                   std::size_t(ours[35]) << 8 | ours[36]) /
                                  3;
        spng_plte plte{};
        plte.n_entries = std::uint32_t(count);
        for (std::size_t i = 0; i < count; ++i) {
            plte.entries[i] = {ours[41 + 3 * i], ours[42 + 3 * i], ours[43 + 3 * i], 255};
        }
        spng_set_plte(ctx.get(), &plte);
        const std::size_t rowBytes = (std::size_t(w) * depth + 7) / 8;
        image.assign(rowBytes * std::size_t(picture.Height()), 0);
        for (int y = 0; y < picture.Height(); ++y)
            for (int x = 0; x < w; ++x) {
                const Colour c = picture.Pixel(x, y) & 0xFFFFFFu;
                std::size_t i = 0;
                while (ComposeColour(plte.entries[i].red, plte.entries[i].green,
                                     plte.entries[i].blue) != c)
                    ++i;
                const std::size_t bit = std::size_t(x) * depth;
                image[std::size_t(y) * rowBytes + bit / 8] |=
                    std::uint8_t(i << (8 - depth - bit % 8));
            }
    } else {
        for (int y = 0; y < picture.Height(); ++y)
            for (int x = 0; x < w; ++x) {
                const Colour c = picture.Pixel(x, y);
                image.insert(image.end(), {std::uint8_t(RedOf(c)), std::uint8_t(GreenOf(c)),
                                           std::uint8_t(BlueOf(c))});
            }
    }
    spng_encode_image(ctx.get(), image.data(), image.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
    std::size_t length = 0;
    int error = 0;
    void* buffer = spng_get_png_buffer(ctx.get(), &length, &error);
    std::free(buffer);
    return length;
}

TEST(PngEncode, EveryLevelWritesThePictureAndTheDefaultPaletteNoLargerThanZlibLevel9Did) {
    std::mt19937 rng(27);
    const auto picture = [&rng](int w, int h, int colours) {
        Image image(w, h, 24);
        std::vector<Colour> palette;
        for (int i = 0; i < colours; ++i) palette.push_back(Colour(rng()) & 0xFFFFFFu);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Runs and gradients among the noise, as a watch face has them.
                const int i =
                    (x / 7 + y / 5) % 3 == 0 ? int(rng() % unsigned(colours)) : (x + y) % colours;
                image.SetPixel(x, y,
                               colours > 256 ? ComposeColour(x * 3, y * 5, (x ^ y) & 255)
                                             : palette[std::size_t(i)]);
            }
        return image;
    };
    struct Case {
        const char* what;
        Image image;
    };
    const Case cases[] = {{"2 colours, 1 bit", picture(61, 9, 2)},
                          {"4 colours, 2 bits", picture(13, 30, 4)},
                          {"16 colours, 4 bits", picture(99, 40, 16)},
                          {"64 colours, 8 bits", picture(120, 50, 64)},
                          {"RGB", picture(97, 63, 1000)}};
    for (const Case& c : cases) {
        for (const PngLevel level : {PngLevel::kFast, PngLevel::kDefault, PngLevel::kSmall}) {
            const Bytes png = EncodePng(c.image, level);
            Image back;
            ASSERT_TRUE(ReferenceDecode(png, back)) << c.what;
            EXPECT_EQ(back, c.image) << c.what << " at level " << int(level);
            // Palette rows keep zlib's level 9 at the default; RGB rows are
            // held to zlib 9 on the README's pictures below.
            if (level == PngLevel::kDefault && png[25] == 3) {
                EXPECT_LE(png.size(), LibspngLevel9Bytes(c.image, png)) << c.what;
            }
        }
    }
}

// The rule the default level was chosen by: no picture of the README grows
// by more than 1 % against zlib's level 9; small writes less than the default.
TEST(PngEncode, OnTheReadmePicturesTheDefaultIsWithinOnePercentOfZlib9AndSmallIsSmaller) {
    namespace fs = std::filesystem;
    const fs::path docs = fs::path(GLINTRA_SOURCE_DIR) / "docs";
    for (const fs::directory_entry& entry : fs::directory_iterator(docs)) {
        if (entry.path().extension() != ".png") continue;
        const std::string name = entry.path().filename().string();
        Image picture;
        std::string error;
        ASSERT_TRUE(DecodePng(ReadFile(entry.path()), kMax, kMax, picture, error)) << name;
        const Bytes png = EncodePng(picture, PngLevel::kDefault);
        EXPECT_LE(png.size() * 100, LibspngLevel9Bytes(picture, png) * 101) << name;
        // Most of these RGB screenshots are written unfiltered: read back as well.
        Image back;
        ASSERT_TRUE(ReferenceDecode(png, back)) << name;
        EXPECT_EQ(back, picture) << name;
        EXPECT_LT(EncodePng(picture, PngLevel::kSmall).size(), png.size()) << name;
    }
}

}  // namespace
}  // namespace glintra::render
