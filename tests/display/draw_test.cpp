// Drawing passes: shapes, clipping, the five modes and their alpha rules.
#include "display/draw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "display/frame_tables.h"
#include "display/palettes.h"
#include "display/pixel_map.h"
#include "tests/support/test_images.h"

namespace glintra {
namespace {

// The picture as rows of characters: '#' where the pixel differs from
// `background`, '.' elsewhere.
std::string Mask(const Image& img, Colour background) {
    std::string out;
    for (int y = 0; y < img.Height(); ++y) {
        // The comparison includes alpha, so `background` must be the value Pixel returns: a black
        // 24-bit picture reads as 0xFF000000, not 0.
        for (int x = 0; x < img.Width(); ++x) out += img.Pixel(x, y) == background ? '.' : '#';
        out += '\n';
    }
    return out;
}

// The half-open form makes right - left the width and lets the clipping tests write expected areas
// directly. Empty results share the one value {0, 0, 0, 0}, so the defaulted comparison works for
// them too.
struct Rect {
    int left, top, right, bottom;  // right and bottom excluded; all 0 when empty
    friend bool operator==(const Rect&, const Rect&) = default;
};

// The smallest rectangle around the changed pixels, and their count.
Rect ChangedRect(const Image& img, Colour background, int* count = nullptr) {
    // The sides start inverted, so the first changed pixel sets all four of them through min and
    // max.
    Rect r{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    int n = 0;
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x)
            if (img.Pixel(x, y) != background) {
                ++n;
                r = {std::min(r.left, x), std::min(r.top, y), std::max(r.right, x + 1),
                     std::max(r.bottom, y + 1)};
            }
    if (count) *count = n;
    // Without this case an unchanged picture would return the inverted start values instead of the
    // empty rectangle the tests expect.
    return n == 0 ? Rect{0, 0, 0, 0} : r;
}

// ---- boxes ----------------------------------------------------------------

TEST(DrawBox, DefaultModeReplacesColourAndKeepsAlpha) {
    // The picture's alpha 0x40 differs from the colour's 0xFF, so the results below show which of
    // the two was kept.
    Image img = Filled(6, 5, 32, 0x40102030);
    DrawPass pass(img);
    EXPECT_EQ(pass.Mode(), DrawMode::Default);
    pass.FillBox(1, 2, 3, 2, 0xFFAABBCC);
    EXPECT_EQ(img.Pixel(1, 2), 0x40AABBCCu);
    EXPECT_EQ(img.Pixel(3, 3), 0x40AABBCCu);
    int count = 0;
    EXPECT_EQ(ChangedRect(img, 0x40102030, &count), (Rect{1, 2, 4, 4}));
    // The rectangle only bounds the change; a count equal to the area 3 x 2 shows that the box has
    // no holes.
    EXPECT_EQ(count, 6);
}

TEST(DrawBox, OnlyTheAllChannelsModeWritesAlpha) {
    struct Case {
        DrawMode mode;
        Colour expected;  // over 0x40102030 with the colour 0x99AABBCC
    };
    // Colours are laid out as alpha, blue, green, red from the highest byte down, so the red in
    // the blend example is the last byte: 0xCC = 204 over 0x30 = 48.
    const Case cases[] = {
        {DrawMode::Default, 0x40AABBCC},
        {DrawMode::Outline, 0x40AABBCC},
        {DrawMode::AllChannels, 0x99AABBCC},
        {DrawMode::AlphaBlend, 0x406C7D8D},  // red (204 * 153 + 48 * 102) / 255 = 141
    };
    for (const Case& c : cases) {
        Image img = Filled(2, 2, 32, 0x40102030);
        DrawPass pass(img);
        pass.SetMode(c.mode);
        // A box of one pixel looks the same filled or framed, so Outline can share the
        // expectations of the filling modes.
        pass.FillBox(0, 0, 1, 1, 0x99AABBCC);
        EXPECT_EQ(img.Pixel(0, 0), c.expected) << int(c.mode);
        EXPECT_EQ(img.Pixel(1, 1), 0x40102030u) << int(c.mode);
    }
}

TEST(DrawBox, ClippedAtEveryEdge) {
    struct Case {
        int x, y, w, h;
        Rect expected;
    };
    // Clipping cuts the covered range and does not move the box: x = -2 with w = 4 covers columns
    // -2 to 1, of which 0 and 1 remain. The box at INT_MIN ends at INT_MIN + INT_MAX = -1, just
    // short of the first column and row.
    const Case cases[] = {
        {-2, 1, 4, 2, {0, 1, 2, 3}},             // past the left edge
        {5, 1, 4, 2, {5, 1, 8, 3}},              // past the right edge
        {2, -3, 2, 4, {2, 0, 4, 1}},             // past the top
        {2, 4, 2, 9, {2, 4, 4, 6}},              // past the bottom
        {-5, -5, 30, 30, {0, 0, 8, 6}},          // over everything
        {0, 0, INT_MAX, INT_MAX, {0, 0, 8, 6}},  // sizes that overflow x + w
        {INT_MIN, INT_MIN, INT_MAX, INT_MAX, {0, 0, 0, 0}},
        {8, 0, 3, 3, {0, 0, 0, 0}},   // wholly to the right
        {0, -4, 3, 4, {0, 0, 0, 0}},  // wholly above
        {1, 1, 0, 3, {0, 0, 0, 0}},   // no width
        {1, 1, 3, -1, {0, 0, 0, 0}},  // negative height
    };
    for (const Case& c : cases) {
        // White at alpha 255 blends to plain white, so both modes must change exactly the same
        // pixels.
        for (DrawMode mode : {DrawMode::Default, DrawMode::AlphaBlend}) {
            Image img(8, 6, 24);
            DrawPass pass(img);
            pass.SetMode(mode);
            pass.FillBox(c.x, c.y, c.w, c.h, 0xFFFFFFFF);
            EXPECT_EQ(ChangedRect(img, 0xFF000000), c.expected)
                << c.x << "," << c.y << " " << c.w << "x" << c.h;
        }
    }
}

TEST(DrawBox, RunsOfEveryLengthKeepTheirNeighbours) {
    // Runs are filled several pixels at a time; every length and start must
    // stop exactly at the run's ends.
    for (int bits : {24, 32}) {
        // At three bytes per pixel the starts 0 to 3 lie 0, 3, 6 and 9 bytes into the row, which
        // covers every remainder modulo 4. The longest run ends before column 3 + 9 = 12, so there
        // are always untouched pixels to its right.
        for (int start = 0; start < 4; ++start) {
            for (int w = 1; w <= 9; ++w) {
                Image img = Filled(14, 1, bits, 0x11223344);
                DrawPass pass(img);
                pass.FillBox(start, 0, w, 1, 0xFFA0B0C0);
                for (int x = 0; x < 14; ++x) {
                    const bool inside = x >= start && x < start + w;
                    // A 32-bit pixel keeps its alpha 0x11 in the default mode, while a 24-bit
                    // pixel has none to store and reads back as 255.
                    const Colour keep = bits == 32 ? 0x11000000u : 0xFF000000u;
                    EXPECT_EQ(img.Pixel(x, 0), keep | (inside ? 0xA0B0C0u : 0x223344u))
                        << bits << " bits, " << w << " from " << start << ", at " << x;
                }
            }
        }
    }
}

TEST(DrawBox, OutlineFramesAreClippedAndEmptyBoxesDrawNothing) {
    Image img(6, 4, 24);
    DrawPass pass(img);
    pass.SetMode(DrawMode::Outline);
    // The frame covers columns -1 to 3 and rows -2 to 2, so just its right side and bottom row are
    // visible. Clipping the box before framing it would wrongly add sides along column 0 and row
    // 0.
    pass.FillBox(-1, -2, 5, 5, 0xFFFFFF);  // top row and left side outside the picture
    pass.FillBox(5, 0, 0, 4, 0xFFFFFF);    // no width
    pass.FillBox(4, 3, 2, 0, 0xFFFFFF);    // no height
    EXPECT_EQ(Mask(img, 0xFF000000),
              "...#..\n"
              "...#..\n"
              "####..\n"
              "......\n");
}

TEST(DrawBox, OutlineModeDrawsAOnePixelFrame) {
    Image img(6, 5, 24);
    DrawPass pass(img);
    pass.SetMode(DrawMode::Outline);
    pass.FillBox(1, 1, 4, 3, 0xFFFFFF);
    pass.FillBox(0, 0, 1, 1, 0xFFFFFF);  // a 1 x 1 frame is one pixel
    EXPECT_EQ(Mask(img, 0xFF000000),
              "#.....\n"
              ".####.\n"
              ".#..#.\n"
              ".####.\n"
              "......\n");
}

// ---- lines ----------------------------------------------------------------

TEST(DrawLine, CoversBothEndsOnePixelPerStep) {
    struct Case {
        int x1, y1, x2, y2;
    };
    const Case cases[] = {{1, 1, 8, 1}, {8, 1, 1, 1}, {3, 0, 3, 7}, {0, 0, 7, 7},
                          {7, 0, 0, 7}, {1, 2, 8, 5}, {2, 7, 4, 0}, {5, 5, 5, 5},
                          {0, 0, 0, 7}, {9, 0, 0, 0}};  // along the first column and row
    for (const Case& c : cases) {
        Image img(10, 8, 24);
        DrawPass pass(img);
        pass.SetMode(DrawMode::AlphaBlend);  // a pixel drawn twice would show
        // White at 0x80 over black gives 255 * 128 / 255 = 128. A second pass over the same pixel
        // would give (255 * 128 + 128 * 127) / 255 = 191, which the check of every pixel below
        // would reject.
        pass.Line(c.x1, c.y1, c.x2, c.y2, 0x80FFFFFF);
        const std::string where = std::to_string(c.x1) + "," + std::to_string(c.y1) + " to " +
                                  std::to_string(c.x2) + "," + std::to_string(c.y2);
        EXPECT_EQ(img.Pixel(c.x1, c.y1), 0xFF808080u) << where;
        EXPECT_EQ(img.Pixel(c.x2, c.y2), 0xFF808080u) << where;
        int count = 0;
        const Rect r = ChangedRect(img, 0xFF000000, &count);
        // The line takes one step per pixel of its longer axis: from (1, 2) to (8, 5) that is 7
        // steps and 8 pixels. A line whose ends coincide has 0 steps and still draws one pixel.
        const int steps = std::max(std::abs(c.x2 - c.x1), std::abs(c.y2 - c.y1));
        EXPECT_EQ(count, steps + 1) << where;
        EXPECT_EQ(r, (Rect{std::min(c.x1, c.x2), std::min(c.y1, c.y2), std::max(c.x1, c.x2) + 1,
                           std::max(c.y1, c.y2) + 1}))
            << where;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 10; ++x) {
                const Colour p = img.Pixel(x, y);
                EXPECT_TRUE(p == 0xFF000000 || p == 0xFF808080) << where;
            }
    }
}

TEST(DrawLine, ClippedToTheTarget) {
    Image img(6, 4, 24);
    DrawPass pass(img);
    // The colour's alpha is 0 here, but the default mode ignores it and paints solid white. The
    // line must keep its slope when cut, so it passes exactly through (0, 0) to (3, 3).
    pass.Line(-3, -3, 10, 10, 0xFFFFFF);                      // only the diagonal inside is drawn
    pass.Line(-100, 3, 100, 3, 0x0000FF);                     // a row straight across
    pass.Line(-9, -1, 20, -1, 0x00FF00);                      // wholly above: nothing
    pass.Line(INT_MIN / 2, 0, INT_MIN / 2 + 1, 5, 0x00FF00);  // far off, no overflow
    EXPECT_EQ(Mask(img, 0xFF000000),
              "#.....\n"
              ".#....\n"
              "..#...\n"
              "######\n");
    // The row was drawn after the diagonal, so the pixel they share is red; in this colour layout
    // 0x0000FF is red.
    EXPECT_EQ(img.Pixel(3, 3), 0xFF0000FFu);
}

// ---- circles --------------------------------------------------------------

TEST(DrawCircle, FilledDiscAndOutlineShapes) {
    Image disc(9, 9, 24);
    DrawPass(disc).Circle(4, 4, 3, 0xFFFFFF);
    // The shape is slightly fuller than the set x * x + y * y <= 9: offsets (3, 1) and (1, 3),
    // with a sum of 10, are inside, while (3, 2), with 13, is not.
    EXPECT_EQ(Mask(disc, 0xFF000000),
              ".........\n"
              "...###...\n"
              "..#####..\n"
              ".#######.\n"
              ".#######.\n"
              ".#######.\n"
              "..#####..\n"
              "...###...\n"
              ".........\n");

    Image ring(9, 9, 24);
    DrawPass pass(ring);
    pass.SetMode(DrawMode::Outline);
    pass.Circle(4, 4, 3, 0xFFFFFF);
    // The ring has the same outer shape as the disc above, with the interior left untouched.
    EXPECT_EQ(Mask(ring, 0xFF000000),
              ".........\n"
              "...###...\n"
              "..#...#..\n"
              ".#.....#.\n"
              ".#.....#.\n"
              ".#.....#.\n"
              "..#...#..\n"
              "...###...\n"
              ".........\n");
}

TEST(DrawCircle, SmallAndNegativeRadii) {
    Image img(5, 5, 24);
    DrawPass pass(img);
    pass.Circle(2, 2, -1, 0xFFFFFF);
    // This has to be checked before the next circle, because both are drawn into the same picture.
    EXPECT_EQ(ChangedRect(img, 0xFF000000), (Rect{0, 0, 0, 0}));
    pass.Circle(2, 2, 0, 0xFFFFFF);
    EXPECT_EQ(Mask(img, 0xFF000000), ".....\n.....\n..#..\n.....\n.....\n");
    Image ring(5, 5, 24);
    DrawPass outline(ring);
    outline.SetMode(DrawMode::Outline);
    outline.Circle(2, 2, 1, 0x00FF00);
    // At radius 1 the corners belong to the ring, so it is a 3 x 3 square without its centre.
    EXPECT_EQ(Mask(ring, 0xFF000000), ".....\n.###.\n.#.#.\n.###.\n.....\n");
}

TEST(DrawCircle, EachPixelBlendedOnceAndClipped) {
    Image disc(12, 12, 24);
    DrawPass blend(disc);
    blend.SetMode(DrawMode::AlphaBlend);  // a pixel drawn twice would show
    // The disc spans columns -4 to 8 and rows 3 to 15 of a 12 x 12 picture. Blending makes a pixel
    // shared by two spans visible, since it would turn 191 instead of 128.
    blend.Circle(2, 9, 6, 0x80FFFFFF);    // crosses the left and bottom edges
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            const Colour p = disc.Pixel(x, y);
            EXPECT_TRUE(p == 0xFF000000 || p == 0xFF808080) << x << "," << y;
        }
    EXPECT_EQ(disc.Pixel(0, 11), 0xFF808080u);
    EXPECT_EQ(disc.Pixel(8, 9), 0xFF808080u);  // the radius reaches x = 8
    EXPECT_EQ(disc.Pixel(9, 9), 0xFF000000u);
    // A huge disc over the whole target and one far away.
    Image img(4, 4, 24);
    DrawPass pass(img);
    // The radius is 536870911, whose square is about 2.9e17: far beyond 32 bits but within 64.
    pass.Circle(2, 2, INT_MAX / 4, 0xFFFFFF);
    EXPECT_EQ(ChangedRect(img, 0xFF000000), (Rect{0, 0, 4, 4}));
    Image empty(4, 4, 24);
    DrawPass far(empty);
    far.Circle(-1000, 2, 10, 0xFFFFFF);
    far.Circle(2, INT_MIN, 10, 0xFFFFFF);
    // Centre plus radius overflows an int here. The circle's bounding square starts at column 0
    // and row 0, so it touches the target, yet the disc itself stays far from that corner.
    far.Circle(INT_MAX, INT_MAX, INT_MAX, 0xFFFFFF);
    EXPECT_EQ(ChangedRect(empty, 0xFF000000), (Rect{0, 0, 0, 0}));
}

