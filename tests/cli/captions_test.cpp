// Tests of the captions of --labels: the baked-in font, where a sheet's
// captions go and what they look like, and the font reader on damaged data.
#include "tools/glintra-render/captions.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "caption_font_data.h"
#include "tools/glintra-render/bitmap_font.h"
#include "tools/glintra-render/render_picture.h"

namespace glintra::render {
namespace {

// "M" of the 6x13 misc-fixed font, as X11 draws it.
const char* const kGlyphM[] = {
    "......", "......", "#...#.", "#...#.", "##.##.", "#.#.#.", "#.#.#.",
    "#...#.", "#...#.", "#...#.", "#...#.", "......", "......",
};

Image Face(int width, int height) {
    Image img(width, height, 24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            img.SetPixel(x, y, ComposeColour(x * 255 / width, 90, y * 255 / height));
        }
    return img;
}

// The part of `sheet` at (left, top) of the size of `tile`.
bool SameAs(const Image& sheet, int left, int top, const Image& tile) {
    for (int y = 0; y < tile.Height(); ++y)
        for (int x = 0; x < tile.Width(); ++x) {
            if (sheet.Pixel(left + x, top + y) != tile.Pixel(x, y)) return false;
        }
    return true;
}

TEST(CaptionFont, IsTheSixByThirteenCellFont) {
    const CellFont& font = CaptionFont();
    EXPECT_EQ(font.width, 6);
    EXPECT_EQ(font.height, 13);
    EXPECT_EQ(CaptionRowHeight(), 13 + 2 * kCaptionPadding);
    for (unsigned code = 32; code < 127; ++code) EXPECT_TRUE(font.Has(code)) << code;
    EXPECT_TRUE(font.Has(0xE9));  // Latin-1 letters too
}

// A sheet with --labels: every tile stays where the caption rows put it, and
// the caption under the dawn/MIP tile is its text, centred, in the font.
TEST(SheetLabels, CaptionRowsFollowEachRowOfTiles) {
    const int w = 120, h = 40, band = CaptionRowHeight();
    const Image face = Face(w, h);
    LightSettings settings;
    settings[kIntensity] = 128;
    settings[kScale] = 255;
    RenderedPicture made;
    RenderPicture(face, settings, PictureKind{OutputKind::Sheet, false, true}, made);
    ASSERT_EQ(made.picture.Width(), 4 * w);
    ASSERT_EQ(made.picture.Height(), 2 * (h + band));

    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 4; ++column) {
            LightSettings cell = settings;
            cell[kFilterMode] = column;
            cell[kDisplayMode] = row;
            Image tile;
            RenderViewer(face, cell, tile);
            EXPECT_TRUE(SameAs(made.picture, column * w, row * (h + band), tile))
                << "tile " << column << "," << row;
        }

