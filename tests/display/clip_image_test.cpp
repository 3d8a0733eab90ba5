// Tests of the exported picture (its size, depth and reduction) and of the
// CF_DIB bytes it is placed on the clipboard as.
#include "display/clip_image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "display/resize.h"
#include "tests/support/test_images.h"

namespace glintra {
namespace {

// A picture whose every pixel differs, to tell a copy from a resample.
Image Gradient(int width, int height, int bits) {
    Image image(width, height, bits);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.SetPixel(x, y, ComposeColour(unsigned(x % 256), unsigned(y % 256), 77, 255));
    }
    return image;
}

// The clip as a viewer without a halftone stretch (Linux) makes it.
bool MakeClipImage(const Image& work, std::int64_t scale, Image& clip, Vision vision = {}) {
    DisplaySimulation sim;
    return glintra::MakeClipImage(sim, work, scale, clip, vision);
}

struct SizeCase {
    int width, height, bits;
    std::int64_t scale;
    int clipWidth, clipHeight;
};

const SizeCase kSizeCases[] = {
    {280, 400, 24, 255, 280, 400},  // full size, no resampling
    {280, 400, 24, 180, 210, 300},  // s = 225
    {280, 400, 32, 180, 210, 300},  // blurred frames are 32 bits deep and stay so
    {40, 60, 24, 0, 10, 10},        // 45 x 40 and 45 x 60 are below 3000: the 10-pixel floor
    {240, 240, 24, 0, 36, 36},      // the start value of scale: 15 %
    {300, 300, 32, 254, 299, 299},
    {100, 20, 24, 105, 50, 10},  // one side on the floor, the other not
    {454, 454, 24, 105, 227, 227},
};

TEST(MakeClipImage, TakesTheSizeTheScaleShowsAndKeepsTheDepth) {
    for (const SizeCase& c : kSizeCases) {
        Image clip;
        ASSERT_TRUE(MakeClipImage(Gradient(c.width, c.height, c.bits), c.scale, clip));
        EXPECT_EQ(clip.Width(), c.clipWidth) << c.width << "x" << c.height << " scale " << c.scale;
        EXPECT_EQ(clip.Height(), c.clipHeight)
            << c.width << "x" << c.height << " scale " << c.scale;
        EXPECT_EQ(clip.BitsPerPixel(), c.bits);
    }
}

TEST(MakeClipImage, FullSizeIsAnExactCopy) {
    // Noise, since the cubic filter at a factor of 1 leaves a linear ramp as it is.
    std::mt19937 rng(12);
    for (int bits : {24, 32}) {
        const Image work = NoiseImage(33, 17, bits, rng);
        Image clip;
        ASSERT_TRUE(MakeClipImage(work, 255, clip));
        EXPECT_EQ(clip, work) << bits;
        Image again;
        ASSERT_TRUE(MakeClipImage(work, 255, again));
        EXPECT_EQ(again, clip) << bits;
    }
}

TEST(MakeClipImage, ReductionOfAPlainPictureKeepsItsColourAndOpacity) {
    const Colour colour = ComposeColour(200, 40, 90, 255);
    for (int bits : {24, 32}) {
        Image clip;
        ASSERT_TRUE(MakeClipImage(Filled(120, 90, bits, colour), 105, clip));
        ASSERT_EQ(clip.Width(), 60);
        ASSERT_EQ(clip.Height(), 45);
        for (int y = 0; y < clip.Height(); y += 11) {
            for (int x = 0; x < clip.Width(); x += 7) ASSERT_EQ(clip.Pixel(x, y), colour) << bits;
        }
    }
}

TEST(MakeClipImage, ReductionIsTheCubicFilter) {
    // Grey 128 with a white column 10 and a black row 7, 20 x 20, halved at
    // scale 105 (20 x 150 = 3000). At the factor 1/2 the taps at 0.5, 1.5,
    // 2.5 and 3.5 pixels from a target centre weigh 901, 295, -27 and -17
    // (/2304, from the kernel at a quarter of those distances), renormalised
    // where the picture ends. The rows are reduced first (equal factors),
    // each step rounded: the white column becomes 127, 144, 178, 127 in
    // columns 3 to 6, and the black row darkens target rows 2 to 5.
    const int expected[10][10] = {
        {128, 128, 128, 127, 144, 178, 127, 128, 128, 128},
        {128, 128, 128, 127, 144, 178, 127, 128, 128, 128},
        {130, 130, 130, 128, 146, 180, 128, 130, 130, 130},
        {78, 78, 78, 77, 88, 108, 77, 78, 78, 78},
        {112, 112, 112, 111, 126, 155, 111, 112, 112, 112},
        {129, 129, 129, 128, 145, 179, 128, 129, 129, 129},
        {128, 128, 128, 127, 144, 178, 127, 128, 128, 128},
        {128, 128, 128, 127, 144, 178, 127, 128, 128, 128},
        {128, 128, 128, 127, 144, 178, 127, 128, 128, 128},
        {128, 128, 128, 127, 144, 178, 127, 128, 128, 128},
    };
    for (int bits : {24, 32}) {
        Image work(20, 20, bits);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) {
                const unsigned v = y == 7 ? 0 : x == 10 ? 255 : 128;
                work.SetPixel(x, y, ComposeColour(v, v, v, 255));
            }
        Image clip;
        ASSERT_TRUE(MakeClipImage(work, 105, clip));
        ASSERT_EQ(clip.Width(), 10);
        ASSERT_EQ(clip.Height(), 10);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) {
                const unsigned v = unsigned(expected[y][x]);
                EXPECT_EQ(clip.Pixel(x, y), ComposeColour(v, v, v, 255))
                    << x << "," << y << " depth " << bits;
            }
    }
}

