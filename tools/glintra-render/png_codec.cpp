// png_codec.cpp - PNG decoding and encoding with libspng and zlib (see
// png_codec.h).
//
// Decoding runs in three steps: the size the header declares is checked
// against the limits, the image data is inflated once into a small scratch
// buffer to make sure it is no longer than that size (libspng would silently
// drop the excess, and a small file could make it inflate gigabytes), and
// libspng then decodes row by row into the Image. Palette pictures are
// decoded as their indices and looked up here, so that an index outside the
// palette is an error rather than a black pixel.
#include "tools/glintra-render/png_codec.h"

#include <spng.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace glintra::render {
namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Ancillary chunks (text, colour profiles) are read but never used: a few
// MB of them is more than any screenshot carries.
constexpr std::size_t kMaxChunkBytes = std::size_t(4) << 20;
constexpr std::size_t kMaxChunkCacheBytes = std::size_t(16) << 20;

struct ContextFree {
    void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};
using Context = std::unique_ptr<spng_ctx, ContextFree>;

std::uint32_t BigEndian32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 |
           std::uint32_t(p[3]);
}

std::string Damaged(const std::string& why) {
    return "damaged PNG file (" + why + ")";
}

// Set when an allocation of the decoder (its own or zlib's) failed on this
// thread: libspng reports some of those as damaged data ("IDAT stream
// error"), which would blame the file for the machine's want of memory.
thread_local bool t_allocationFailed = false;

// A null answer to a request for no bytes is no failure.
void* NoteFailure(void* p, std::size_t size) {
    if (p == nullptr && size != 0) t_allocationFailed = true;
    return p;
}
void* Malloc(std::size_t size) {
    return NoteFailure(std::malloc(size), size);
}
void* Realloc(void* p, std::size_t size) {
    return NoteFailure(std::realloc(p, size), size);
}
void* Calloc(std::size_t count, std::size_t size) {
    return NoteFailure(std::calloc(count, size), count * size);
}
void Free(void* p) {
    std::free(p);
}

spng_alloc g_noticingAlloc = {Malloc, Realloc, Calloc, Free};

std::string DamagedBy(int spngError) {
    if (t_allocationFailed) return "out of memory";
    switch (spngError) {
        case SPNG_IO_EOF:
        case SPNG_EOF:
            return Damaged("the file ends early");
        case SPNG_EIDAT_TOO_SHORT:
            return Damaged("image data ends before the last row");
        case SPNG_ECHUNK_LIMITS:
            return Damaged("metadata chunks larger than " +
                           std::to_string(kMaxChunkCacheBytes >> 20) + " MiB");
        case SPNG_EMEM:
            return "out of memory";
        default:
            return Damaged(spng_strerror(spngError));
    }
}

std::string SizeError(std::uint32_t width, std::uint32_t height, int maxWidth, int maxHeight) {
    return "image is " + std::to_string(width) + " x " + std::to_string(height) +
           " pixels (allowed 1 x 1 up to " + std::to_string(maxWidth) + " x " +
           std::to_string(maxHeight) + ")";
}

// ---- the length of the image data -----------------------------------------

int ChannelCount(int colourType) {
    switch (colourType) {
        case SPNG_COLOR_TYPE_TRUECOLOR:
            return 3;
        case SPNG_COLOR_TYPE_GRAYSCALE_ALPHA:
            return 2;
        case SPNG_COLOR_TYPE_TRUECOLOR_ALPHA:
            return 4;
        default:
            return 1;  // grey, palette
    }
}

