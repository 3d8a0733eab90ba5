// png_encode.h - the stages of PNG writing, for EncodePng (png_codec.h) and
// for the benchmark that compares compressors on the same rows.
//
//   PngRows rows;
//   FilterRows(image, rows);                         // header fields, rows to compress
//   std::vector<std::uint8_t> png = PngFileOf(rows, PngLevel::kDefault);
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

// The compressor and its level that a PngLevel stands for, chosen by
// measurement (bench/png-levels.sh): the default is zlib at level 9, the only
// setting measured both within 1 % of the size the writer gave before on
// every picture of the README and no slower; fast and small are libdeflate's
// levels 6 and 12.
struct Deflater {
    bool zlib;  // zlib, else libdeflate
    int level;
};
Deflater DeflaterOf(PngLevel level);

// The PNG file of the rows, the image data compressed as the level says.
// Empty when memory ran out.
std::vector<std::uint8_t> PngFileOf(const PngRows& rows, PngLevel level);

}  // namespace glintra::render
