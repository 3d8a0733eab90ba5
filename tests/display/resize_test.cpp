// Tests of the smooth resize: the Mitchell-Netravali tap rule and the halftone seam.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "display/resize.h"
#include "tests/support/test_images.h"

namespace glintra {
namespace {

double Mitchell(double x) {
    const double a = std::fabs(x);
    if (a < 1) return 7.0 / 6.0 * a * a * a - 2.0 * a * a + 8.0 / 9.0;
    if (a < 2) return -7.0 / 18.0 * a * a * a + 2.0 * a * a - 10.0 / 3.0 * a + 16.0 / 9.0;
    return 0;
}

// Target pixel i of one axis from n source samples to m, read straight off the rule.
template <typename Sample>
std::uint8_t ResampleOne(int n, int m, int i, Sample sample) {
    const double f = double(m) / n;
    const double support = f < 1 ? 2 / f : 2;
    const double p = (i + 0.5) / f - 0.5;
    int first = std::max(0, int(std::floor(p - support)));
    const int last = std::min(n - 1, int(std::ceil(p + support)));
    if (last - first + 1 > 2 * int(std::ceil(support)) + 1) ++first;
    std::vector<double> weights;
    double sum = 0;
    for (int j = first; j <= last; ++j) {
        const double d = std::fabs(j - p);
        weights.push_back(f < 1 ? Mitchell(d * f) : Mitchell(d));
        sum += weights.back();
    }
    if (sum > 0) {
        for (double& w : weights) w /= sum;
    }
    double value = 0;
    for (int j = first; j <= last; ++j) value += weights[std::size_t(j - first)] * sample(j);
    // Halves round upwards, also when floating point lands a hair below one.
    return std::uint8_t(std::clamp(std::floor(value + 0.5 + 1e-9), 0.0, 255.0));
}

// Pixels top row first, bytes of a pixel side by side.
struct Plane {
    int width = 0, height = 0, bytes = 0;
    std::vector<std::uint8_t> data;
    std::uint8_t& At(int x, int y, int c) {
        return data[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * std::size_t(bytes) +
                    std::size_t(c)];
    }
};

Plane ToPlane(const Image& image) {
    Plane plane{image.Width(), image.Height(), image.BytesPerPixel(), {}};
    plane.data.resize(std::size_t(plane.width) * std::size_t(plane.height) *
                      std::size_t(plane.bytes));
    for (int y = 0; y < plane.height; ++y) {
        for (int x = 0; x < plane.width; ++x) {
            for (int c = 0; c < plane.bytes; ++c)
                plane.At(x, y, c) = image.Row(y)[x * plane.bytes + c];
        }
    }
    return plane;
}

Plane Horizontal(Plane in, int width) {
    Plane out{width, in.height, in.bytes, {}};
    out.data.resize(std::size_t(width) * std::size_t(in.height) * std::size_t(in.bytes));
    for (int y = 0; y < in.height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < in.bytes; ++c) {
                out.At(x, y, c) =
                    ResampleOne(in.width, width, x, [&](int j) { return in.At(j, y, c); });
            }
        }
    }
    return out;
}

Plane Vertical(Plane in, int height) {
    Plane out{in.width, height, in.bytes, {}};
    out.data.resize(std::size_t(in.width) * std::size_t(height) * std::size_t(in.bytes));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < in.width; ++x) {
            for (int c = 0; c < in.bytes; ++c) {
                out.At(x, y, c) =
                    ResampleOne(in.height, height, y, [&](int j) { return in.At(x, j, c); });
            }
        }
    }
    return out;
}

enum class Order { ByRule, VerticalFirst, HorizontalFirst };

Plane ReferenceResize(const Image& source, int width, int height, Order order = Order::ByRule) {
    const Plane in = ToPlane(source);
    bool verticalFirst = std::int64_t(in.width) * height < std::int64_t(in.height) * width;
    if (order != Order::ByRule) verticalFirst = order == Order::VerticalFirst;
    return verticalFirst ? Horizontal(Vertical(in, height), width)
                         : Vertical(Horizontal(in, width), height);
}

struct SizeCase {
    int width, height, bits, toWidth, toHeight;
};