// Bytes of filtered scanlines that the header declares: one filter byte and
// the packed pixels per row, for each of the seven passes when interlaced.
std::uint64_t DeclaredDataBytes(const spng_ihdr& ihdr) {
    const std::uint64_t bitsPerPixel =
        std::uint64_t(ChannelCount(ihdr.color_type)) * ihdr.bit_depth;
    const auto rows = [&](std::uint64_t w, std::uint64_t h) {
        return w == 0 || h == 0 ? 0 : h * (1 + (w * bitsPerPixel + 7) / 8);
    };
    if (ihdr.interlace_method == SPNG_INTERLACE_NONE) return rows(ihdr.width, ihdr.height);
    struct Pass {
        std::uint32_t x0, y0, dx, dy;
    };
    constexpr Pass kAdam7[7] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    std::uint64_t total = 0;
    for (const Pass& p : kAdam7) {
        const std::uint64_t w = ihdr.width > p.x0 ? (ihdr.width - p.x0 + p.dx - 1) / p.dx : 0;
        const std::uint64_t h = ihdr.height > p.y0 ? (ihdr.height - p.y0 + p.dy - 1) / p.dy : 0;
        total += rows(w, h);
    }
    return total;
}

enum class Inflated { kNeedsMore, kEnded, kTooLong, kBroken };

// Inflates what `z` holds into the scratch buffer, counting the bytes.
Inflated InflatePiece(z_stream& z, std::uint64_t declared, std::uint64_t& produced) {
    std::array<std::uint8_t, 1 << 16> scratch;
    for (;;) {
        z.next_out = scratch.data();
        z.avail_out = uInt(scratch.size());
        const int ret = inflate(&z, Z_NO_FLUSH);
        produced += scratch.size() - z.avail_out;
        if (produced > declared) return Inflated::kTooLong;
        if (ret == Z_STREAM_END) return Inflated::kEnded;
        if (ret == Z_BUF_ERROR) return Inflated::kNeedsMore;
        if (ret != Z_OK) return Inflated::kBroken;
        if (z.avail_in == 0 && z.avail_out != 0) return Inflated::kNeedsMore;
    }
}

// False when the IDAT stream inflates to more than `declared` bytes. Other
// faults (truncation, bad deflate data, checksums) are left to the decoder,
// which names them; this pass stops as soon as the excess shows, so it costs
// at most one inflation of the picture's own size and 64 KB of memory.
bool ImageDataFitsHeader(const std::vector<std::uint8_t>& bytes, std::uint64_t declared) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return true;
    std::uint64_t produced = 0;
    Inflated state = Inflated::kNeedsMore;
    bool seenData = false;
    for (std::size_t at = sizeof kSignature;
         state == Inflated::kNeedsMore && bytes.size() - at >= 8;) {
        const std::uint32_t length = BigEndian32(&bytes[at]);
        const bool isData = std::memcmp(&bytes[at + 4], "IDAT", 4) == 0;
        if (!isData && seenData) break;
        const std::size_t start = at + 8;
        if (isData) {
            seenData = true;
            z.next_in = const_cast<Bytef*>(&bytes[start]);
            z.avail_in = uInt(std::min<std::uint64_t>(length, bytes.size() - start));
            state = InflatePiece(z, declared, produced);
        }
        if (std::uint64_t(start) + length + 4 > bytes.size()) break;
        at = start + length + 4;
    }
    inflateEnd(&z);
    return state != Inflated::kTooLong;
}

// ---- rows of the decoder's formats to 24-bit rows ---------------------------

// 8-bit red, green, blue to blue, green, red.
void StoreRgb8(const std::uint8_t* src, int width, std::uint8_t* dst) {
    for (int x = 0; x < width; ++x, src += 3, dst += 3) {
        dst[0] = src[2];
        dst[1] = src[1];
        dst[2] = src[0];
    }
}

// The nearest 8-bit level of a 16-bit channel: v * 255 / 65535, rounded.
std::uint8_t Round16To8(std::uint16_t v) {
    return std::uint8_t((std::uint32_t(v) * 255u + 32767u) / 65535u);
}

// 16-bit red, green, blue, alpha (host order) to 8-bit blue, green, red.
void StoreRgba16(const std::uint8_t* src, int width, std::uint8_t* dst) {
    for (int x = 0; x < width; ++x, src += 8, dst += 3) {
        std::uint16_t c[4];
        std::memcpy(c, src, sizeof c);
        dst[0] = Round16To8(c[2]);
        dst[1] = Round16To8(c[1]);
        dst[2] = Round16To8(c[0]);
    }
}

