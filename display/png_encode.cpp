// png_encode.cpp - PNG writing (see png_codec.h and png_encode.h).
//
// Two stages, each with its own memory: the rows are laid out as the file
// stores them (palette indices packed from the high bits down, or RGB rows
// each with its best filter), then compressed in one call (zlib or
// libdeflate, as the level says) straight into the file's bytes, between the
// chunk headers and checksums. At the default level RGB rows are compressed
// a second time unfiltered, and the smaller file is kept.
#include "display/png_encode.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <new>

namespace glintra::render {
namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// ---- the palette --------------------------------------------------------------

// The colours seen so far (at most 256), each with its index.
class ColourIndex {
  public:
    ColourIndex() { keys_.fill(kEmpty); }
    // The index of `rgb`, entered when new; -1 when it would be the 257th.
    int IndexOf(std::uint32_t rgb, std::vector<std::uint32_t>& colours) {
        std::uint32_t slot = (rgb * 2654435761u) >> 22;
        while (keys_[slot] != kEmpty && keys_[slot] != rgb) slot = (slot + 1) & (kSlots - 1);
        if (keys_[slot] == kEmpty) {
            if (colours.size() == 256) return -1;
            keys_[slot] = rgb;
            values_[slot] = std::uint8_t(colours.size());
            colours.push_back(rgb);
        }
        return values_[slot];
    }

  private:
    // Open addressing over 1024 slots: at most 257 colours are ever entered.
    static constexpr std::uint32_t kSlots = 1024, kEmpty = 0xFFFFFFFFu;
    std::array<std::uint32_t, kSlots> keys_;
    std::array<std::uint8_t, kSlots> values_{};
};

std::uint32_t RgbAt(const std::uint8_t* p) {
    return std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
}

// The smallest PNG bit depth that holds `count` palette indices.
std::uint8_t IndexDepth(std::size_t count) {
    return count <= 2 ? 1 : count <= 4 ? 2 : count <= 16 ? 4 : 8;
}

std::size_t RowBytes(const PngRows& rows) {
    return (std::size_t(rows.width) * rows.depth * (rows.colourType == 3 ? 1 : 3) + 7) / 8;
}

void Allocate(PngRows& rows) {
    rows.size = std::size_t(rows.height) * (1 + RowBytes(rows));
    rows.filtered.reset();
    rows.filtered = std::make_unique_for_overwrite<std::uint8_t[]>(rows.size);
}

// The rows as 8-bit palette indices, in the order the colours first appear,
// then packed to the smallest depth in place (a packed row never starts after
// its unpacked self). False when the picture has more than 256 colours.
bool IndexedRows(const Image& image, PngRows& rows) {
    rows.colourType = 3;
    rows.depth = 8;
    rows.palette.clear();
    Allocate(rows);
    ColourIndex index;
    const int step = image.BytesPerPixel();
    const std::size_t stride = 1 + RowBytes(rows);
    for (int y = 0; y < image.Height(); ++y) {
        const std::uint8_t* p = image.Row(y);
        std::uint8_t* out = rows.filtered.get() + std::size_t(y) * stride;
        out[0] = 0;  // rows of indices compress best unfiltered
        for (int x = 0; x < image.Width(); ++x, p += step) {
            const int i = index.IndexOf(RgbAt(p), rows.palette);
            if (i < 0) return false;
            out[1 + x] = std::uint8_t(i);
        }
    }
    const int depth = IndexDepth(rows.palette.size());
    if (depth == 8) return true;
    rows.depth = std::uint8_t(depth);
    const std::size_t packedStride = 1 + RowBytes(rows);
    for (std::uint32_t y = 0; y < rows.height; ++y) {
        const std::uint8_t* src = rows.filtered.get() + y * stride + 1;
        std::uint8_t* dst = rows.filtered.get() + y * packedStride;
        dst[0] = 0;
        const int perByte = 8 / depth;
        for (std::uint32_t x = 0; x < rows.width; x += std::uint32_t(perByte)) {
            unsigned byte = 0;
            for (int k = 0; k < perByte; ++k) {
                const unsigned v =
                    x + std::uint32_t(k) < rows.width ? src[x + std::uint32_t(k)] : 0;
                byte |= v << (8 - depth * (k + 1));
            }
            dst[1 + x / std::uint32_t(perByte)] = std::uint8_t(byte);
        }
    }
    rows.size = std::size_t(rows.height) * packedStride;
    return true;
}

// ---- RGB rows and their filters --------------------------------------------------

std::uint8_t Paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return std::uint8_t(a);
    return std::uint8_t(pb <= pc ? b : c);
}

constexpr std::size_t kRgbBytes = 3;

// libdeflate's level for RGB rows at the default (see DeflaterOf).
constexpr int kDefaultRgbLevel = 6;