// Dim pictures (bytes 0..15, a third of them 0) at simple size ratios make
// many sums land on or next to a half, where a sum taken less carefully
// than the rule's rounds the wrong way.
Image DimImage(int width, int height, int bits, std::mt19937& rng) {
    Image image(width, height, bits);
    for (std::size_t i = 0; i < image.SizeBytes(); ++i) {
        image.Data()[i] = rng() % 3 == 0 ? 0 : std::uint8_t(rng() % 16);
    }
    return image;
}

TEST(MitchellResize, FollowsTheTapRule) {
    const SizeCase cases[] = {
        {454, 454, 32, 340, 340},  // the shown size at scale 180
        {280, 400, 32, 210, 300}, {40, 60, 24, 10, 10},   {17, 9, 24, 40, 23},  {30, 20, 32, 50, 7},
        {20, 30, 24, 7, 50},      {1, 1, 24, 5, 3},       {5, 1, 32, 1, 1},     {7, 7, 24, 7, 7},
        {100, 3, 24, 3, 100},     {243, 81, 24, 10, 200}, {33, 35, 32, 31, 37}, {3, 5, 32, 7, 10},
        {64, 48, 24, 32, 96},     {12, 12, 32, 12, 12},
    };
    std::mt19937 rng(31);
    for (const SizeCase& c : cases) {
        const Image pictures[] = {NoiseImage(c.width, c.height, c.bits, rng),
                                  DimImage(c.width, c.height, c.bits, rng)};
        for (const Image& source : pictures) {
            Image out;
            MitchellResize(source, c.toWidth, c.toHeight, out);
            ASSERT_EQ(out.Width(), c.toWidth);
            ASSERT_EQ(out.Height(), c.toHeight);
            ASSERT_EQ(out.BitsPerPixel(), c.bits);
            EXPECT_EQ(ToPlane(out).data, ReferenceResize(source, c.toWidth, c.toHeight).data)
                << c.width << "x" << c.height << "x" << c.bits << " to " << c.toWidth << "x"
                << c.toHeight << (&source == &pictures[0] ? " noise" : " dim");
        }
    }
}

TEST(MitchellResize, FollowsTheTapRuleOnSmallDimPictures) {
    std::mt19937 rng(77);
    std::uniform_int_distribution<int> side(1, 12);
    for (int trial = 0; trial < 400; ++trial) {
        const int width = side(rng), height = side(rng), toWidth = side(rng), toHeight = side(rng);
        const int bits = trial % 2 ? 24 : 32;
        const Image source = DimImage(width, height, bits, rng);
        Image out;
        MitchellResize(source, toWidth, toHeight, out);
        ASSERT_EQ(ToPlane(out).data, ReferenceResize(source, toWidth, toHeight).data)
            << width << "x" << height << "x" << bits << " to " << toWidth << "x" << toHeight;
    }
}

TEST(MitchellResize, RunsThePassesInTheOrderOfTheRule) {
    // Each case's two pass orders round differently, so only the right order matches.
    const SizeCase cases[] = {{30, 20, 32, 50, 7}, {20, 30, 24, 7, 50}};
    std::mt19937 rng(8);
    for (const SizeCase& c : cases) {
        const Image source = NoiseImage(c.width, c.height, c.bits, rng);
        const auto vertical = ReferenceResize(source, c.toWidth, c.toHeight, Order::VerticalFirst);
        const auto horizontal =
            ReferenceResize(source, c.toWidth, c.toHeight, Order::HorizontalFirst);
        ASSERT_NE(vertical.data, horizontal.data);
        Image out;
        MitchellResize(source, c.toWidth, c.toHeight, out);
        const bool verticalFirst =
            std::int64_t(c.width) * c.toHeight < std::int64_t(c.height) * c.toWidth;
        EXPECT_EQ(ToPlane(out).data, verticalFirst ? vertical.data : horizontal.data)
            << c.width << "x" << c.height;
    }
}

TEST(MitchellResize, KeepsAUniformPictureAndClampsOvershoot) {
    Image grey(90, 70, 32);
    for (std::size_t i = 0; i < grey.SizeBytes(); ++i) grey.Data()[i] = 77;
    Image out;
    MitchellResize(grey, 31, 101, out);
    for (std::size_t i = 0; i < out.SizeBytes(); ++i) ASSERT_EQ(out.Data()[i], 77) << i;

    // Hard black and white stripes overshoot on both sides of every edge.
    Image stripes(12, 2, 24);
    for (int x = 0; x < 12; ++x) {
        stripes.SetPixel(x, 0, (x / 3) % 2 ? 0xFFFFFF : 0);
        stripes.SetPixel(x, 1, (x / 3) % 2 ? 0xFFFFFF : 0);
    }
    MitchellResize(stripes, 40, 2, out);
    EXPECT_EQ(ToPlane(out).data, ReferenceResize(stripes, 40, 2).data);
}

