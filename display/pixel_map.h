// pixel_map.h - maps every pixel of a picture to a colour of the simulated screen.
//
// MIP mode keeps the top two bits of each channel and shows the matching
// framePalette colour; AMOLED mode quantises each channel to 13 levels and
// shows the matching levelLut colour. Alpha is never changed.
//
// MipFilter and AmoledFilter are the per-pixel forms, usable as custom
// filters of a DrawPass (context: the const FrameTables*). ApplyColourFilter
// gives the same result for a whole image, fast:
//
//   ApplyColourFilter(workImage, frameTables, DisplayKind::Amoled);
#pragma once

#include <cstdint>

#include "display/colour.h"
#include "display/frame_tables.h"
#include "display/image.h"
#include "display/light_settings.h"

namespace glintra {

// 16 (R >> 6) + 4 (G >> 6) + (B >> 6): the MIP colour index of a colour.
constexpr unsigned MipIndex(Colour c) {
    return ((RedOf(c) >> 6) << 4) | ((GreenOf(c) >> 6) << 2) | (BlueOf(c) >> 6);
}

// The AMOLED level 0..12 of a channel value 0..255.
constexpr unsigned AmoledLevel(unsigned v) {
    return (4 * v + 10) / 85;
}

// 169 level(B) + 13 level(G) + level(R): the levelLut index of a colour.
constexpr unsigned LevelIndex(Colour c) {
    return 169 * AmoledLevel(BlueOf(c)) + 13 * AmoledLevel(GreenOf(c)) + AmoledLevel(RedOf(c));
}

// Custom filters: the target's alpha with the framePalette (MIP) or levelLut
// (AMOLED) colour of the target. context is a const FrameTables*; x, y and
// source are not used.
Colour MipFilter(const void* context, int x, int y, Colour source, Colour target);
Colour AmoledFilter(const void* context, int x, int y, Colour source, Colour target);

// Maps the whole 24- or 32-bit image in place: MIP for DisplayKind::Mip,
// AMOLED otherwise.
void ApplyColourFilter(Image& work, const FrameTables& tables, DisplayKind display);

// Maps a 24- or 32-bit picture into `words`, one 32-bit word per pixel in
// storage order (blue in the low byte, rows back to back), with alpha 255
// for a 24-bit picture and the pixel's own alpha otherwise; every word is
// XORed with `flip` (0 keeps it, 0xFFFFFFFF inverts every byte). So one walk
// over the capture gives the mapped picture widened to 32 bits, or directly
// in the inverted form that the visibility blur sums (see blur.h).
// `words` holds width x height values.
void MapColoursIntoWords(const Image& source, const FrameTables& tables, DisplayKind display,
                         std::uint32_t* words, std::uint32_t flip);

}  // namespace glintra
