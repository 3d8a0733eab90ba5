// png_encode.h - the stages of PNG writing, for EncodePng (png_codec.h) and
// for the benchmark that compares compressors on the same rows.
//
//   PngRows rows;
//   FilterRows(image, rows);                         // header fields, rows to compress
//   std::vector<std::uint8_t> png =
//       PngFileOf(rows, DeflaterOf(PngLevel::kDefault, rows.colourType));
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "display/image.h"
#include "display/png_codec.h"

namespace glintra::render {

// What the image data of a PNG holds before it is compressed.
struct PngRows {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint8_t depth = 8;              // bits per sample
    std::uint8_t colourType = 2;         // 2 RGB, 3 palette
    std::vector<std::uint32_t> palette;  // 0xRRGGBB, for colour type 3
    // Each row: its filter byte, then the row's bytes; `size` bytes in all.
    std::unique_ptr<std::uint8_t[]> filtered;
    std::size_t size = 0;
};

// The rows of a non-empty image as they are compressed: with a palette of 1,
// 2, 4 or 8 bits per pixel and unfiltered when it has at most 256 colours,
// else as 8-bit RGB, each row with the filter that gives the smallest sum of
// its bytes taken as signed values.
void FilterRows(const Image& image, PngRows& rows);

// The RGB rows of an image of more than 256 colours, each unfiltered (filter
// byte 0), in the room FilterRows gave them. Pictures of flat areas and
// sharp edges (screenshots) compress better so than with the filters.
void UnfilteredRgbRows(const Image& image, PngRows& rows);

// The compressor and its level that a PngLevel stands for with the kind of
// rows given (colour type 2 RGB, 3 palette), chosen by measurement
// (bench/png-levels.sh) as the fastest that kept every picture measured
// within 1 % of zlib level 9's size: palette rows keep zlib 9, which no
// faster setting came near; RGB rows take libdeflate, compressed both
// filtered and unfiltered (`bothLayouts`), the smaller kept. fast is
// libdeflate's level 6 on the filtered rows alone; small is its level 12, RGB
// rows in both layouts.
struct Deflater {
    bool zlib;  // zlib, else libdeflate
    int level;
    bool bothLayouts = false;
};
Deflater DeflaterOf(PngLevel level, std::uint8_t colourType);

// Whether RGB rows whose filtered layout made a file of `fileBytes` bytes are
// worth compressing unfiltered as well: not when they hardly compressed
// (noise compresses no better unfiltered, and would cost the time twice).
bool WorthUnfiltered(const PngRows& rows, std::size_t fileBytes);

// The PNG file of the rows, the image data compressed with `deflater`.
// Empty when memory ran out.
std::vector<std::uint8_t> PngFileOf(const PngRows& rows, const Deflater& deflater);

}  // namespace glintra::render