// ---- alpha blend ----------------------------------------------------------

TEST(DrawAlphaBlend, DividesBy255) {
    struct Case {
        Colour picture, colour;
        Colour expected;
    };
    // These values tell a true division by 255 from a shift by 8 bits: 255 * 128 / 255 is 128,
    // while 255 * 128 / 256 would be 127, and alpha 255 would no longer give the colour exactly.
    const Case cases[] = {
        {0xFFFFFF, 0xB8000000, 0x474747},  // a white picture under the status strip: 71
        {0x000000, 0x80FFFFFF, 0x808080},  // 255 * 128 / 255 = 128
        {0xFFFFFF, 0x80000000, 0x7F7F7F},  // 255 * 127 / 255 = 127
        {0x123456, 0x00FFFFFF, 0x123456},  // alpha 0 changes nothing
        {0x123456, 0xFFABCDEF, 0xABCDEF},  // alpha 255 gives the colour exactly
        {0x0A141E, 0x40C86432, 0x392823},  // red (50 * 64 + 30 * 191) / 255 = 35
    };
    for (const Case& c : cases) {
        // The target's own alpha 0x33 must come through each blend, whatever alpha the colour has.
        Image img = Filled(3, 2, 32, c.picture | 0x33000000u);
        DrawPass pass(img);
        pass.SetMode(DrawMode::AlphaBlend);
        pass.FillBox(0, 0, 3, 2, c.colour);
        EXPECT_EQ(img.Pixel(2, 1), c.expected | 0x33000000u) << std::hex << c.colour;
    }
}