    // "dawn, MIP": 9 cells of 6 pixels, centred in the 120 pixels of column 1.
    EXPECT_EQ(TileCaption(LightSettings{{1, 0, 0, 0, 0, 0, 0, 0}}), "dawn, MIP");
    EXPECT_EQ(TileCaption(LightSettings{{0, 0, 0, 0, 0, 0, 1, 0}}), "bright sun, AMOLED");
    const int textLeft = w + (w - 9 * 6) / 2;
    const int textTop = h + kCaptionPadding;
    const int mLeft = textLeft + 6 * 6;
    for (int y = 0; y < band; ++y)
        for (int x = 0; x < w; ++x) {
            const int px = w + x, py = h + y;
            const bool inText = px >= textLeft && px < textLeft + 9 * 6 && py >= textTop &&
                                py < textTop + 13;
            const Colour c = made.picture.Pixel(px, py) & 0xFFFFFF;
            if (!inText) {
                ASSERT_EQ(c, kCaptionBackground) << px << "," << py;
            } else if (px >= mLeft && px < mLeft + 6) {
                const bool ink = kGlyphM[py - textTop][px - mLeft] == '#';
                ASSERT_EQ(c, ink ? kCaptionInk : kCaptionBackground) << px << "," << py;
            } else {
                ASSERT_TRUE(c == kCaptionInk || c == kCaptionBackground) << px << "," << py;
            }
        }
}

TEST(SheetLabels, InputBesideTheSheetIsCaptionedAndLimitsAllowForTheRows) {
    const int w = 30, h = 20, band = CaptionRowHeight();
    RenderedPicture made;
    LightSettings settings;
    settings[kScale] = 255;
    const PictureKind kind{OutputKind::Sheet, true, true};
    RenderPicture(Face(w, h), settings, kind, made);
    EXPECT_EQ(made.picture.Width(), w + kCompareGap + 4 * w);
    EXPECT_EQ(made.picture.Height(), 2 * (h + band));
    EXPECT_TRUE(SameAs(made.picture, 0, 0, Face(w, h)));
    // The input's caption row lies level with the first row's captions.
    EXPECT_EQ(made.picture.Pixel(0, h) & 0xFFFFFF, kCaptionBackground);
    EXPECT_EQ(made.picture.Pixel(0, h + band - 1) & 0xFFFFFF, kCaptionBackground);

    EXPECT_EQ(MaxInputHeight(kind), kMaxSide / 2 - band);
    EXPECT_EQ(MaxInputHeight({OutputKind::Sheet, false, false}), kMaxSide / 2);
    EXPECT_EQ(MaxInputWidth(kind), MaxInputWidth({OutputKind::Sheet, true, false}));
}

TEST(DrawCaption, CutsLongTextAtTheRowAndDrawsUnknownCharactersAsQuestionMarks) {
    const int band = CaptionRowHeight();
    struct Case {
        const char* text;
        const char* same_as;
    } cases[] = {
        {"a\xE2\x86\x92" "b", "a?b"},  // U+2192 is not in the font
        {"a\xFF" "b", "a?b"},          // a byte that starts no UTF-8 sequence
        {"a\xC3", "a?"},                // a sequence cut short
    };
    for (const Case& c : cases) {
        Image got(40, band, 24), want(40, band, 24);
        DrawCaption(got, 0, 0, 40, c.text);
        DrawCaption(want, 0, 0, 40, c.same_as);
        EXPECT_EQ(got, want) << c.text;
    }
    Image accented(40, band, 24), plain(40, band, 24);
    DrawCaption(accented, 0, 0, 40, "\xC3\xA9");
    DrawCaption(plain, 0, 0, 40, "e");
    EXPECT_NE(accented, plain);

    // Wider than its row: drawn from the row's left edge, nothing outside it.
    Image wide(50, band + 2, 24);
    DrawCaption(wide, 10, 1, 30, "a caption far wider than its row");
    for (int y = 0; y < wide.Height(); ++y)
        for (int x = 0; x < wide.Width(); ++x) {
            const bool inRow = x >= 10 && x < 40 && y >= 1 && y < 1 + band;
            if (!inRow) {
                ASSERT_EQ(wide.Pixel(x, y) & 0xFFFFFF, 0u) << x << "," << y;
            }
        }
    Image expected(30, band, 24);
    DrawCaption(expected, 0, 0, 30, "a caption");  // the first five cells are the same
    for (int y = 0; y < band; ++y)
        for (int x = 0; x < 30; ++x) ASSERT_EQ(wide.Pixel(10 + x, 1 + y), expected.Pixel(x, y));
}

// The reader checks the file against itself: cut or damaged, it says no.
TEST(BitmapFont, DamagedFontDataIsRefused) {
    std::string gz(reinterpret_cast<const char*>(kCaptionFontGz), kCaptionFontGz_size);
    CellFont font;
    ASSERT_TRUE(ReadGzippedPcfFont(gz, font));
    EXPECT_FALSE(ReadGzippedPcfFont(gz.substr(0, gz.size() / 2), font));
    EXPECT_FALSE(ReadGzippedPcfFont("not gzip", font));

    std::string pcf(1 << 16, '\0');
    // Inflate the same bytes once more for the plain reader.
    z_stream s{};
    ASSERT_EQ(inflateInit2(&s, 16 + MAX_WBITS), Z_OK);
    s.next_in = reinterpret_cast<Bytef*>(gz.data());
    s.avail_in = uInt(gz.size());
    s.next_out = reinterpret_cast<Bytef*>(pcf.data());
    s.avail_out = uInt(pcf.size());
    ASSERT_EQ(inflate(&s, Z_FINISH), Z_STREAM_END);
    pcf.resize(s.total_out);
    inflateEnd(&s);
    ASSERT_TRUE(ReadPcfFont(pcf, font));
    // Cut in the header, the table of contents, before the metrics, in the bitmaps.
    for (std::size_t cut : {std::size_t(0), std::size_t(4), std::size_t(8), std::size_t(100),
                            std::size_t(200), pcf.size() / 2}) {
        EXPECT_FALSE(ReadPcfFont(pcf.substr(0, cut), font)) << cut;
    }
    std::string bad_magic = pcf;
    bad_magic[1] = 'x';
    EXPECT_FALSE(ReadPcfFont(bad_magic, font));
}

}  // namespace
}  // namespace glintra::render
