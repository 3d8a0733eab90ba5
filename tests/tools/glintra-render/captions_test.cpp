// Tests of the captions of --labels: the baked-in font, where a sheet's
// captions go and what they look like, and the font reader on damaged data.
#include "tools/glintra-render/captions.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "caption_font_data.h"
#include "tests/support/settings_builder.h"
#include "tools/glintra-render/bitmap_font.h"
#include "tools/glintra-render/render_picture.h"

namespace glintra::render {
namespace {

using test_support::Settings;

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
    settings.SetIntensity(128);
    settings.SetScale(255);
    RenderedPicture made;
    RenderPicture(face, settings, PictureKind{OutputKind::Sheet, false, true}, made);
    ASSERT_EQ(made.picture.Width(), 4 * w);
    ASSERT_EQ(made.picture.Height(), 2 * (h + band));

    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 4; ++column) {
            LightSettings cell = settings;
            cell.SetLight(Lighting(column));
            cell.SetDisplay(DisplayKind(row));
            Image tile;
            RenderViewer(face, cell, tile);
            EXPECT_TRUE(SameAs(made.picture, column * w, row * (h + band), tile))
                << "tile " << column << "," << row;
        }

    // "dawn, MIP": 9 cells of 6 pixels, centred in the 120 pixels of column 1.
    EXPECT_EQ(TileCaption(Settings().Light(Lighting::Dawn)), "dawn, MIP");
    EXPECT_EQ(TileCaption(Settings().Amoled()), "bright sun, AMOLED");
    const int textLeft = w + (w - 9 * 6) / 2;
    const int textTop = h + kCaptionPadding;
    const int mLeft = textLeft + 6 * 6;
    for (int y = 0; y < band; ++y)
        for (int x = 0; x < w; ++x) {
            const int px = w + x, py = h + y;
            const bool inText =
                px >= textLeft && px < textLeft + 9 * 6 && py >= textTop && py < textTop + 13;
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
    settings.SetScale(255);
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

TEST(DrawCaption, ReadsUtf8AndDrawsWhatTheFontLacksAsQuestionMarks) {
    const int band = CaptionRowHeight();
    struct Case {
        const char* text;
        const char* same_as;
    } cases[] = {
        {"a\xE2\x86\x92"
         "b",
         "a?b"},  // U+2192, three bytes, not in the font
        {"a\xF0\x9F\x98\x80"
         "b",
         "a?b"},  // U+1F600, four bytes
        {"a\xC4\x80"
         "b",
         "a?b"},  // U+0100, just past Latin-1
        {"a\xFF"
         "b",
         "a?b"},              // a byte that starts no sequence
        {"a\xC3(b", "a?(b"},  // a sequence broken off
        {"a\xC3", "a?"},      // ... or cut short
    };
    for (const Case& c : cases) {
        Image got(60, band, 24), want(60, band, 24);
        DrawCaption(got, 0, 0, 60, c.text);
        DrawCaption(want, 0, 0, 60, c.same_as);
        EXPECT_EQ(got, want) << c.text;
    }
    // A sequence cut short by the end of the text, though the bytes after it would finish it.
    Image got(60, band, 24), want(60, band, 24);
    DrawCaption(got, 0, 0, 60, std::string_view("a\xC3\xA9").substr(0, 2));
    DrawCaption(want, 0, 0, 60, "a?");
    EXPECT_EQ(got, want);

    // U+00E9 in UTF-8 is the font's glyph 0xE9, in a row exactly one cell wide.
    const CellFont& font = CaptionFont();
    Image e(font.width, band, 24);
    DrawCaption(e, 0, 0, font.width, "\xC3\xA9");
    int ink = 0;
    for (int y = 0; y < font.height; ++y)
        for (int x = 0; x < font.width; ++x) {
            const bool inked = font.Ink(0xE9, x, y);
            ink += inked;
            ASSERT_EQ(e.Pixel(x, kCaptionPadding + y) & 0xFFFFFF,
                      inked ? kCaptionInk : kCaptionBackground);
        }
    EXPECT_GT(ink, 0);
}

TEST(DrawCaption, TextWiderThanItsRowIsCutAtTheRowsEdges) {
    const int band = CaptionRowHeight();
    // The sixth cell, an M inked in its first column, starts right at the cut.
    Image wide(50, band + 2, 24);
    DrawCaption(wide, 10, 1, 30, "a caMMM far wider than its row");
    for (int y = 0; y < wide.Height(); ++y)
        for (int x = 0; x < wide.Width(); ++x) {
            const bool inRow = x >= 10 && x < 40 && y >= 1 && y < 1 + band;
            if (!inRow) {
                ASSERT_EQ(wide.Pixel(x, y) & 0xFFFFFF, 0u) << x << "," << y;
            }
        }
    Image expected(30, band, 24);
    DrawCaption(expected, 0, 0, 30, "a caM");  // the five cells that fit
    for (int y = 0; y < band; ++y)
        for (int x = 0; x < 30; ++x) ASSERT_EQ(wide.Pixel(10 + x, 1 + y), expected.Pixel(x, y));

    // A row partly outside the image is drawn where it overlaps, as the same
    // row drawn into a larger image shows it, and nothing is written outside
    // (the sanitizer build checks the writes). The cuts fall on inked rows and
    // columns of M: its third row, and a cell starting at the right edge.
    const int w = 20, h = 10, left = -4, top = -(kCaptionPadding + 2) - 1;
    Image corner(w, h, 24);
    DrawCaption(corner, left, top, 40, "MMMMMMM");
    Image whole(w + 60, h + 60, 24);
    DrawCaption(whole, left + 30, top + 30, 40, "MMMMMMM");
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) ASSERT_EQ(corner.Pixel(x, y), whole.Pixel(x + 30, y + 30));
}

// ---- the font reader on damaged copies of the baked-in font ----

std::string BakedFontGz() {
    return std::string(reinterpret_cast<const char*>(kCaptionFontGz), kCaptionFontGz_size);
}

std::string InflatedFont() {
    std::string gz = BakedFontGz();
    std::string pcf(1 << 16, '\0');
    z_stream s{};
    EXPECT_EQ(inflateInit2(&s, 16 + MAX_WBITS), Z_OK);
    s.next_in = reinterpret_cast<Bytef*>(gz.data());
    s.avail_in = uInt(gz.size());
    s.next_out = reinterpret_cast<Bytef*>(pcf.data());
    s.avail_out = uInt(pcf.size());
    EXPECT_EQ(inflate(&s, Z_FINISH), Z_STREAM_END);
    pcf.resize(s.total_out);
    inflateEnd(&s);
    return pcf;
}

std::uint32_t Le32(const std::string& b, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | std::uint8_t(b[at + std::size_t(i)]);
    return v;
}
void PutLe32(std::string& b, std::size_t at, std::uint32_t v) {
    for (std::size_t i = 0; i < 4; ++i) b[at + i] = char((v >> (8 * i)) & 0xFF);
}
void PutBe(std::string& b, std::size_t at, std::size_t size, std::uint32_t v) {
    for (std::size_t i = 0; i < size; ++i) b[at + i] = char((v >> (8 * (size - 1 - i))) & 0xFF);
}

// The file's table of contents: entry i at 8 + 16 i holds type, format, size, offset.
std::size_t TocEntry(const std::string& pcf, std::uint32_t type) {
    for (std::size_t at = 8; at + 16 <= pcf.size(); at += 16) {
        if (Le32(pcf, at) == type) return at;
    }
    ADD_FAILURE() << "no table of type " << type;
    return 0;
}
std::size_t TableAt(const std::string& pcf, std::uint32_t type) {
    return Le32(pcf, TocEntry(pcf, type) + 12);
}
// Changes a table's format in the table of contents and in the table alike.
void SetFormat(std::string& pcf, std::uint32_t type, std::uint32_t format) {
    PutLe32(pcf, TocEntry(pcf, type) + 4, format);
    PutLe32(pcf, TableAt(pcf, type), format);
}

constexpr std::uint32_t kMetrics = 4, kBitmaps = 8, kEncodings = 32;

TEST(BitmapFont, CutOrDamagedFontDataIsRefused) {
    CellFont font;
    ASSERT_TRUE(ReadGzippedPcfFont(BakedFontGz(), font));
    EXPECT_FALSE(ReadGzippedPcfFont(BakedFontGz().substr(0, kCaptionFontGz_size / 2), font));
    EXPECT_FALSE(ReadGzippedPcfFont("not gzip", font));

    const std::string pcf = InflatedFont();
    ASSERT_TRUE(ReadPcfFont(pcf, font));
    // Header, table of contents, before the metrics, in the bitmaps.
    for (std::size_t cut : {std::size_t(0), std::size_t(4), std::size_t(8), std::size_t(100),
                            std::size_t(200), pcf.size() / 2}) {
        EXPECT_FALSE(ReadPcfFont(pcf.substr(0, cut), font)) << "cut at " << cut;
    }

    // The tables of this font store their numbers big-endian (format bit 2).
    for (std::uint32_t type : {kMetrics, kBitmaps, kEncodings}) {
        ASSERT_NE(Le32(pcf, TocEntry(pcf, type) + 4) & 4u, 0u) << type;
    }
    const std::uint32_t bitmapsFormat = Le32(pcf, TocEntry(pcf, kBitmaps) + 4);
    const std::uint32_t metricsFormat = Le32(pcf, TocEntry(pcf, kMetrics) + 4);
    const struct {
        const char* name;
        void (*damage)(std::string&);
    } damages[] = {
        {"wrong magic", [](std::string& f) { f[1] = 'x'; }},
        {"a thousand tables", [](std::string& f) { PutLe32(f, 4, 1000); }},
        {"bitmaps past the end",
         [](std::string& f) { PutLe32(f, TocEntry(f, kBitmaps) + 8, std::uint32_t(f.size())); }},
        {"format word differs from the table of contents",
         [](std::string& f) { f[TableAt(f, kMetrics)] ^= 1; }},
        {"more metrics than the table holds",
         [](std::string& f) { PutBe(f, TableAt(f, kMetrics) + 4, 2, 0x7FFF); }},
        {"codes beyond one byte",
         [](std::string& f) { PutBe(f, TableAt(f, kEncodings) + 6, 2, 300); }},
        {"two-byte encoding", [](std::string& f) { PutBe(f, TableAt(f, kEncodings) + 8, 2, 1); }},
        {"glyphs past the bitmap data",
         [](std::string& f) {
             const std::size_t at = TableAt(f, kBitmaps);
             std::uint32_t count = 0;
             for (std::size_t i = 4; i < 8; ++i) count = (count << 8) | std::uint8_t(f[at + i]);
             for (std::uint32_t i = 0; i < count; ++i) PutBe(f, at + 8 + 4 * i, 4, 0x7FFFFFFF);
         }},
    };
    for (const auto& d : damages) {
        std::string damaged = pcf;
        d.damage(damaged);
        EXPECT_FALSE(ReadPcfFont(damaged, font)) << d.name;
    }

    // Layouts this reader does not take: rows from the least significant bit,
    // and metrics of sixteen-bit numbers.
    std::string lsbFirst = pcf;
    SetFormat(lsbFirst, kBitmaps, bitmapsFormat & ~8u);
    EXPECT_FALSE(ReadPcfFont(lsbFirst, font));
    std::string fullMetrics = pcf;
    SetFormat(fullMetrics, kMetrics, metricsFormat & ~0x100u);
    EXPECT_FALSE(ReadPcfFont(fullMetrics, font));
}

}  // namespace
}  // namespace glintra::render