TEST(DrawAlphaBlend, LongRunsFollowTheSameRuleInEveryPixel) {
    // Long runs take a faster path than short ones; both must give the same.
    for (int bits : {24, 32}) {
        // The alphas include 1 and 254, next to the two ends where a blend changes nothing or
        // replaces everything. The last colour has three different channels, so a mix-up between
        // them would show.
        for (Colour colour : {0xB8000000u, 0x01FFFFFFu, 0xFE102030u, 0x80FF7F01u}) {
            // 61 is odd, so a path that takes an even number of pixels at a time leaves a tail,
            // and the same row tests both. Row 1 stays undrawn to catch writes past the end of row
            // 0.
            Image img(61, 2, bits);
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 61; ++x)
                    img.SetPixel(x, y, ComposeColour(4 * x + y, 255 - 4 * x, 97 * x % 256, x));
            const Image before = img;
            DrawPass pass(img);
            pass.SetMode(DrawMode::AlphaBlend);
            pass.FillBox(0, 0, 61, 1, colour);
            const unsigned a = AlphaOf(colour);
            for (int x = 0; x < 61; ++x) {
                const Colour old = before.Pixel(x, 0);
                // The reference rule blends each channel on its own and truncates once. Red 1 at
                // alpha 0x80 over red 4 gives (1 * 128 + 4 * 127) / 255 = 636 / 255 = 2.
                const auto mix = [&](unsigned c, unsigned p) {
                    return (c * a + p * (255 - a)) / 255;
                };
                const Colour expected = ComposeColour(
                    mix(RedOf(colour), RedOf(old)), mix(GreenOf(colour), GreenOf(old)),
                    mix(BlueOf(colour), BlueOf(old)), AlphaOf(old));
                ASSERT_EQ(img.Pixel(x, 0), expected)
                    << bits << " bits, colour " << std::hex << colour << std::dec << ", x " << x;
                ASSERT_EQ(img.Pixel(x, 1), before.Pixel(x, 1));
            }
        }
    }
}

