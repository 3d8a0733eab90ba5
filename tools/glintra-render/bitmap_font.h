// bitmap_font.h - a fixed-cell bitmap font read from an X11 PCF font file.
//
// glintra-render captions its sheets with a bitmap font that the build bakes
// into the program (captions.h). The font comes as a gzip-compressed PCF
// file; ReadGzippedPcfFont inflates it and places the glyphs of the codes
// 0..255 into cells of one size, the font's largest advance by its largest
// ascent plus descent, all on one baseline.
//
//   CellFont font;
//   if (ReadGzippedPcfFont(bytes, font)) { ... font.Ink('A', x, y) ... }
//
// Both readers check every offset and count against the bytes they are
// given, and return false for a file they cannot use.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace glintra::render {

struct CellFont {
    int width = 0;     // cell width in pixels (at most 32)
    int height = 0;    // cell height in pixels
    int baseline = 0;  // rows above the baseline
    // Row y of code c's cell: bit x (least significant first) is ink at column x.
    std::vector<std::uint32_t> rows;
    std::vector<bool> present;  // whether code c has a glyph of its own

    bool Has(unsigned code) const { return code < present.size() && present[code]; }
    bool Ink(unsigned code, int x, int y) const {
        return Has(code) && x >= 0 && x < width && y >= 0 && y < height &&
               ((rows[std::size_t(code) * std::size_t(height) + std::size_t(y)] >> x) & 1u) != 0;
    }
};

// The number of codes a CellFont holds (ISO 8859-1).
inline constexpr unsigned kCellFontCodes = 256;

// Reads the metrics, bitmaps and encodings of a PCF font.
bool ReadPcfFont(std::string_view pcf, CellFont& out);

// The same, for a PCF font compressed with gzip (as X11 installs them).
bool ReadGzippedPcfFont(std::string_view gz, CellFont& out);

}  // namespace glintra::render