TEST(MitchellResize, RoundsHalvesUpwards) {
    // At the same size a pixel is (16 v + left + right) / 18 (its ends
    // (16 v + neighbour) / 17): a 0 between 4 and 5, or beside a 9 with a 0
    // on its other side, is exactly 0.5 and becomes 1.
    const unsigned row[] = {4, 0, 5, 0, 4, 0, 5, 9, 0, 0, 9, 0};
    const unsigned expected[] = {4, 1, 4, 1, 4, 1, 5, 8, 1, 1, 8, 1};
    for (int bits : {24, 32}) {
        Image in(12, 1, bits);
        for (int x = 0; x < 12; ++x) {
            const unsigned v = row[x];
            in.SetPixel(x, 0, ComposeColour(v, v, v, v));
        }
        Image out;
        MitchellResize(in, 12, 1, out);
        for (int x = 0; x < 12; ++x) {
            const unsigned e = expected[x];
            const Colour want =
                bits == 32 ? ComposeColour(e, e, e, e) : ComposeColour(e, e, e, 255);
            EXPECT_EQ(out.Pixel(x, 0), want) << "x " << x << " depth " << bits;
        }
    }
}

// A stand-in for the platform's halftone stretch: fills the target with one
// colour so a caller can tell which method ran.
// A Resizer keeps its buffers and the taps of the last few sizes: resizes of
// other sizes, depths and pass orders in between, more sizes than it keeps
// taps for, and the same size again, must each give the bytes of a fresh one.
TEST(Resizer, KeptFromResizeToResizeGivesTheBytesOfAFreshOne) {
    struct Step {
        int width, height, bits, toWidth, toHeight;
        bool withoutAlpha;
    };
    const Step steps[] = {
        {454, 454, 24, 340, 340, false}, {454, 454, 32, 340, 340, false},
        {454, 454, 32, 340, 340, true},  {120, 300, 24, 90, 40, false},    // vertical first
        {300, 120, 32, 40, 90, false},   {61, 47, 24, 122, 94, false},     // enlarged
        {454, 454, 24, 227, 340, false}, {454, 454, 24, 340, 340, false},  // its taps again
        {33, 20, 32, 7, 5, true},
    };
    std::mt19937 rng(21);
    Resizer kept;
    for (int round = 0; round < 2; ++round) {
        for (const Step& s : steps) {
            const Image source = NoiseImage(s.width, s.height, s.bits, rng);
            Image out, fresh;
            if (s.withoutAlpha) {
                kept.MitchellResizeWithoutAlpha(source, s.toWidth, s.toHeight, out);
                MitchellResizeWithoutAlpha(source, s.toWidth, s.toHeight, fresh);
            } else {
                kept.MitchellResize(source, s.toWidth, s.toHeight, out);
                MitchellResize(source, s.toWidth, s.toHeight, fresh);
            }
            ASSERT_EQ(out, fresh) << s.width << "x" << s.height << "x" << s.bits << " to "
                                  << s.toWidth << "x" << s.toHeight << ", round " << round;
        }
    }
}

// Nothing to resample (an empty picture, or an empty size) gives an empty
// picture, whatever `out` held before; a kept Resizer then still works.
TEST(Resizer, AnEmptyPictureOrSizeGivesAnEmptyPicture) {
    std::mt19937 rng(22);
    const Image source = NoiseImage(40, 30, 24, rng);
    Resizer resizer;
    struct Case {
        const Image* from;
        int width, height;
    };
    const Image none;
    for (const Case& c : {Case{&source, 0, 5}, Case{&source, 5, 0}, Case{&none, 0, 0}}) {
        Image out = NoiseImage(9, 9, 24, rng);
        resizer.MitchellResize(*c.from, c.width, c.height, out);
        EXPECT_TRUE(out.Empty()) << c.width << "x" << c.height;
    }
    Image out, fresh;
    resizer.MitchellResize(source, 20, 15, out);
    MitchellResize(source, 20, 15, fresh);
    EXPECT_EQ(out, fresh);
}