// ---- custom filter --------------------------------------------------------

struct FilterLog {
    // Indexed as [y][x], and must be sized to the picture before drawing starts, because the
    // filter below does not check its indices.
    std::vector<std::vector<int>> calls;  // per pixel: how often it was called
    std::vector<Colour> sources;
    std::vector<Colour> targets;
};

// Records each call and returns a colour that is easy to recognise. The context arrives as const,
// and casting that away is valid because the tests pass a FilterLog that is not itself const.
Colour LoggingFilter(const void* context, int x, int y, Colour source, Colour target) {
    auto* log = const_cast<FilterLog*>(static_cast<const FilterLog*>(context));
    ++log->calls[std::size_t(y)][std::size_t(x)];
    log->sources.push_back(source);
    log->targets.push_back(target);
    // The alpha differs from both the source's and the target's, so a test can see that the
    // filter's own alpha is what a 32-bit picture stores.
    return 0x7F000000u | (target ^ 0x00FFFFFFu);  // invert the colour, alpha 0x7F
}

TEST(DrawCustomFilter, CalledOncePerPixelOfTheBox) {
    for (int bits : {24, 32}) {
        Image img = Filled(5, 4, bits, 0x20102030);
        // One pixel of another colour shows that the filter receives the target's colour at its
        // own position and not that of a neighbour.
        img.SetPixel(2, 1, 0x20405060);
        FilterLog log;
        log.calls.assign(4, std::vector<int>(5, 0));
        DrawPass pass(img);
        pass.SetMode(DrawMode::CustomFilter);
        pass.SetFilter(LoggingFilter, &log);
        pass.FillBox(1, -1, 9, 3, 0x11223344);  // clipped to columns 1..4, rows 0..1
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(log.calls[std::size_t(y)][std::size_t(x)], (x >= 1 && y <= 1) ? 1 : 0)
                    << bits << " bits at " << x << "," << y;
        // The source is the colour given to FillBox, passed on unchanged with its alpha and not
        // blended first.
        for (Colour s : log.sources) EXPECT_EQ(s, 0x11223344u);
        const Colour alpha = bits == 32 ? 0x20000000u : 0xFF000000u;
        EXPECT_EQ(log.targets.front(), alpha | 0x102030u);
        // 0x405060 inverted is 0xBFAF9F. The returned alpha 0x7F is kept at 32 bits and lost at
        // 24, where the pixel reads as 255.
        EXPECT_EQ(img.Pixel(2, 1), (bits == 32 ? 0x7F000000u : 0xFF000000u) | 0xBFAF9Fu);
        EXPECT_EQ(img.Pixel(0, 1), alpha | 0x102030u);  // outside the box
    }
}