// The copy holds the picture the viewer shows: reduced first, then seen
// through the vision.
TEST(MakeClipImage, AVisionSeesTheReducedPicture) {
    const Vision deutan{VisionKind::Deutan, 64};
    for (int bits : {24, 32}) {
        const Image work = Gradient(120, 90, bits);
        for (std::int64_t scale : {105, 255}) {
            Image plain, seen;
            ASSERT_TRUE(MakeClipImage(work, scale, plain));
            ASSERT_TRUE(MakeClipImage(work, scale, seen, deutan));
            ASSERT_EQ(seen.Width(), plain.Width());
            ASSERT_EQ(seen.BitsPerPixel(), bits);
            for (int y = 0; y < seen.Height(); y += 7)
                for (int x = 0; x < seen.Width(); x += 5)
                    ASSERT_EQ(seen.Pixel(x, y), SeeColour(plain.Pixel(x, y), deutan))
                        << bits << " bits, scale " << scale << " at " << x << "," << y;
        }
    }
    Image clip;
    EXPECT_FALSE(MakeClipImage(Image(), 255, clip, deutan));
}

TEST(MakeClipImage, NoPictureExportsNothing) {
    Image clip = Filled(3, 3, 24, 0x123456);
    const Image before = clip;
    EXPECT_FALSE(MakeClipImage(Image(), 180, clip));
    EXPECT_EQ(clip, before);
}

// A stand-in for the platform's halftone stretch that counts its calls.
int g_stretchCalls = 0;
bool g_stretchSucceeds = true;
bool CountingStretch(const Image&, Image& out, int width, int height) {
    ++g_stretchCalls;
    if (!g_stretchSucceeds) return false;
    out = Filled(width, height, 24, 0x00FF00);
    return true;
}

class ClipHalftoneTest : public ::testing::Test {
  protected:
    ClipHalftoneTest() {
        g_stretchCalls = 0;
        g_stretchSucceeds = true;
    }
    DisplaySimulation sim{CountingStretch};  // as the viewer's, on Windows
};

TEST_F(ClipHalftoneTest, OnlyLargeUnblurredPicturesGoThroughTheHalftoneStretch) {
    struct Case {
        int width, height, bits;
        int calls;
    };
    const Case cases[] = {{81, 81, 24, 1}, {81, 81, 32, 0}, {80, 200, 24, 0}, {200, 80, 24, 0}};
    for (const Case& c : cases) {
        g_stretchCalls = 0;
        Image clip;
        ASSERT_TRUE(MakeClipImage(sim, Gradient(c.width, c.height, c.bits), 105, clip));
        EXPECT_EQ(g_stretchCalls, c.calls) << c.width << "x" << c.height << "x" << c.bits;
        EXPECT_EQ(clip.BitsPerPixel(), c.bits);
    }
}