int g_stretchCalls = 0;
bool g_stretchSucceeds = true;
bool FakeStretch(const Image&, Image& out, int width, int height) {
    ++g_stretchCalls;
    if (!g_stretchSucceeds) return false;
    out.Reset(width, height, 24);
    for (std::size_t i = 0; i < out.SizeBytes(); ++i) out.Data()[i] = 0xAB;
    return true;
}

class HalftoneSeam : public ::testing::Test {
  protected:
    void SetUp() override {
        g_stretchCalls = 0;
        g_stretchSucceeds = true;
    }
    Resizer resizer{FakeStretch};
};

TEST_F(HalftoneSeam, OnlyLarge24BitPicturesGoToTheStretch) {
    struct Case {
        int width, height, bits;
        bool stretched;
    };
    const Case cases[] = {{81, 81, 24, true},
                          {454, 454, 24, true},
                          {80, 200, 24, false},
                          {200, 80, 24, false},
                          {81, 81, 32, false}};
    std::mt19937 rng(3);
    for (const Case& c : cases) {
        const Image source = NoiseImage(c.width, c.height, c.bits, rng);
        EXPECT_EQ(resizer.UsesHalftoneStretch(source), c.stretched) << c.width << "x" << c.height;
        g_stretchCalls = 0;
        Image out;
        ASSERT_TRUE(resizer.SmoothResize(source, 50, 40, out));
        EXPECT_EQ(g_stretchCalls, c.stretched ? 1 : 0) << c.width << "x" << c.height;
        if (!c.stretched) {
            Image mitchell;
            MitchellResize(source, 50, 40, mitchell);
            EXPECT_EQ(out, mitchell) << c.width << "x" << c.height;
        }
    }
}

// A stretch that reports success but gives a picture of another size.
bool WrongSizeStretch(const Image&, Image& out, int width, int height) {
    out.Reset(width + 1, height, 24);
    return true;
}

TEST_F(HalftoneSeam, FailuresLeaveTheTargetUntouched) {
    std::mt19937 rng(4);
    const Image source = NoiseImage(100, 100, 24, rng);
    const Image marker = NoiseImage(3, 3, 32, rng);
    Image out = marker;
    g_stretchSucceeds = false;
    EXPECT_FALSE(resizer.SmoothResize(source, 60, 60, out));
    EXPECT_EQ(out, marker);
    EXPECT_FALSE(resizer.SmoothResize(source, 0, 60, out));
    EXPECT_FALSE(resizer.SmoothResize(Image(), 10, 10, out));
    EXPECT_EQ(out, marker);
    Resizer wrongSize(WrongSizeStretch);
    EXPECT_FALSE(wrongSize.SmoothResize(source, 60, 60, out));
    EXPECT_EQ(out, marker);
}

TEST_F(HalftoneSeam, WithoutAStretchEveryPictureIsResampled) {
    Resizer withoutStretch;
    std::mt19937 rng(6);
    const Image source = NoiseImage(120, 90, 24, rng);
    EXPECT_TRUE(resizer.UsesHalftoneStretch(source));  // the fixture's, not this one's
    EXPECT_FALSE(withoutStretch.UsesHalftoneStretch(source));
    Image out, mitchell;
    ASSERT_TRUE(withoutStretch.SmoothResize(source, 90, 67, out));
    MitchellResize(source, 90, 67, mitchell);
    EXPECT_EQ(out, mitchell);
    EXPECT_EQ(g_stretchCalls, 0);

    // The picture may be its own target.
    Image self = source;
    ASSERT_TRUE(withoutStretch.SmoothResize(self, 90, 67, self));
    EXPECT_EQ(self, mitchell);

    // One pixel is a size like any other; none is no size.
    ASSERT_TRUE(withoutStretch.SmoothResize(source, 1, 1, out));
    MitchellResize(source, 1, 1, mitchell);
    EXPECT_EQ(out, mitchell);
    EXPECT_FALSE(withoutStretch.SmoothResize(source, 0, 60, out));
    EXPECT_FALSE(withoutStretch.SmoothResize(source, 60, 0, out));
    EXPECT_EQ(out, mitchell);
}

}  // namespace
}  // namespace glintra