TEST(DrawCustomFilter, MipFilterOverTheImageMatchesTheWholeImageMapping) {
    ColourTables colours;
    // The order matters: the frame palette is built from these colour tables, so they have to be
    // filled first.
    BuildColourTables(colours);
    FrameTables frame;
    BuildFramePalette(colours, Lighting::Dawn, 200, 2, frame);
    BuildLevelLut(2, frame);
    Image picture(7, 3, 32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x)
            picture.SetPixel(x, y, ComposeColour(37 * x, 90 * y, 255 - 30 * x, 0x80));
    // Each filter is paired with the number of the display kind that should give the same result
    // when applied to the whole picture.
    for (auto [filter, mode] : {std::pair{&MipFilter, 0}, std::pair{&AmoledFilter, 1}}) {
        Image byPass = picture;
        DrawPass pass(byPass);
        pass.SetMode(DrawMode::CustomFilter);
        // The pass hands &frame to the filter as its context, so the frame must stay alive and
        // unchanged until the drawing is done.
        pass.SetFilter(filter, &frame);
        // The source colour is 0 because the whole-image mapping takes no such colour; equal
        // results show that it has no influence.
        pass.FillBox(0, 0, 7, 3, 0);
        Image whole = picture;
        ApplyColourFilter(whole, frame, DisplayKind(mode));
        EXPECT_EQ(byPass, whole) << "display mode " << mode;
    }
}

TEST(DrawCustomFilter, WithoutAFilterNothingChanges) {
    Image img = Filled(3, 3, 24, 0x445566);
    const Image before = img;
    DrawPass pass(img);
    // The mode is selected without a SetFilter call, so both the box and the circle must leave the
    // picture alone.
    pass.SetMode(DrawMode::CustomFilter);
    pass.FillBox(0, 0, 3, 3, 0xFFFFFF);
    pass.Circle(1, 1, 1, 0xFFFFFF);
    EXPECT_EQ(img, before);
}

// ---- images ---------------------------------------------------------------

Image Gradient(int w, int h, int bits, unsigned alpha) {
    Image img(w, h, bits);
    // Red counts the columns and green the rows, so a pixel tells where in the source it came
    // from. Pixel (0, 0) has red 10, green 100 and blue 200, which reads as 0xC8640A without
    // alpha.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.SetPixel(x, y, ComposeColour(10 + x, 100 + y, 200, alpha));
    return img;
}