// Packed palette indices of `depth` bits to colours; false at the first index
// outside the palette (its value in `bad`).
bool StoreIndexed(const std::uint8_t* src, int width, int depth, const spng_plte& palette,
                  std::uint8_t* dst, unsigned& bad) {
    const unsigned mask = (1u << depth) - 1u;
    for (int x = 0; x < width; ++x, dst += 3) {
        const std::size_t bit = std::size_t(x) * unsigned(depth);
        const unsigned index = (src[bit / 8] >> (8 - depth - bit % 8)) & mask;
        if (index >= palette.n_entries) {
            bad = index;
            return false;
        }
        const spng_plte_entry& e = palette.entries[index];
        dst[0] = e.blue;
        dst[1] = e.green;
        dst[2] = e.red;
    }
    return true;
}

}  // namespace

bool LooksLikePng(const std::vector<std::uint8_t>& bytes) {
    return bytes.size() >= sizeof kSignature &&
           std::memcmp(bytes.data(), kSignature, sizeof kSignature) == 0;
}

namespace {

bool DecodeInto(const std::vector<std::uint8_t>& bytes, int maxWidth, int maxHeight, Image& out,
                std::string& error) {
    if (!LooksLikePng(bytes)) {
        error = "not a PNG file";
        return false;
    }
    // The size is named from the header itself, so that 0 x 0 and oversized
    // pictures get the same message as those the decoder would refuse.
    if (bytes.size() >= 24 && std::memcmp(&bytes[12], "IHDR", 4) == 0) {
        const std::uint32_t w = BigEndian32(&bytes[16]);
        const std::uint32_t h = BigEndian32(&bytes[20]);
        if (w == 0 || h == 0 || w > std::uint32_t(maxWidth) || h > std::uint32_t(maxHeight)) {
            error = SizeError(w, h, maxWidth, maxHeight);
            return false;
        }
    }

    t_allocationFailed = false;
    Context ctx(spng_ctx_new2(&g_noticingAlloc, 0));
    if (!ctx) {
        error = "out of memory";
        return false;
    }
    spng_set_crc_action(ctx.get(), SPNG_CRC_ERROR, SPNG_CRC_ERROR);
    spng_set_image_limits(ctx.get(), std::uint32_t(maxWidth), std::uint32_t(maxHeight));
    spng_set_chunk_limits(ctx.get(), kMaxChunkBytes, kMaxChunkCacheBytes);
    spng_set_png_buffer(ctx.get(), bytes.data(), bytes.size());

    spng_ihdr ihdr{};
    if (const int ret = spng_get_ihdr(ctx.get(), &ihdr)) {
        error = DamagedBy(ret);
        return false;
    }
    if (!ImageDataFitsHeader(bytes, DeclaredDataBytes(ihdr))) {
        error = Damaged("more image data than its " + std::to_string(ihdr.width) + " x " +
                        std::to_string(ihdr.height) + " pixels hold");
        return false;
    }

    const bool indexed = ihdr.color_type == SPNG_COLOR_TYPE_INDEXED;
    const int format = indexed                ? SPNG_FMT_PNG
                       : ihdr.bit_depth == 16 ? SPNG_FMT_RGBA16
                                              : SPNG_FMT_RGB8;
    std::size_t imageBytes = 0;
    if (const int ret = spng_decoded_image_size(ctx.get(), format, &imageBytes)) {
        error = DamagedBy(ret);
        return false;
    }
    if (const int ret = spng_decode_image(ctx.get(), nullptr, 0, format, SPNG_DECODE_PROGRESSIVE)) {
        error = DamagedBy(ret);
        return false;
    }
    spng_plte palette{};
    if (indexed) {
        if (const int ret = spng_get_plte(ctx.get(), &palette)) {
            error = DamagedBy(ret);
            return false;
        }
    }

    const int width = int(ihdr.width);
    const int height = int(ihdr.height);
    const std::size_t rowBytes = imageBytes / ihdr.height;
    out.Reset(width, height, 24);
    // An interlaced picture arrives in seven passes over the same rows, so its
    // decoded rows are kept until the last pass; any other needs one row.
    const bool interlaced = ihdr.interlace_method != SPNG_INTERLACE_NONE;
    std::vector<std::uint8_t> decoded(interlaced ? imageBytes : rowBytes);
    const auto storeRow = [&](const std::uint8_t* src, int y) {
        unsigned bad = 0;
        if (indexed) {
            if (!StoreIndexed(src, width, ihdr.bit_depth, palette, out.Row(y), bad)) {
                error = Damaged("palette index " + std::to_string(bad) + " outside its " +
                                std::to_string(palette.n_entries) + " colours");
                return false;
            }
        } else if (format == SPNG_FMT_RGBA16) {
            StoreRgba16(src, width, out.Row(y));
        } else {
            StoreRgb8(src, width, out.Row(y));
        }
        return true;
    };

    int ret = 0;
    do {
        spng_row_info row{};
        ret = spng_get_row_info(ctx.get(), &row);
        if (ret) break;
        std::uint8_t* dst = decoded.data() + (interlaced ? row.row_num * rowBytes : 0);
        ret = spng_decode_row(ctx.get(), dst, rowBytes);
        if ((ret == 0 || ret == SPNG_EOI) && !interlaced && !storeRow(dst, int(row.row_num))) {
            return false;
        }
    } while (ret == 0);
    if (ret == SPNG_EOI) ret = spng_decode_chunks(ctx.get());  // the chunks up to IEND
    if (ret) {
        error = DamagedBy(ret);
        return false;
    }
    if (interlaced) {
        for (int y = 0; y < height; ++y) {
            if (!storeRow(decoded.data() + std::size_t(y) * rowBytes, y)) return false;
        }
    }
    return true;
}

}  // namespace

