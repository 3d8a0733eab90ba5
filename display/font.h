// font.h - the text interface the drawing passes use.
//
// Five font slots (0..4: "Segoe UI" 18 bold, 14 bold, 14, 12, 10 points)
// are filled in by the platform layer; the portable code only measures text
// and asks for a glyph-coverage mask to blend. Tests use a small fake.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace glintra {

inline constexpr int kFontSlotCount = 5;

struct TextSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const TextSize&, const TextSize&) = default;
};

// Coverage of the text's glyphs, 0..255 per pixel, rows top-down, exactly
// the text's measured size (width x height).
struct GlyphMask {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> coverage;
};

class FontSource {
  public:
    virtual ~FontSource() = default;
    // The extent of UTF-8 text in font slot `slot`; 0 x 0 for an empty text.
    virtual TextSize Measure(int slot, std::string_view text) = 0;
    // The glyph coverage of the text in that slot, of the measured size. The
    // mask stays valid until the next Render call on this source.
    virtual const GlyphMask& Render(int slot, std::string_view text) = 0;
};

}  // namespace glintra