TEST(DrawImage, ModesAndDepths) {
    struct Case {
        DrawMode mode;
        int sourceBits, targetBits;
        unsigned sourceAlpha;
        Colour expectedAt11;  // target pixel (1, 1) = source pixel (0, 0)
    };
    // The target is 0x10203040 (alpha 0x10, blue 0x20, green 0x30, red 0x40).
    const Case cases[] = {
        {DrawMode::Default, 24, 24, 255, 0xFFC8640A},
        {DrawMode::Default, 32, 32, 0x00, 0x10C8640A},  // image alpha ignored, target's kept
        {DrawMode::Default, 24, 32, 255, 0x10C8640A},
        {DrawMode::Outline, 32, 24, 0x00, 0xFFC8640A},
        {DrawMode::CustomFilter, 32, 32, 0x00, 0x10C8640A},
        {DrawMode::AllChannels, 24, 32, 255, 0xFFC8640A},  // a 24-bit image gives alpha 255
        {DrawMode::AllChannels, 32, 32, 0x66, 0x66C8640A},
        {DrawMode::AllChannels, 32, 24, 0x66, 0xFFC8640A},
        {DrawMode::AlphaBlend, 32, 32, 0x80, 0x10744A24},  // blue 29664 / 255 = 116
        {DrawMode::AlphaBlend, 32, 32, 0x01, 0x1020303F},  // red (10 + 64 * 254) / 255 = 63
        {DrawMode::AlphaBlend, 32, 24, 0x00, 0xFF203040},  // transparent: unchanged
        {DrawMode::AlphaBlend, 24, 32, 255, 0x10C8640A},   // a 24-bit image is opaque
    };
    for (const Case& c : cases) {
        Image target = Filled(5, 4, c.targetBits, 0x10203040);
        DrawPass pass(target);
        pass.SetMode(c.mode);
        // The 3 x 2 image covers columns 1 to 3 and rows 1 to 2, which leaves the two corners
        // checked below outside. No filter is set for the CustomFilter case, yet the image is
        // copied as in the default mode, unlike a box.
        pass.DrawImage(Gradient(3, 2, c.sourceBits, c.sourceAlpha), 1, 1);
        EXPECT_EQ(target.Pixel(1, 1), c.expectedAt11)
            << int(c.mode) << " " << c.sourceBits << "->" << c.targetBits;
        const Colour untouched = c.targetBits == 32 ? 0x10203040u : 0xFF203040u;
        EXPECT_EQ(target.Pixel(0, 0), untouched);
        EXPECT_EQ(target.Pixel(4, 3), untouched);
    }
}

TEST(DrawImage, EveryPixelOfLongRowsInEachDepth) {
    // Rows of 7 pixels go over several at a time plus a tail; each pixel must
    // follow the mode's rule.
    for (int srcBits : {24, 32}) {
        for (int dstBits : {24, 32}) {
            for (DrawMode mode : {DrawMode::Default, DrawMode::AllChannels, DrawMode::AlphaBlend}) {
                // Drawn at x = 1, the 7 pixels leave columns 0 and 8 of the target free, one guard
                // on each side of the row.
                Image source(7, 2, srcBits);
                Image target(9, 2, dstBits);
                for (int y = 0; y < 2; ++y)
                    for (int x = 0; x < 9; ++x) {
                        if (x < 7)
                            source.SetPixel(
                                x, y,
                                ComposeColour(30 * x + 1, 200 - 9 * x, 17 * y + 5, 40 * x + 3));
                        target.SetPixel(x, y, ComposeColour(90 + x, 7 * x, 250 - y, 0x5A));
                    }
                const Image before = target;
                DrawPass pass(target);
                pass.SetMode(mode);
                pass.DrawImage(source, 1, 0);
                for (int y = 0; y < 2; ++y)
                    for (int x = 0; x < 9; ++x) {
                        const Colour old = before.Pixel(x, y);
                        Colour expected = old;
                        if (x >= 1 && x <= 7) {
                            const Colour src = source.Pixel(x - 1, y);  // alpha 255 if 24-bit
                            // With a = 255 the mix returns the source exactly, so one formula
                            // serves both the copying modes and the blend.
                            const unsigned a = mode == DrawMode::AlphaBlend ? AlphaOf(src) : 255;
                            const auto mix = [&](unsigned s, unsigned d) {
                                return (s * a + d * (255 - a)) / 255;
                            };
                            expected = ComposeColour(mix(RedOf(src), RedOf(old)),
                                                     mix(GreenOf(src), GreenOf(old)),
                                                     mix(BlueOf(src), BlueOf(old)), AlphaOf(old));
                            // All channels are copied here, alpha included, but a 24-bit target
                            // cannot hold it and keeps reading as 255. A 24-bit source supplies
                            // 255.
                            if (mode == DrawMode::AllChannels && dstBits == 32)
                                expected = WithoutAlpha(expected) | (AlphaOf(src) << 24);
                        }
                        ASSERT_EQ(target.Pixel(x, y), expected)
                            << srcBits << "->" << dstBits << " mode " << int(mode) << " at " << x
                            << "," << y;
                    }
            }
        }
    }
}