TEST_F(ClipHalftoneTest, AFailedReductionExportsTheFullPicture) {
    g_stretchSucceeds = false;
    const Image work = Gradient(200, 100, 24);
    Image clip;
    ASSERT_TRUE(MakeClipImage(sim, work, 105, clip));
    EXPECT_EQ(g_stretchCalls, 1);
    EXPECT_EQ(clip, work);
}

std::uint32_t Read32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 |
           std::uint32_t(bytes[at + 2]) << 16 | std::uint32_t(bytes[at + 3]) << 24;
}

TEST(PackDib, HeaderOfA24BitPicture) {
    const std::vector<std::uint8_t> dib = PackDib(Gradient(3, 2, 24));
    const std::vector<std::uint8_t> header(dib.begin(), dib.begin() + 40);
    const std::vector<std::uint8_t> expected = {
        40, 0, 0, 0,              // header size
        3,  0, 0, 0,              // width
        2,  0, 0, 0,              // height, positive: bottom-up
        1,  0,                    // planes
        24, 0,                    // bits per pixel
        0,  0, 0, 0,              // BI_RGB
        24, 0, 0, 0,              // image size: two rows of 9 bytes padded to 12
        0,  0, 0, 0, 0, 0, 0, 0,  // resolution
        0,  0, 0, 0, 0, 0, 0, 0,  // no colour table
    };
    EXPECT_EQ(header, expected);
    EXPECT_EQ(dib.size(), 40u + 24u);
}

TEST(PackDib, RowsRunBottomUpWithTheirPadding) {
    Image image(3, 2, 24);
    image.SetPixel(0, 0, ComposeColour(1, 2, 3));     // top left
    image.SetPixel(0, 1, ComposeColour(10, 20, 30));  // bottom left
    image.SetPixel(2, 1, ComposeColour(40, 50, 60));  // bottom right
    const std::vector<std::uint8_t> dib = PackDib(image);
    // First row in the block: the bottom row, blue, green, red per pixel.
    EXPECT_EQ(std::vector<std::uint8_t>(dib.begin() + 40, dib.begin() + 52),
              (std::vector<std::uint8_t>{30, 20, 10, 0, 0, 0, 60, 50, 40, 0, 0, 0}));
    EXPECT_EQ(std::vector<std::uint8_t>(dib.begin() + 52, dib.begin() + 55),
              (std::vector<std::uint8_t>{3, 2, 1}));
}

TEST(PackDib, ThirtyTwoBitPixelsAreOpaque) {
    Image image(5, 3, 32);  // every byte 0, alpha included
    image.SetPixel(4, 0, ComposeColour(9, 8, 7, 0));
    const std::vector<std::uint8_t> dib = PackDib(image);
    ASSERT_EQ(dib.size(), 40u + 5u * 3u * 4u);
    EXPECT_EQ(dib[14], 32);
    EXPECT_EQ(Read32(dib, 8), 3u);
    EXPECT_EQ(Read32(dib, 20), 60u);
    for (std::size_t i = 40; i < dib.size(); i += 4) {
        EXPECT_EQ(dib[i + 3], 255) << "pixel " << (i - 40) / 4;
    }
    // The top-right pixel is the last one of the block; its colour survives.
    EXPECT_EQ(std::vector<std::uint8_t>(dib.end() - 4, dib.end()),
              (std::vector<std::uint8_t>{7, 8, 9, 255}));
}

TEST(PackDib, ClipOfAReducedFrameDescribesItsOwnSize) {
    Image clip;
    ASSERT_TRUE(MakeClipImage(Gradient(280, 400, 32), 180, clip));
    const std::vector<std::uint8_t> dib = PackDib(clip);
    EXPECT_EQ(Read32(dib, 4), 210u);
    EXPECT_EQ(Read32(dib, 8), 300u);
    EXPECT_EQ(dib[14], 32);
    EXPECT_EQ(dib.size(), 40u + 210u * 300u * 4u);
}

}  // namespace
}  // namespace glintra
