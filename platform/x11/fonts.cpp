// fonts.cpp - FreeType implementation of the font slots (see fonts.h).
#include "platform/x11/fonts.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

namespace glintra::x11 {
namespace {

// The size and weight of one slot. The position in the table below is the slot number callers
// pass, so reordering rows changes the font of existing texts.
struct FontStyle {
    int points;
    bool bold;
};
constexpr std::array<FontStyle, kFontSlotCount> kFontStyles = {
    {{18, true}, {14, true}, {14, false}, {12, false}, {10, false}}};
constexpr int kLayoutDpi = 96;

// MulDiv(points, 96, 72), rounded as Windows rounds it.
int PixelsOf(int points) {
    // Adding half the divisor rounds to nearest: 14 points give (1344 + 36) / 72 = 19, and 10
    // points give 996 / 72 = 13.
    return (points * kLayoutDpi + 36) / 72;
}

// The file fontconfig offers for the face, or empty.
std::string MatchFile(bool bold) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("Segoe UI"));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitutions must run before the match: they add the configured aliases and fill in
    // defaults. FcFontMatch then picks the closest font, so a file can be found even where the
    // named family is not installed.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    std::string file;
    FcChar8* path = nullptr;
    if (match != nullptr && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
        // The path points into the match, so it is copied before the match is destroyed.
        file = reinterpret_cast<const char*>(path);
    }
    if (match != nullptr) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return file;
}

}  // namespace

// Decodes UTF-8 and never fails: a byte that starts no complete sequence is taken as a code point
// by itself, and decoding resumes at the next byte. C3 A9 gives (3 << 6) | 0x29 = U+00E9; a lone
// E9 gives the same.
std::u32string CodePointsOf(std::string_view text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int extra = lead < 0x80             ? 0
                    : (lead & 0xE0) == 0xC0 ? 1
                    : (lead & 0xF0) == 0xE0 ? 2
                    : (lead & 0xF8) == 0xF0 ? 3
                                            : -1;
        char32_t c = extra == 0   ? lead
                     : extra == 1 ? (lead & 0x1F)
                     : extra == 2 ? (lead & 0x0F)
                                  : (lead & 0x07);
        // A sequence cut off by the end of the text is refused here, before the loop could read
        // past it.
        bool ok = extra >= 0 && i + std::size_t(extra) < text.size();
        for (int k = 1; ok && k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + std::size_t(k)]);
            ok = (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3F);
        }
        if (!ok) {
            out.push_back(lead);
            ++i;
            continue;
        }
        out.push_back(c);
        i += std::size_t(extra) + 1;
    }
    return out;
}

// Faces go before the library, since closing the library frees any face still open and their
// pointers would dangle.
FreetypeFonts::~FreetypeFonts() {
    for (FT_Face face : faces_) {
        if (face != nullptr) FT_Done_Face(face);
    }
    if (library_ != nullptr) FT_Done_FreeType(library_);
    // The viewer is fontconfig's only user: its configuration goes too.
    if (fontconfigStarted_) FcFini();
}

bool FreetypeFonts::Create(std::string& error) {
    if (FT_Init_FreeType(&library_) != 0) {
        library_ = nullptr;
        error = "FreeType could not be started; texts are not shown";
        return false;
    }
    fontconfigStarted_ = FcInit() == FcTrue;
    // Looked up once per weight and shared by the slots, but each slot opens its own face because
    // the pixel size is a property of the face.
    const std::string files[2] = {MatchFile(false), MatchFile(true)};
    bool any = false;
    for (std::size_t i = 0; i < kFontStyles.size(); ++i) {
        const std::string& file = files[kFontStyles[i].bold ? 1 : 0];
        FT_Face face = nullptr;
        // A slot whose font cannot be opened is skipped; Create succeeds if at least one slot has
        // a face.
        if (file.empty() || FT_New_Face(library_, file.c_str(), 0, &face) != 0) continue;
        FT_Set_Pixel_Sizes(face, 0, FT_UInt(PixelsOf(kFontStyles[i].points)));
        faces_[i] = face;
        any = true;
    }
    if (!any) error = "no scalable font was found (install fonts-dejavu-core); texts are not shown";
    return any;
}

FT_Face FreetypeFonts::FaceOf(int slot) const {
    if (slot < 0 || slot >= kFontSlotCount) return nullptr;
    return faces_[std::size_t(slot)];
}

TextSize FreetypeFonts::Measure(int slot, std::string_view text) {
    FT_Face face = FaceOf(slot);
    if (text.empty() || face == nullptr) return {};
    long advance = 0;
    for (char32_t c : CodePointsOf(text)) {
        // A character that cannot be loaded adds no width; Render skips it likewise, so the two
        // stay in step.
        if (FT_Load_Char(face, c, FT_LOAD_DEFAULT) == 0) advance += face->glyph->advance.x;
    }
    // The descender is negative, so subtracting it adds the part below the baseline. The height
    // depends on the slot alone, not on the text.
    const long height = (face->size->metrics.ascender - face->size->metrics.descender + 63) >> 6;
    // Advances are in 1/64 pixel and rounded up once, after summing: 1440 units, or 22.5 pixels,
    // become 23.
    return {int((advance + 63) >> 6), int(height)};
}

// The result refers to a mask reused by every call, so it is valid only until the next Render. It
// is empty when there is nothing to draw.
const GlyphMask& FreetypeFonts::Render(int slot, std::string_view text) {
    GlyphMask& mask = mask_;
    mask.width = 0;
    mask.height = 0;
    mask.coverage.clear();
    const TextSize size = Measure(slot, text);
    if (size.width <= 0 || size.height <= 0) return mask;
    // Cannot be null here: Measure gives a zero size for a missing face.
    FT_Face face = FaceOf(slot);
    mask.width = size.width;
    mask.height = size.height;
    mask.coverage.assign(std::size_t(size.width) * std::size_t(size.height), 0);
    const long baseline = (face->size->metrics.ascender + 63) >> 6;
    long penX = 0;  // 26.6 fixed point
    for (char32_t c : CodePointsOf(text)) {
        if (FT_Load_Char(face, c, FT_LOAD_RENDER) != 0) continue;
        const FT_GlyphSlot glyph = face->glyph;
        const FT_Bitmap& bitmap = glyph->bitmap;
        const long left = (penX >> 6) + glyph->bitmap_left;
        // bitmap_top counts upwards from the baseline while mask rows count down: baseline 23 and
        // bitmap_top 17 start the glyph at row 6. Glyphs may overhang the measured box, hence the
        // clipping below.
        const long top = baseline - glyph->bitmap_top;
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            const long y = top + long(row);
            if (y < 0 || y >= size.height) continue;
            // Rows are pitch bytes apart, which can be more than the bitmap's width.
            const unsigned char* from = bitmap.buffer + long(row) * bitmap.pitch;
            for (unsigned col = 0; col < bitmap.width; ++col) {
                const long x = left + long(col);
                if (x < 0 || x >= size.width) continue;
                std::uint8_t& to =
                    mask.coverage[std::size_t(y) * std::size_t(size.width) + std::size_t(x)];
                // Neighbouring glyph boxes can overlap; keeping the larger value stops the blank
                // edge of one from erasing the other.
                to = std::max<std::uint8_t>(to, from[col]);
            }
        }
        penX += glyph->advance.x;
    }
    return mask;
}

}  // namespace glintra::x11