TEST(DrawImage, ClippedAtEveryEdge) {
    const Image source = Gradient(4, 3, 24, 255);
    struct Case {
        int x, y;
        Rect expected;
    };
    // The 4 x 3 image at x = -2 covers columns -2 to 1, so two columns remain. At INT_MAX the sum
    // of position and size overflows an int, and nothing may be drawn.
    const Case cases[] = {{-2, 1, {0, 1, 2, 4}},
                          {4, 0, {4, 0, 6, 3}},
                          {1, -2, {1, 0, 5, 1}},
                          {2, 3, {2, 3, 6, 4}},
                          {-4, 0, {0, 0, 0, 0}},
                          {0, 4, {0, 0, 0, 0}},
                          {INT_MAX, INT_MAX, {0, 0, 0, 0}},
                          {INT_MIN, 0, {0, 0, 0, 0}}};
    for (const Case& c : cases) {
        for (int bits : {24, 32}) {
            Image target(6, 4, bits);
            DrawPass pass(target);
            pass.DrawImage(source, c.x, c.y);
            // A new 32-bit picture reads as 0, alpha included, and the default mode leaves that
            // alpha alone, so the background depends on the depth.
            const Colour black = bits == 32 ? 0u : 0xFF000000u;
            EXPECT_EQ(ChangedRect(target, black), c.expected) << c.x << "," << c.y;
            const Rect r = c.expected;
            // An empty rectangle has no corner pixels to compare: right - 1 would be column -1.
            if (r.right > r.left) {
                // Cutting on the left or top must also skip that part of the source. At x = -2 the
                // first visible column 0 shows source column 2, not column 0.
                EXPECT_EQ(WithoutAlpha(target.Pixel(r.left, r.top)),
                          WithoutAlpha(source.Pixel(r.left - c.x, r.top - c.y)));
                EXPECT_EQ(WithoutAlpha(target.Pixel(r.right - 1, r.bottom - 1)),
                          WithoutAlpha(source.Pixel(r.right - 1 - c.x, r.bottom - 1 - c.y)));
            }
        }
    }
}

TEST(DrawImage, ScaledDrawCoversExactlyTheGivenBox) {
    for (int bits : {24, 32}) {
        const Image source = Filled(40, 30, bits, 0xFF336699);
        Image target(50, 40, 24);
        DrawPass pass(target);
        Resizer resizer;
        Image scaled;
        // The caller supplies the resizer and the picture for the scaled result, and both calls
        // here share them. The box runs from (7, 5) to 7 + 13 = 20 and 5 + 9 = 14, both excluded.
        pass.DrawImageScaled(source, 7, 5, 13, 9, resizer, scaled);
        int count = 0;
        EXPECT_EQ(ChangedRect(target, 0xFF000000, &count), (Rect{7, 5, 20, 14}));
        EXPECT_EQ(count, 13 * 9);
        EXPECT_EQ(target.Pixel(13, 9), 0xFF336699u);                // a plain colour stays plain
        pass.DrawImageScaled(source, 0, 0, 0, 5, resizer, scaled);  // nothing for an empty size
        // Pixel (0, 0) lies outside the first box, so it would still show anything drawn by the
        // empty one.
        EXPECT_EQ(target.Pixel(0, 0), 0xFF000000u);
    }
}

// ---- text -----------------------------------------------------------------

// Every character is two pixels wide and two high, with the coverage
// 255 128 over 127 0.
class FakeFont : public FontSource {
  public:
    TextSize Measure(int slot, std::string_view text) override {
        lastSlot = slot;
        return {2 * int(text.size()), text.empty() ? 0 : 2};
    }
    // Returns a reference to the member mask, so the result holds until the next Render call
    // replaces it.
    const GlyphMask& Render(int slot, std::string_view text) override {
        lastSlot = slot;
        mask = GlyphMask{2 * int(text.size()), 2, {}};
        // Coverage is stored row by row across the whole text, not character by character: "ab"
        // gives 255 128 255 128, then 127 0 127 0.
        for (int row = 0; row < 2; ++row)
            for (std::size_t i = 0; i < text.size(); ++i)
                for (int col = 0; col < 2; ++col)
                    mask.coverage.push_back(row == 0 ? (col == 0 ? 255 : 128)
                                                     : (col == 0 ? 127 : 0));
        return mask;
    }
    // Stays -1 until a call arrives, so a slot number found here shows that the font was really
    // asked.
    int lastSlot = -1;
    GlyphMask mask;
};

TEST(DrawText, MeasureUsesTheSelectedFont) {
    Image img(4, 4, 24);
    FakeFont font;
    DrawPass pass(img, &font);
    pass.SelectFont(3);
    EXPECT_EQ(pass.MeasureText("abc"), (TextSize{6, 2}));
    EXPECT_EQ(font.lastSlot, 3);
    EXPECT_EQ(pass.MeasureText(""), (TextSize{0, 0}));
    // Without a font source text measures 0 x 0 and draws nothing, not even its opaque background
    // box.
    DrawPass noFonts(img);
    EXPECT_EQ(noFonts.MeasureText("abc"), (TextSize{0, 0}));
    noFonts.Text(0, 0, "abc", 0xFFFFFFFF, 0xFFFFFFFF);
    EXPECT_EQ(ChangedRect(img, 0xFF000000), (Rect{0, 0, 0, 0}));
}

