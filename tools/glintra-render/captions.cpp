// captions.cpp - the caption rows of sheets (see captions.h).
#include "tools/glintra-render/captions.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "caption_font_data.h"  // generated from the font file at build time

namespace glintra::render {
namespace {

constexpr unsigned kMissingGlyph = '?';
// Any code point past Latin-1: the font has none of them.
constexpr unsigned kBeyondFont = 0x110000;

// The code points of UTF-8 text, as far as the font can tell them apart:
// codes up to U+07FF exactly, longer sequences as kBeyondFont. A byte that
// starts no sequence, or a sequence broken off, gives one kMissingGlyph.
std::vector<unsigned> CodePoints(std::string_view text) {
    std::vector<unsigned> out;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = std::uint8_t(text[i]);
        const std::size_t extra = lead < 0x80                   ? 0
                                  : lead >= 0xC2 && lead < 0xE0 ? 1
                                  : lead >= 0xE0 && lead < 0xF0 ? 2
                                  : lead >= 0xF0 && lead < 0xF5 ? 3
                                                                : 4;
        bool ok = extra < 4 && text.size() - i > extra;
        for (std::size_t k = 1; ok && k <= extra; ++k) ok = (std::uint8_t(text[i + k]) >> 6) == 2;
        if (!ok) {
            out.push_back(kMissingGlyph);
            ++i;
            continue;
        }
        out.push_back(extra == 0   ? lead
                      : extra == 1 ? ((lead & 0x1Fu) << 6) | (std::uint8_t(text[i + 1]) & 0x3Fu)
                                   : kBeyondFont);
        i += extra + 1;
    }
    return out;
}

CellFont LoadCaptionFont() {
    CellFont font;
    const std::string_view bytes(reinterpret_cast<const char*>(kCaptionFontGz),
                                 kCaptionFontGz_size);
    if (!ReadGzippedPcfFont(bytes, font)) font = CellFont{};
    return font;
}

void FillRect(Image& out, int left, int top, int width, int height, Colour colour) {
    const int x0 = std::max(left, 0), x1 = std::min(left + width, out.Width());
    const int y0 = std::max(top, 0), y1 = std::min(top + height, out.Height());
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) out.SetPixel(x, y, colour);
    }
}

}  // namespace

const CellFont& CaptionFont() {
    static const CellFont font = LoadCaptionFont();
    return font;
}

int CaptionRowHeight() {
    return CaptionFont().height + 2 * kCaptionPadding;
}

void DrawCaption(Image& out, int left, int top, int width, std::string_view text) {
    const CellFont& font = CaptionFont();
    const int height = CaptionRowHeight();
    FillRect(out, left, top, width, height, kCaptionBackground);

    const std::vector<unsigned> codes = CodePoints(text);
    const int textWidth = int(codes.size()) * font.width;
    // Centred; text wider than the row starts at its left edge and is cut at its right.
    const int x0 = left + std::max(0, (width - textWidth) / 2);
    const int clipLeft = std::max(left, 0), clipRight = std::min(left + width, out.Width());
    const int clipTop = std::max(top, 0), clipBottom = std::min(top + height, out.Height());
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const unsigned code = font.Has(codes[i]) ? codes[i] : kMissingGlyph;
        const int cellLeft = x0 + int(i) * font.width;
        if (cellLeft >= clipRight) break;
        for (int y = 0; y < font.height; ++y) {
            const int py = top + kCaptionPadding + y;
            if (py < clipTop || py >= clipBottom) continue;
            for (int x = 0; x < font.width; ++x) {
                const int px = cellLeft + x;
                if (px >= clipLeft && px < clipRight && font.Ink(code, x, y)) {
                    out.SetPixel(px, py, kCaptionInk);
                }
            }
        }
    }
}

}  // namespace glintra::render
