// Every vector path this machine can run against the plain loops: the same
// bytes on noise pictures of odd sizes, both depths, padding included.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "display/blur.h"
#include "display/frame_tables.h"
#include "display/pixel_map.h"
#include "display/resize.h"
#include "display/simd.h"
#include "tests/support/test_images.h"

namespace glintra {
namespace {

// Runs the test body at one level and puts the machine's level back after.
class ScopedSimdLevel {
  public:
    explicit ScopedSimdLevel(SimdLevel level) : before_(ActiveSimdLevel()) {
        SetActiveSimdLevel(level);
    }
    ~ScopedSimdLevel() { SetActiveSimdLevel(before_); }

  private:
    SimdLevel before_;
};

// The levels above plain that this machine supports.
std::vector<SimdLevel> VectorLevels() {
    std::vector<SimdLevel> levels;
    for (SimdLevel l : {SimdLevel::Sse2, SimdLevel::Ssse3, SimdLevel::Avx2}) {
        if (int(l) <= int(MachineSimdLevel())) levels.push_back(l);
    }
    return levels;
}

// Tables of random colours, so that every entry read shows in the result.
FrameTables RandomTables(std::mt19937& rng) {
    FrameTables t;
    for (Colour& c : t.framePalette) c = Colour(rng());
    for (Colour& c : t.levelLut) c = Colour(rng());
    return t;
}

// Noise, with the first row running through every channel value, so that
// every MIP quarter and AMOLED level boundary is crossed.
Image TestPicture(int width, int height, int bits, std::mt19937& rng) {
    Image image = NoiseImage(width, height, bits, rng);
    for (int x = 0; x < width; ++x) {
        image.SetPixel(x, 0,
                       ComposeColour(unsigned(x) & 255u, unsigned(7 * x + 3) & 255u,
                                     unsigned(255 - x) & 255u, unsigned(x) & 255u));
    }
    return image;
}

struct Size {
    int width, height;
};
// Widths on either side of the 16- and 32-pixel blocks, and a full row of
// channel values; 24-bit rows of these widths are padded by 1 to 3 bytes.
const Size kSizes[] = {{1, 1},  {3, 2},  {15, 3}, {16, 2}, {17, 5}, {31, 2},  {32, 3},
                       {33, 4}, {47, 2}, {63, 3}, {65, 2}, {97, 3}, {256, 2}, {257, 3}};

TEST(SimdPaths, MachineLevelIsReported) {
    // Not a check of the hardware: a record in the test log of what ran.
    std::printf("vector level of this machine: %s, in use: %s\n",
                std::string(SimdLevelName(MachineSimdLevel())).c_str(),
                std::string(SimdLevelName(ActiveSimdLevel())).c_str());
    SimdLevel parsed = SimdLevel::Plain;
    EXPECT_TRUE(ParseSimdLevel("avx2", parsed));
    EXPECT_EQ(parsed, SimdLevel::Avx2);
    EXPECT_FALSE(ParseSimdLevel("AVX-512", parsed));
}

TEST(SimdPaths, ColourMappingInPlaceMatchesPlain) {
    std::mt19937 rng(11);
    for (SimdLevel level : VectorLevels()) {
        for (int bits : {24, 32}) {
            for (const Size& s : kSizes) {
                for (std::int64_t mode : {0, 1}) {
                    const FrameTables tables = RandomTables(rng);
                    const Image picture = TestPicture(s.width, s.height, bits, rng);
                    Image plain = picture, fast = picture;
                    {
                        ScopedSimdLevel forced(SimdLevel::Plain);
                        ApplyColourFilter(plain, tables, DisplayKind(mode));
                    }
                    {
                        ScopedSimdLevel forced(level);
                        ApplyColourFilter(fast, tables, DisplayKind(mode));
                    }
                    ASSERT_EQ(fast, plain) << SimdLevelName(level) << " " << bits << "-bit "
                                           << s.width << "x" << s.height << " mode " << mode;
                }
            }
        }
    }
}

TEST(SimdPaths, ColourMappingIntoWordsMatchesPlainAndStaysInside) {
    std::mt19937 rng(12);
    constexpr std::uint32_t kGuard = 0x5A5A5A5Au;
    constexpr std::size_t kGuardWords = 8;
    for (SimdLevel level : VectorLevels()) {
        for (int bits : {24, 32}) {
            for (const Size& s : kSizes) {
                for (std::int64_t mode : {0, 1}) {
                    for (std::uint32_t flip : {0u, 0xFFFFFFFFu}) {
                        const FrameTables tables = RandomTables(rng);
                        const Image picture = TestPicture(s.width, s.height, bits, rng);
                        const std::size_t pixels = std::size_t(s.width) * std::size_t(s.height);
                        std::vector<std::uint32_t> plain(pixels + kGuardWords, kGuard);
                        std::vector<std::uint32_t> fast(pixels + kGuardWords, kGuard);
                        {
                            ScopedSimdLevel forced(SimdLevel::Plain);
                            MapColoursIntoWords(picture, tables, DisplayKind(mode), plain.data(),
                                                flip);
                        }
                        {
                            ScopedSimdLevel forced(level);
                            MapColoursIntoWords(picture, tables, DisplayKind(mode), fast.data(),
                                                flip);
                        }
                        ASSERT_EQ(fast, plain)
                            << SimdLevelName(level) << " " << bits << "-bit " << s.width << "x"
                            << s.height << " mode " << mode << " flip " << flip;
                        for (std::size_t i = pixels; i < fast.size(); ++i)
                            ASSERT_EQ(fast[i], kGuard);
                    }
                }
            }
        }
    }
}

TEST(SimdPaths, VisibilityBlurMatchesPlain) {
    std::mt19937 rng(13);
    // Boxes from the pixel itself to the widest and the tallest; pictures
    // narrower and lower than the box included.
    const std::int64_t blurs[] = {1, 7, 12, 20, 85, 170, 249, 255};
    const Size sizes[] = {{1, 1}, {7, 3}, {8, 30}, {9, 2}, {17, 17}, {31, 40}, {33, 5}, {100, 3}};
    for (SimdLevel level : VectorLevels()) {
        for (const Size& s : sizes) {
            for (std::int64_t blur : blurs) {
                const Image picture = NoiseImage(s.width, s.height, 32, rng);
                BlurBuffers buffers;
                buffers.Allocate(s.width, s.height);
                Image plain = picture, fast = picture;
                {
                    ScopedSimdLevel forced(SimdLevel::Plain);
                    VisibilityBlur(plain, blur, buffers);
                }
                {
                    ScopedSimdLevel forced(level);
                    VisibilityBlur(fast, blur, buffers);
                }
                ASSERT_EQ(fast, plain) << SimdLevelName(level) << " " << s.width << "x" << s.height
                                       << " blur " << blur;
            }
        }
    }
}

TEST(SimdPaths, MitchellResizeMatchesPlain) {
    std::mt19937 rng(14);
    struct Resize {
        int width, height, toWidth, toHeight;
    };
    const Resize resizes[] = {
        {40, 36, 30, 27},   // the 3/4 reduction of a frame, where many sums lie near a half
        {37, 29, 27, 21},   // odd sizes
        {97, 13, 71, 9},    // wider than high: the horizontal pass first
        {13, 97, 9, 71},    // the vertical pass first
        {150, 40, 10, 10},  // a strong reduction: more taps than the row ring holds
        {9, 7, 23, 19},     // an enlargement
        {5, 3, 1, 1},
        {40, 34, 40, 34},  // the same size: a pixel is (16 v + left + right) / 18
    };
    for (SimdLevel level : VectorLevels()) {
        for (const Resize& r : resizes) {
            for (int bits : {24, 32}) {
                // Noise, with a smooth top half (a blurred frame) and a bottom
                // quarter of the values 0, 4, 5 and 9, whose sums at the same
                // size are often exact halves that single precision misses.
                Image picture = NoiseImage(r.width, r.height, bits, rng);
                for (int y = 0; y < r.height / 2; ++y) {
                    for (int x = 0; x < r.width; ++x) {
                        picture.SetPixel(x, y,
                                         ComposeColour(unsigned(4 * x) & 255u, 128u,
                                                       unsigned(2 * y) & 255u, 255u));
                    }
                }
                const unsigned halves[] = {0, 4, 5, 9};
                for (int y = 3 * r.height / 4; y < r.height; ++y) {
                    for (int x = 0; x < r.width; ++x) {
                        picture.SetPixel(x, y,
                                         ComposeColour(halves[rng() % 4], halves[rng() % 4],
                                                       halves[rng() % 4], halves[rng() % 4]));
                    }
                }
                for (bool withoutAlpha : {false, true}) {
                    Image plain, fast;
                    auto resize = [&](Image& out) {
                        if (withoutAlpha) {
                            MitchellResizeWithoutAlpha(picture, r.toWidth, r.toHeight, out);
                        } else {
                            MitchellResize(picture, r.toWidth, r.toHeight, out);
                        }
                    };
                    {
                        ScopedSimdLevel forced(SimdLevel::Plain);
                        resize(plain);
                    }
                    {
                        ScopedSimdLevel forced(level);
                        resize(fast);
                    }
                    ASSERT_EQ(fast, plain)
                        << SimdLevelName(level) << " " << bits << "-bit " << r.width << "x"
                        << r.height << " to " << r.toWidth << "x" << r.toHeight
                        << (withoutAlpha ? " without alpha" : "");
                }
            }
        }
    }
}

}  // namespace
}  // namespace glintra
