// captions.h - captions under the tiles of glintra-render's sheets.
//
// With --labels every tile of a sheet gets a caption row under it: a band of
// kCaptionBackground as wide as the tile, its text centred in kCaptionInk.
// The font is the 6x13 cell font of X11's misc-fixed family (public domain),
// read from Debian's xfonts-base when the program is built and carried in it.
//
//   const int band = CaptionRowHeight();   // rows a caption adds under a tile
//   DrawCaption(out, left, tileTop + tileHeight, tileWidth, "bright sun, MIP");
//
// Any sheet can use DrawCaption with its own texts; text is UTF-8, and a
// character the font lacks is drawn as "?". Text wider than the tile is cut
// at the tile's edges.
#pragma once

#include <string>
#include <string_view>

#include "display/colour.h"
#include "display/image.h"
#include "display/light_settings.h"
#include "tools/glintra-render/bitmap_font.h"

namespace glintra::render {

inline constexpr Colour kCaptionBackground = 0x202020;
inline constexpr Colour kCaptionInk = 0xFFFFFF;
// Empty rows above and below the text.
inline constexpr int kCaptionPadding = 3;

// The baked-in font (read once, on first use).
const CellFont& CaptionFont();

// The height of a caption row: the font's cell and the padding.
int CaptionRowHeight();

// Draws the caption row at (left, top), `width` pixels wide, into `out`;
// nothing outside `out` or outside the row is touched.
void DrawCaption(Image& out, int left, int top, int width, std::string_view text);

// The caption of the input beside a sheet (--compare --sheet).
inline constexpr std::string_view kInputCaption = "input";

}  // namespace glintra::render