bool DecodePng(const std::vector<std::uint8_t>& bytes, int maxWidth, int maxHeight, Image& out,
               std::string& error) {
    if (DecodeInto(bytes, maxWidth, maxHeight, out, error)) return true;
    out = Image();
    return false;
}

namespace {

// The picture's colours when there are at most 256 of them, in the order they
// first appear; each pixel's index in `indices`. Empty when there are more.
struct Palette {
    std::vector<std::uint32_t> colours;  // 0xRRGGBB
    std::vector<std::uint8_t> indices;   // one per pixel, rows top to bottom
};

bool FindPalette(const Image& image, Palette& palette) {
    // Open addressing over 1024 slots: at most 257 colours are ever entered.
    constexpr std::uint32_t kSlots = 1024, kEmpty = 0xFFFFFFFFu;
    std::array<std::uint32_t, kSlots> keys;
    std::array<std::uint8_t, kSlots> values{};
    keys.fill(kEmpty);
    palette.colours.clear();
    palette.indices.resize(std::size_t(image.Width()) * std::size_t(image.Height()));
    std::uint8_t* index = palette.indices.data();
    const int bytes = image.BytesPerPixel();
    for (int y = 0; y < image.Height(); ++y) {
        const std::uint8_t* p = image.Row(y);
        for (int x = 0; x < image.Width(); ++x, p += bytes) {
            const std::uint32_t rgb = std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
            std::uint32_t slot = (rgb * 2654435761u) >> 22;
            while (keys[slot] != kEmpty && keys[slot] != rgb) slot = (slot + 1) & (kSlots - 1);
            if (keys[slot] == kEmpty) {
                if (palette.colours.size() == 256) return false;
                keys[slot] = rgb;
                values[slot] = std::uint8_t(palette.colours.size());
                palette.colours.push_back(rgb);
            }
            *index++ = values[slot];
        }
    }
    return true;
}

// The smallest PNG bit depth that holds `count` palette indices.
std::uint8_t IndexDepth(std::size_t count) {
    return count <= 2 ? 1 : count <= 4 ? 2 : count <= 16 ? 4 : 8;
}

}  // namespace

