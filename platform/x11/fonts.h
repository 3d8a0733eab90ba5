// fonts.h - the five font slots on FreeType.
//
// FreetypeFonts asks fontconfig for "Segoe UI" at 18 bold, 14 bold, 14, 12
// and 10 points and takes whatever face it offers in its place (DejaVu Sans
// on a plain Debian). Points become pixels at 96 DPI whatever the screen's
// resolution, as in the Windows build: the overlay places every text in
// pixels. Text is measured by the glyphs' advances (height: ascender to
// descender) and rendered as 8-bit antialiased coverage.
#pragma once

#include <array>
#include <string>

#include "display/font.h"

typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;

namespace glintra::x11 {

class FreetypeFonts : public FontSource {
  public:
    FreetypeFonts() = default;
    ~FreetypeFonts() override;
    FreetypeFonts(const FreetypeFonts&) = delete;
    FreetypeFonts& operator=(const FreetypeFonts&) = delete;

    // Loads the five faces; false (with one line in `error`) when none could
    // be found. Texts then measure 0 x 0 and draw nothing.
    bool Create(std::string& error);

    TextSize Measure(int slot, std::string_view text) override;
    const GlyphMask& Render(int slot, std::string_view text) override;

  private:
    FT_Face FaceOf(int slot) const;

    FT_Library library_ = nullptr;
    bool fontconfigStarted_ = false;
    std::array<FT_Face, kFontSlotCount> faces_{};
    GlyphMask mask_;  // the last text rendered
};

// The code points of UTF-8 text; a malformed byte stands for itself.
std::u32string CodePointsOf(std::string_view text);

}  // namespace glintra::x11