// `row` filtered with `filter` against `prior` (zeros above the first row).
void Filter(int filter, const std::uint8_t* row, const std::uint8_t* prior, std::size_t n,
            std::uint8_t* out) {
    constexpr std::size_t bpp = kRgbBytes;
    switch (filter) {
        case 1:
            for (std::size_t i = 0; i < n; ++i)
                out[i] = std::uint8_t(row[i] - (i >= bpp ? row[i - bpp] : 0));
            return;
        case 2:
            for (std::size_t i = 0; i < n; ++i) out[i] = std::uint8_t(row[i] - prior[i]);
            return;
        case 3:
            for (std::size_t i = 0; i < n; ++i) {
                const int left = i >= bpp ? row[i - bpp] : 0;
                out[i] = std::uint8_t(row[i] - ((left + prior[i]) >> 1));
            }
            return;
        case 4:
            for (std::size_t i = 0; i < bpp && i < n; ++i) out[i] = std::uint8_t(row[i] - prior[i]);
            for (std::size_t i = bpp; i < n; ++i) {
                out[i] = std::uint8_t(row[i] - Paeth(row[i - bpp], prior[i], prior[i - bpp]));
            }
            return;
        default:
            std::memcpy(out, row, n);
    }
}

// The filter heuristic's cost of a filtered row: its bytes as signed values,
// summed by size.
std::uint64_t Cost(const std::uint8_t* f, std::size_t n) {
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < n; ++i) sum += f[i] < 128 ? f[i] : 256u - f[i];
    return sum;
}

// RGB rows, each with the filter of least cost (the first of equals).
void FilteredRgbRows(const Image& image, PngRows& rows) {
    rows.colourType = 2;
    rows.depth = 8;
    rows.palette.clear();
    Allocate(rows);
    const std::size_t n = RowBytes(rows);
    const int step = image.BytesPerPixel();
    // The row and the one above it as RGB, and the row under each filter.
    std::vector<std::uint8_t> rgb(2 * n, 0), candidates(5 * n);
    std::uint8_t* prior = rgb.data();
    std::uint8_t* row = rgb.data() + n;
    for (int y = 0; y < image.Height(); ++y) {
        const std::uint8_t* p = image.Row(y);
        for (std::size_t x = 0; x < n; x += kRgbBytes, p += step) {
            row[x] = p[2];
            row[x + 1] = p[1];
            row[x + 2] = p[0];
        }
        int best = 0;
        std::uint64_t bestCost = ~std::uint64_t(0);
        for (int f = 0; f < 5; ++f) {
            std::uint8_t* c = candidates.data() + std::size_t(f) * n;
            Filter(f, row, prior, n, c);
            const std::uint64_t cost = Cost(c, n);
            if (cost < bestCost) {
                bestCost = cost;
                best = f;
            }
        }
        std::uint8_t* out = rows.filtered.get() + std::size_t(y) * (1 + n);
        out[0] = std::uint8_t(best);
        std::memcpy(out + 1, candidates.data() + std::size_t(best) * n, n);
        std::swap(prior, row);
    }
}

// ---- the file -------------------------------------------------------------------

void PutBig32(std::uint8_t* p, std::uint32_t v) {
    p[0] = std::uint8_t(v >> 24);
    p[1] = std::uint8_t(v >> 16);
    p[2] = std::uint8_t(v >> 8);
    p[3] = std::uint8_t(v);
}

// Appends a chunk whose `length` data bytes are already in place after its
// header's room; fills in the header and appends the checksum.
void CloseChunk(std::vector<std::uint8_t>& png, std::size_t start, const char* type,
                std::size_t length) {
    PutBig32(&png[start], std::uint32_t(length));
    std::memcpy(&png[start + 4], type, 4);
    const std::uint32_t crc = libdeflate_crc32(0, &png[start + 4], length + 4);
    png.resize(start + 8 + length + 4);
    PutBig32(&png[start + 8 + length], crc);
}

void AppendChunk(std::vector<std::uint8_t>& png, const char* type, const std::uint8_t* data,
                 std::size_t length) {
    const std::size_t start = png.size();
    png.resize(start + 8 + length);
    if (length != 0) std::memcpy(&png[start + 8], data, length);
    CloseChunk(png, start, type, length);
}

struct CompressorFree {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

// The zlib stream of the rows, at most `room` bytes at `out`; its length, or
// 0 when it did not fit or memory ran out. The rows of the largest picture
// glintra-render writes (8192 x 8192 RGB) fit zlib's 32-bit counts, so one
// call compresses them all; larger rows are refused.
std::size_t ZlibCompress(const Deflater& d, const PngRows& rows, std::uint8_t* out,
                         std::size_t room) {
    if (rows.size > 0xFFFFFFFFu || room > 0xFFFFFFFFu) return 0;
    z_stream z{};
    // Filtered rows compress better with the strategy made for them.
    const int strategy = rows.colourType == 3 ? Z_DEFAULT_STRATEGY : Z_FILTERED;
    if (deflateInit2(&z, d.level, Z_DEFLATED, 15, 9, strategy) != Z_OK) return 0;
    z.next_in = rows.filtered.get();
    z.avail_in = uInt(rows.size);
    z.next_out = out;
    z.avail_out = uInt(room);
    const int ret = deflate(&z, Z_FINISH);
    const std::size_t written = std::size_t(z.next_out - out);
    deflateEnd(&z);
    return ret == Z_STREAM_END ? written : 0;
}

// The bound of the zlib stream of `bytes` bytes, for either compressor.
std::size_t CompressBound(const Deflater& d, libdeflate_compressor* c, std::size_t bytes) {
    if (d.zlib) return bytes + bytes / 1000 + (bytes >> 12) + (bytes >> 14) + (bytes >> 25) + 64;
    return libdeflate_zlib_compress_bound(c, bytes);
}

}  // namespace