TEST(DrawText, AlphaBlendWeighsCoverageByTheFrontAlpha) {
    struct Case {
        Colour front, back;
        Colour expected[4];  // pixels (1,1) (2,1) (1,2) (2,2): coverage 255 128 127 0
    };
    // Two truncations follow each other: first the front alpha is weighed by the coverage, then
    // the channel is blended. At 0x60, coverage 128 gives 96 * 128 / 255 = 48 and coverage 127
    // gives 47, hence 0x30 and 0x2F over black.
    const Case cases[] = {
        // Opaque white, no background: coverage alone decides.
        {0xFFFFFFFF, 0x00FFFFFF, {0xFFFFFF, 0x808080, 0x7F7F7F, 0x000000}},
        // White at 0x60: a = 0x60 * coverage / 255.
        {0x60FFFFFF, 0x00FFFFFF, {0x606060, 0x303030, 0x2F2F2F, 0x000000}},
        // White at 0x02: a of 2, 1, 0, 0; even a of 1 moves a channel by one.
        {0x02FFFFFF, 0x00FFFFFF, {0x020202, 0x010101, 0x000000, 0x000000}},
        // An opaque background box first, then the glyphs over it.
        {0xFF000000, 0xFF0000FF, {0x000000, 0x00007F, 0x000080, 0x0000FF}},
    };
    for (const Case& c : cases) {
        Image img(5, 4, 24);
        FakeFont font;
        DrawPass pass(img, &font);
        pass.SetMode(DrawMode::AlphaBlend);
        pass.Text(1, 1, "x", c.front, c.back);
        EXPECT_EQ(WithoutAlpha(img.Pixel(1, 1)), c.expected[0]) << std::hex << c.front;
        EXPECT_EQ(WithoutAlpha(img.Pixel(2, 1)), c.expected[1]) << std::hex << c.front;
        EXPECT_EQ(WithoutAlpha(img.Pixel(1, 2)), c.expected[2]) << std::hex << c.front;
        EXPECT_EQ(WithoutAlpha(img.Pixel(2, 2)), c.expected[3]) << std::hex << c.front;
        // These two pixels lie outside the 2 x 2 text cell at (1, 1), so neither the background
        // box nor the glyph may reach them.
        EXPECT_EQ(img.Pixel(0, 0), 0xFF000000u);
        EXPECT_EQ(img.Pixel(3, 1), 0xFF000000u);
    }
}

TEST(DrawText, OtherModesSetPixelsCoveredOverHalf) {
    for (DrawMode mode :
         {DrawMode::Default, DrawMode::Outline, DrawMode::CustomFilter, DrawMode::AllChannels}) {
        Image img = Filled(6, 3, 32, 0x20000000);
        FakeFont font;
        DrawPass pass(img, &font);
        pass.SetMode(mode);
        pass.Text(0, 0, "ab", 0x90FFFFFF, 0xFF0000FF);  // the back colour is not painted
        // Pixel (1, 0) has coverage 128 and is set in full, without blending; coverage 127 in the
        // row below stays unset. Only AllChannels also writes the front alpha 0x90.
        const Colour on = mode == DrawMode::AllChannels ? 0x90FFFFFFu : 0x20FFFFFFu;
        EXPECT_EQ(Mask(img, 0x20000000), "####..\n......\n......\n") << int(mode);
        EXPECT_EQ(img.Pixel(1, 0), on) << int(mode);
    }
}

// One character one pixel wide and three high, with the coverage 0, 255, 200 from the top:
// the mask's rows go downwards from the text's top-left corner.
class TallFont : public FontSource {
  public:
    TextSize Measure(int, std::string_view) override { return {1, 3}; }
    const GlyphMask& Render(int, std::string_view) override { return mask; }
    // The mask differs from top to bottom on purpose. Drawn at y = 1 it leaves row 1 empty and
    // fills rows 2 and 3, while an upside-down mask would fill rows 1 and 2.
    GlyphMask mask{1, 3, {0, 255, 200}};
};

TEST(DrawText, MaskRowsRunDownwardsFromTheTopLeftCorner) {
    for (DrawMode mode : {DrawMode::Default, DrawMode::AlphaBlend}) {
        Image img(3, 5, 24);
        TallFont font;
        DrawPass pass(img, &font);
        pass.SetMode(mode);
        // A back colour of 0 has alpha 0, so in the blending mode the background box changes
        // nothing and only the glyph shows.
        pass.Text(1, 1, "i", 0xFFFFFFFF, 0);
        EXPECT_EQ(Mask(img, 0xFF000000), "...\n...\n.#.\n.#.\n...\n") << int(mode);
    }
}

TEST(DrawText, ClippedAtTheEdges) {
    Image img(3, 3, 24);
    FakeFont font;
    DrawPass pass(img, &font);
    pass.SetMode(DrawMode::AlphaBlend);
    // Up and left by one: the masks' second rows land on row 0, whose
    // coverage is 127 0 127 0, so only the second glyph's 127 shows.
    pass.Text(-1, -1, "ab", 0xFFFFFFFF, 0);
    pass.Text(2, 2, "ab", 0xFFFFFFFF, 0);  // only the first mask pixel is inside
    // The back colour is opaque in this call and the next, so a wrongly clipped background box
    // would show as well as the glyphs.
    pass.Text(INT_MIN, INT_MAX, "ab", 0xFFFFFFFF, 0xFFFFFFFF);  // far away: nothing
    // The right end INT_MAX - 1 + 4 does not fit an int, and rows -3 and -2 are both above the
    // picture.
    pass.Text(INT_MAX - 1, -3, "ab", 0xFFFFFFFF, 0xFFFFFFFF);
    EXPECT_EQ(Mask(img, 0xFF000000), ".#.\n...\n..#\n");
    // Coverage 127 at full front alpha gives a = 127, and white over black then gives 255 * 127 /
    // 255 = 127 = 0x7F.
    EXPECT_EQ(img.Pixel(1, 0), 0xFF7F7F7Fu);
    EXPECT_EQ(img.Pixel(2, 2), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace glintra