std::vector<std::uint8_t> EncodePng(const Image& image) {
    std::vector<std::uint8_t> png;
    if (image.Empty()) return png;
    Context ctx(spng_ctx_new(SPNG_CTX_ENCODER));
    if (!ctx) return png;
    // A picture of at most 256 colours (every MIP picture: 64) is written with
    // a palette, which is lossless and a fraction of the size; rows of indices
    // compress best unfiltered.
    Palette palette;
    const bool indexed = FindPalette(image, palette);
    spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
    spng_set_option(ctx.get(), SPNG_IMG_COMPRESSION_LEVEL, 9);
    spng_set_option(ctx.get(), SPNG_IMG_MEM_LEVEL, 9);
    spng_set_option(ctx.get(), SPNG_FILTER_CHOICE,
                    indexed ? SPNG_FILTER_CHOICE_NONE : SPNG_FILTER_CHOICE_ALL);
    spng_ihdr ihdr{};
    ihdr.width = std::uint32_t(image.Width());
    ihdr.height = std::uint32_t(image.Height());
    ihdr.bit_depth = indexed ? IndexDepth(palette.colours.size()) : 8;
    ihdr.color_type = indexed ? SPNG_COLOR_TYPE_INDEXED : SPNG_COLOR_TYPE_TRUECOLOR;
    if (spng_set_ihdr(ctx.get(), &ihdr)) return png;
    if (indexed) {
        spng_plte plte{};
        plte.n_entries = std::uint32_t(palette.colours.size());
        for (std::size_t i = 0; i < palette.colours.size(); ++i) {
            plte.entries[i].red = std::uint8_t(palette.colours[i] >> 16);
            plte.entries[i].green = std::uint8_t(palette.colours[i] >> 8);
            plte.entries[i].blue = std::uint8_t(palette.colours[i]);
        }
        if (spng_set_plte(ctx.get(), &plte)) return png;
    }
    if (spng_encode_image(ctx.get(), nullptr, 0, SPNG_FMT_PNG,
                          SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE)) {
        return png;
    }
    const int width = image.Width();
    const int bytes = image.BytesPerPixel();
    const int depth = ihdr.bit_depth;
    std::vector<std::uint8_t> row(indexed ? (std::size_t(width) * depth + 7) / 8
                                          : std::size_t(width) * 3);
    int ret = 0;
    for (int y = 0; y < image.Height() && ret == 0; ++y) {
        if (indexed) {
            // Indices packed from the high bits down, as PNG stores them.
            std::fill(row.begin(), row.end(), std::uint8_t(0));
            const std::uint8_t* index = palette.indices.data() + std::size_t(y) * width;
            for (int x = 0; x < width; ++x) {
                const std::size_t bit = std::size_t(x) * depth;
                row[bit / 8] |= std::uint8_t(index[x] << (8 - depth - bit % 8));
            }
        } else {
            const std::uint8_t* src = image.Row(y);
            std::uint8_t* dst = row.data();
            for (int x = 0; x < width; ++x, src += bytes, dst += 3) {
                dst[0] = src[2];
                dst[1] = src[1];
                dst[2] = src[0];
            }
        }
        ret = spng_encode_row(ctx.get(), row.data(), row.size());
    }
    if (ret != SPNG_EOI) return png;
    std::size_t length = 0;
    int error = 0;
    void* buffer = spng_get_png_buffer(ctx.get(), &length, &error);
    if (buffer == nullptr || error != 0) {
        std::free(buffer);
        return png;
    }
    const auto* data = static_cast<const std::uint8_t*>(buffer);
    png.assign(data, data + length);
    std::free(buffer);
    return png;
}

}  // namespace glintra::render