Deflater DeflaterOf(PngLevel level, std::uint8_t colourType) {
    switch (level) {
        case PngLevel::kFast:
            return {false, 6};
        case PngLevel::kSmall:
            return {false, 12, colourType == 2};
        case PngLevel::kDefault:
            break;
    }
    if (colourType == 3) return {true, 9};
    return {false, kDefaultRgbLevel, true};
}

bool WorthUnfiltered(const PngRows& rows, std::size_t fileBytes) {
    return rows.colourType == 2 && fileBytes <= rows.size / 2;
}

void FilterRows(const Image& image, PngRows& rows) {
    rows.width = std::uint32_t(image.Width());
    rows.height = std::uint32_t(image.Height());
    if (!IndexedRows(image, rows)) FilteredRgbRows(image, rows);
}

void UnfilteredRgbRows(const Image& image, PngRows& rows) {
    const std::size_t n = std::size_t(image.Width()) * kRgbBytes;
    const int step = image.BytesPerPixel();
    for (int y = 0; y < image.Height(); ++y) {
        const std::uint8_t* p = image.Row(y);
        std::uint8_t* out = rows.filtered.get() + std::size_t(y) * (1 + n);
        out[0] = 0;
        for (std::size_t x = 0; x < n; x += kRgbBytes, p += step) {
            out[1 + x] = p[2];
            out[2 + x] = p[1];
            out[3 + x] = p[0];
        }
    }
}

std::vector<std::uint8_t> PngFileOf(const PngRows& rows, const Deflater& deflater) {
    std::vector<std::uint8_t> png;
    std::unique_ptr<libdeflate_compressor, CompressorFree> compressor;
    if (!deflater.zlib) {
        compressor.reset(libdeflate_alloc_compressor(deflater.level));
        if (!compressor) return png;
    }
    const std::size_t bound = CompressBound(deflater, compressor.get(), rows.size);
    // Room for the whole file: signature, IHDR, PLTE, IDAT's header, its
    // data at most `bound`, and the checksums and IEND after it.
    png.reserve(sizeof kSignature + 25 + 12 + 3 * 256 + 8 + bound + 4 + 12);
    png.assign(kSignature, kSignature + sizeof kSignature);

    std::uint8_t header[13] = {};  // deflate, adaptive filters, not interlaced
    PutBig32(header, rows.width);
    PutBig32(header + 4, rows.height);
    header[8] = rows.depth;
    header[9] = rows.colourType;
    AppendChunk(png, "IHDR", header, sizeof header);
    if (rows.colourType == 3) {
        std::vector<std::uint8_t> plte;
        for (const std::uint32_t c : rows.palette) {
            plte.insert(plte.end(), {std::uint8_t(c >> 16), std::uint8_t(c >> 8), std::uint8_t(c)});
        }
        AppendChunk(png, "PLTE", plte.data(), plte.size());
    }
    const std::size_t idat = png.size();
    png.resize(idat + 8 + bound);
    const std::size_t compressed =
        deflater.zlib ? ZlibCompress(deflater, rows, &png[idat + 8], bound)
                      : libdeflate_zlib_compress(compressor.get(), rows.filtered.get(), rows.size,
                                                 &png[idat + 8], bound);
    if (compressed == 0 || compressed > 0x7FFFFFFFu) return {};
    CloseChunk(png, idat, "IDAT", compressed);
    AppendChunk(png, "IEND", nullptr, 0);
    return png;
}

std::vector<std::uint8_t> EncodePng(const Image& image, PngLevel level) {
    if (image.Empty()) return {};
    try {
        PngRows rows;
        FilterRows(image, rows);
        const Deflater deflater = DeflaterOf(level, rows.colourType);
        std::vector<std::uint8_t> png = PngFileOf(rows, deflater);
        if (png.empty() || !deflater.bothLayouts || !WorthUnfiltered(rows, png.size())) return png;
        png.shrink_to_fit();  // the room for the second file
        UnfilteredRgbRows(image, rows);
        std::vector<std::uint8_t> plain = PngFileOf(rows, deflater);
        return !plain.empty() && plain.size() < png.size() ? plain : png;
    } catch (const std::bad_alloc&) {
        return {};
    }
}

}  // namespace glintra::render
