// png_decode.cpp - PNG decoding (see png_codec.h).
//
// A picture is read in named stages, each with its own memory:
//  1. header: the declared size is checked against the limits, then libspng
//     reads the header and every chunk before the image data (checksums,
//     palette, metadata limits) and names what is wrong in its own words;
//  2. chunks: the image data chunks and those after them up to IEND are
//     walked here, each checksum checked, and the image data's pieces noted;
//  3. inflate: the image data is inflated once, by libdeflate, into a buffer
//     of exactly the size the header declares: data that would inflate to
//     more is refused as soon as the excess shows (a small file cannot make
//     it inflate gigabytes), data that ends early is refused too. Only a
//     stream libdeflate refuses is inflated again, by zlib, which accepts one
//     that stops after the last row without its proper end;
//  4. rows: each scanline is unfiltered in place and its pixels stored into
//     the Image as blue, green, red. Palette pictures are looked up here, so
//     that an index outside the palette is an error rather than a black pixel.
#include <libdeflate.h>
#include <spng.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "display/png_codec.h"

namespace glintra::render {
namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::size_t kFirstChunk = sizeof kSignature;

// Ancillary chunks (text, colour profiles) are read but never used: a few
// MB of them is more than any screenshot carries.
constexpr std::size_t kMaxChunkBytes = std::size_t(4) << 20;
constexpr std::size_t kMaxChunkCacheBytes = std::size_t(16) << 20;
// The largest chunk length the format allows (2^31 - 1).
constexpr std::uint32_t kMaxChunkLength = 0x7FFFFFFFu;

struct ContextFree {
    void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};
using Context = std::unique_ptr<spng_ctx, ContextFree>;

struct DecompressorFree {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

std::uint32_t BigEndian32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 |
           std::uint32_t(p[3]);
}

std::string Damaged(const std::string& why) {
    return "damaged PNG file (" + why + ")";
}

// Set when an allocation of libspng failed on this thread: libspng reports
// some of those as damaged data, which would blame the file for the
// machine's want of memory. Its allocation hooks are handed no context, so
// the flag cannot live in the decode's own state.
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

// The reason for a libspng error code; the chunk walk below uses the same
// codes, so both stages name a fault in the same words.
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

// ---- the shape of the image data ---------------------------------------------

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

// One of the seven interlace passes (or the whole picture): where its
// pixels lie in the picture and how many there are.
struct Pass {
    std::uint32_t x0, y0, dx, dy;
    std::uint32_t width, height;  // in pixels of the pass
};

struct Layout {
    Pass passes[7];
    int count;
    std::uint64_t bitsPerPixel;
    std::uint64_t dataBytes;  // filtered scanlines of all passes: what IDAT inflates to
};

std::uint64_t ScanlineBytes(const Layout& l, std::uint32_t width) {
    return 1 + (width * l.bitsPerPixel + 7) / 8;
}

Layout LayoutOf(const spng_ihdr& ihdr) {
    Layout l{};
    l.bitsPerPixel = std::uint64_t(ChannelCount(ihdr.color_type)) * ihdr.bit_depth;
    if (ihdr.interlace_method == SPNG_INTERLACE_NONE) {
        l.passes[0] = {0, 0, 1, 1, ihdr.width, ihdr.height};
        l.count = 1;
    } else {
        struct Step {
            std::uint32_t x0, y0, dx, dy;
        };
        constexpr Step kAdam7[7] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                    {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
        for (const Step& s : kAdam7) {
            const std::uint32_t w = ihdr.width > s.x0 ? (ihdr.width - s.x0 + s.dx - 1) / s.dx : 0;
            const std::uint32_t h = ihdr.height > s.y0 ? (ihdr.height - s.y0 + s.dy - 1) / s.dy : 0;
            if (w != 0 && h != 0) l.passes[l.count++] = {s.x0, s.y0, s.dx, s.dy, w, h};
        }
    }
    for (int p = 0; p < l.count; ++p) {
        l.dataBytes += l.passes[p].height * ScanlineBytes(l, l.passes[p].width);
    }
    return l;
}

// ---- stage 2: the chunks from the image data on ------------------------------

struct Chunk {
    std::size_t data = 0;  // offset of the chunk's data
    std::uint32_t length = 0;
    char type[4] = {};
    bool Is(const char* name) const { return std::memcmp(type, name, 4) == 0; }
    bool Critical() const { return (type[0] & 0x20) == 0; }
    std::size_t End() const { return data + length + 4; }
};

// The chunk at `at`, whose header, data and checksum must lie in the file
// and whose checksum must match. 0 or a libspng error code.
int ReadChunk(const std::vector<std::uint8_t>& bytes, std::size_t at, Chunk& chunk) {
    if (at > bytes.size() || bytes.size() - at < 8) return SPNG_IO_EOF;
    chunk.length = BigEndian32(&bytes[at]);
    std::memcpy(chunk.type, &bytes[at + 4], 4);
    if (chunk.length > kMaxChunkLength) return SPNG_ECHUNK_STDLEN;
    chunk.data = at + 8;
    if (bytes.size() - chunk.data < std::uint64_t(chunk.length) + 4) return SPNG_IO_EOF;
    const std::uint32_t crc = libdeflate_crc32(0, &bytes[at + 4], std::size_t(chunk.length) + 4);
    if (crc != BigEndian32(&bytes[chunk.data + chunk.length])) return SPNG_ECHUNK_CRC;
    return 0;
}

// Where the first image data chunk begins. libspng has read every chunk
// before it, so their lengths are known to lie inside the file.
std::size_t FirstImageDataChunk(const std::vector<std::uint8_t>& bytes) {
    std::size_t at = kFirstChunk;
    while (bytes.size() - at >= 8 && std::memcmp(&bytes[at + 4], "IDAT", 4) != 0) {
        at += std::size_t(BigEndian32(&bytes[at])) + 12;
        if (at > bytes.size()) return bytes.size();
    }
    return at;
}

// The image data's pieces, in order.
struct ImageData {
    std::vector<std::pair<std::size_t, std::uint32_t>> pieces;  // offset, length
    std::size_t total = 0;
};

// Walks the run of image data chunks from `at` and the chunks after it up
// to IEND (what follows IEND is not read). Ancillary chunks after the image
// data are checked and passed over; a critical chunk other than IEND is out
// of place there. 0 or a libspng error code.
int WalkImageData(const std::vector<std::uint8_t>& bytes, std::size_t at, ImageData& data) {
    Chunk chunk;
    for (;;) {
        if (const int ret = ReadChunk(bytes, at, chunk)) return ret;
        if (!chunk.Is("IDAT")) break;
        if (chunk.length != 0) data.pieces.emplace_back(chunk.data, chunk.length);
        data.total += chunk.length;
        at = chunk.End();
    }
    for (;;) {
        if (chunk.Is("IEND")) return chunk.length == 0 ? 0 : SPNG_ECHUNK_SIZE;
        if (chunk.Is("IDAT") || chunk.Is("IHDR") || chunk.Is("PLTE")) return SPNG_ECHUNK_POS;
        if (chunk.Critical()) return SPNG_ECHUNK_UNKNOWN_CRITICAL;
        at = chunk.End();
        if (const int ret = ReadChunk(bytes, at, chunk)) return ret;
    }
}

// ---- stage 3: one inflate -----------------------------------------------------

enum class Inflated { kExact, kTooLong, kTooShort, kBroken };

// Inflates a stream that libdeflate refused with zlib, which takes it piece
// by piece: the declared bytes followed by the stream's proper end, or by
// nothing at all, are the picture; a byte more is too long, a fault in the
// data (a wrong checksum too) is broken.
Inflated InflateUnfinished(const std::uint8_t* in, std::size_t inBytes, std::uint8_t* out,
                           std::size_t outBytes) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) throw std::bad_alloc();
    z.next_in = const_cast<Bytef*>(in);
    z.avail_in = uInt(inBytes);
    z.next_out = out;
    z.avail_out = uInt(outBytes);
    int ret = inflate(&z, Z_NO_FLUSH);
    Inflated result = Inflated::kBroken;
    if (z.avail_out != 0) {
        if (ret == Z_STREAM_END || (ret == Z_BUF_ERROR && z.avail_in == 0) ||
            (ret == Z_OK && z.avail_in == 0)) {
            result = Inflated::kTooShort;
        }
    } else if (ret == Z_STREAM_END) {
        result = Inflated::kExact;
    } else if (ret == Z_OK || ret == Z_BUF_ERROR) {
        std::uint8_t probe = 0;
        z.next_out = &probe;
        z.avail_out = 1;
        ret = inflate(&z, Z_NO_FLUSH);
        if (z.avail_out == 0) {
            result = Inflated::kTooLong;
        } else if (ret == Z_STREAM_END ||
                   ((ret == Z_BUF_ERROR || ret == Z_OK) && z.avail_in == 0)) {
            result = Inflated::kExact;
        }
    }
    inflateEnd(&z);
    return result;
}

// Inflates the image data into `out`, room for exactly `outBytes` bytes.
// The pieces are joined first when there are several.
Inflated InflateImageData(const std::vector<std::uint8_t>& bytes, const ImageData& data,
                          PngReadBuffers& buffers, std::uint8_t* out, std::size_t outBytes) {
    const std::uint8_t* in = nullptr;
    std::size_t inBytes = 0;
    if (data.pieces.size() == 1) {
        in = &bytes[data.pieces[0].first];
        inBytes = data.pieces[0].second;
    } else if (data.pieces.size() > 1) {
        std::uint8_t* joined = buffers.Joined(data.total);
        for (const auto& [offset, length] : data.pieces) {
            std::memcpy(joined + inBytes, &bytes[offset], length);
            inBytes += length;
        }
        in = joined;
    }
    if (inBytes == 0) return Inflated::kTooShort;  // image data chunks without a byte
    const std::unique_ptr<libdeflate_decompressor, DecompressorFree> d(
        libdeflate_alloc_decompressor());
    if (!d) throw std::bad_alloc();
    switch (libdeflate_zlib_decompress(d.get(), in, inBytes, out, outBytes, nullptr)) {
        case LIBDEFLATE_SUCCESS:
            return Inflated::kExact;
        case LIBDEFLATE_INSUFFICIENT_SPACE:
            return Inflated::kTooLong;
        case LIBDEFLATE_SHORT_OUTPUT:
            return Inflated::kTooShort;
        default:
            // libdeflate wants the whole stream; one that stops after the
            // last row (its end was never written, or lies after IEND) holds
            // the picture all the same.
            return InflateUnfinished(in, inBytes, out, outBytes);
    }
}

// ---- stage 4: rows ------------------------------------------------------------

std::uint8_t PaethPredictor(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = p > a ? p - a : a - p;
    const int pb = p > b ? p - b : b - p;
    const int pc = p > c ? p - c : c - p;
    if (pa <= pb && pa <= pc) return std::uint8_t(a);
    return std::uint8_t(pb <= pc ? b : c);
}

// Undoes the row's filter in place: `row` is the `n` bytes after the filter
// byte, `prior` the row above unfiltered (nullptr for a pass's first row,
// which counts as zeros), `bpp` the bytes per complete pixel (at least 1).
bool Unfilter(std::uint8_t filter, std::uint8_t* row, const std::uint8_t* prior, std::size_t n,
              std::size_t bpp) {
    switch (filter) {
        case 0:
            return true;
        case 1:
            for (std::size_t i = bpp; i < n; ++i) row[i] = std::uint8_t(row[i] + row[i - bpp]);
            return true;
        case 2:
            if (prior != nullptr) {
                for (std::size_t i = 0; i < n; ++i) row[i] = std::uint8_t(row[i] + prior[i]);
            }
            return true;
        case 3:
            for (std::size_t i = 0; i < n; ++i) {
                const int left = i >= bpp ? row[i - bpp] : 0;
                const int up = prior != nullptr ? prior[i] : 0;
                row[i] = std::uint8_t(row[i] + ((left + up) >> 1));
            }
            return true;
        case 4:
            if (prior == nullptr) {  // the predictor is then the left byte
                for (std::size_t i = bpp; i < n; ++i) row[i] = std::uint8_t(row[i] + row[i - bpp]);
                return true;
            }
            for (std::size_t i = 0; i < bpp && i < n; ++i) row[i] = std::uint8_t(row[i] + prior[i]);
            for (std::size_t i = bpp; i < n; ++i) {
                row[i] =
                    std::uint8_t(row[i] + PaethPredictor(row[i - bpp], prior[i], prior[i - bpp]));
            }
            return true;
        default:
            return false;
    }
}

// The nearest 8-bit level of a 16-bit channel stored big-endian: v * 255 / 65535, rounded.
std::uint8_t Round16To8(const std::uint8_t* p) {
    const std::uint32_t v = std::uint32_t(p[0]) << 8 | p[1];
    return std::uint8_t((v * 255u + 32767u) / 65535u);
}

struct PixelFormat {
    int colourType;
    int depth;
    const spng_plte* palette;  // for palette pictures
};

// The `depth`-bit sample number `i` of a packed row.
unsigned PackedSample(const std::uint8_t* src, std::size_t i, int depth) {
    const std::size_t bit = i * unsigned(depth);
    return (src[bit / 8] >> (8 - depth - bit % 8)) & ((1u << depth) - 1u);
}

// Stores `count` pixels of an unfiltered row as blue, green, red, `step`
// bytes apart from `dst` on. False at the first palette index outside the
// palette (its value in `bad`).
bool StorePixels(const std::uint8_t* src, std::size_t count, const PixelFormat& f,
                 std::uint8_t* dst, std::size_t step, unsigned& bad) {
    const auto grey = [&](std::uint8_t v) {
        dst[0] = dst[1] = dst[2] = v;
        dst += step;
    };
    const auto colour = [&](std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        dst[0] = b;
        dst[1] = g;
        dst[2] = r;
        dst += step;
    };
    const bool wide = f.depth == 16;
    switch (f.colourType) {
        case SPNG_COLOR_TYPE_GRAYSCALE:
            if (wide) {
                for (std::size_t x = 0; x < count; ++x) grey(Round16To8(src + 2 * x));
            } else if (f.depth == 8) {
                for (std::size_t x = 0; x < count; ++x) grey(src[x]);
            } else {  // 1, 2 or 4 bits, spread over 0..255
                const unsigned scale = 255u / ((1u << f.depth) - 1u);
                for (std::size_t x = 0; x < count; ++x) {
                    grey(std::uint8_t(PackedSample(src, x, f.depth) * scale));
                }
            }
            return true;
        case SPNG_COLOR_TYPE_GRAYSCALE_ALPHA:
            for (std::size_t x = 0; x < count; ++x)
                grey(wide ? Round16To8(src + 4 * x) : src[2 * x]);
            return true;
        case SPNG_COLOR_TYPE_TRUECOLOR:
        case SPNG_COLOR_TYPE_TRUECOLOR_ALPHA: {
            const std::size_t channels = f.colourType == SPNG_COLOR_TYPE_TRUECOLOR ? 3 : 4;
            if (wide) {
                for (std::size_t x = 0; x < count; ++x, src += 2 * channels) {
                    colour(Round16To8(src), Round16To8(src + 2), Round16To8(src + 4));
                }
            } else {
                for (std::size_t x = 0; x < count; ++x, src += channels)
                    colour(src[0], src[1], src[2]);
            }
            return true;
        }
        default: {  // palette
            const spng_plte& palette = *f.palette;
            for (std::size_t x = 0; x < count; ++x) {
                const unsigned index = f.depth == 8 ? src[x] : PackedSample(src, x, f.depth);
                if (index >= palette.n_entries) {
                    bad = index;
                    return false;
                }
                const spng_plte_entry& e = palette.entries[index];
                colour(e.red, e.green, e.blue);
            }
            return true;
        }
    }
}

// Unfilters the inflated scanlines pass by pass and stores their pixels.
// Empty when all went well, else the reason.
std::string StoreRows(std::uint8_t* scanlines, const Layout& layout, const PixelFormat& format,
                      Image& out) {
    const std::size_t bpp = std::max<std::size_t>(1, layout.bitsPerPixel / 8);
    const std::size_t pixelStep = 3;
    std::uint8_t* line = scanlines;
    for (int p = 0; p < layout.count; ++p) {
        const Pass& pass = layout.passes[p];
        const std::size_t lineBytes = ScanlineBytes(layout, pass.width);
        const std::uint8_t* prior = nullptr;
        for (std::uint32_t r = 0; r < pass.height; ++r, line += lineBytes) {
            if (!Unfilter(line[0], line + 1, prior, lineBytes - 1, bpp)) {
                return DamagedBy(SPNG_EFILTER);
            }
            prior = line + 1;
            std::uint8_t* dst = out.Row(int(pass.y0 + r * pass.dy)) + pass.x0 * pixelStep;
            unsigned bad = 0;
            if (!StorePixels(line + 1, pass.width, format, dst, pass.dx * pixelStep, bad)) {
                return Damaged("palette index " + std::to_string(bad) + " outside its " +
                               std::to_string(format.palette->n_entries) + " colours");
            }
        }
    }
    return {};
}

// ---- the stages in turn -------------------------------------------------------

bool DecodeInto(const std::vector<std::uint8_t>& bytes, int maxWidth, int maxHeight, Image& out,
                std::string& error, PngReadBuffers& buffers) {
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

    // Stage 1: the header and the chunks before the image data.
    t_allocationFailed = false;
    spng_alloc noticingAlloc = {Malloc, Realloc, Calloc, Free};  // libspng keeps a copy
    Context ctx(spng_ctx_new2(&noticingAlloc, 0));
    if (!ctx) {
        error = "out of memory";
        return false;
    }
    spng_set_crc_action(ctx.get(), SPNG_CRC_ERROR, SPNG_CRC_ERROR);
    spng_set_image_limits(ctx.get(), std::uint32_t(maxWidth), std::uint32_t(maxHeight));
    spng_set_chunk_limits(ctx.get(), kMaxChunkBytes, kMaxChunkCacheBytes);
    spng_set_png_buffer(ctx.get(), bytes.data(), bytes.size());
    spng_ihdr ihdr{};
    int ret = spng_get_ihdr(ctx.get(), &ihdr);
    if (ret == 0) ret = spng_decode_chunks(ctx.get());
    spng_plte palette{};
    const bool indexed = ihdr.color_type == SPNG_COLOR_TYPE_INDEXED;
    if (ret == 0 && indexed) ret = spng_get_plte(ctx.get(), &palette);
    if (ret) {
        error = DamagedBy(ret);
        return false;
    }

    // Stage 2: the image data chunks and the rest up to IEND.
    ImageData data;
    if (const int walk = WalkImageData(bytes, FirstImageDataChunk(bytes), data)) {
        error = DamagedBy(walk);
        return false;
    }

    // Stage 3: one inflate into the declared size.
    const Layout layout = LayoutOf(ihdr);
    std::uint8_t* scanlines = buffers.Scanlines(std::size_t(layout.dataBytes));
    switch (InflateImageData(bytes, data, buffers, scanlines, std::size_t(layout.dataBytes))) {
        case Inflated::kExact:
            break;
        case Inflated::kTooLong:
            error = Damaged("more image data than its " + std::to_string(ihdr.width) + " x " +
                            std::to_string(ihdr.height) + " pixels hold");
            return false;
        case Inflated::kTooShort:
            error = DamagedBy(SPNG_EIDAT_TOO_SHORT);
            return false;
        case Inflated::kBroken:
            error = DamagedBy(SPNG_EIDAT_STREAM);
            return false;
    }

    // Stage 4: the rows into the picture; every pixel is written.
    out.ReshapeForOverwrite(int(ihdr.width), int(ihdr.height), 24);
    const PixelFormat format{ihdr.color_type, ihdr.bit_depth, &palette};
    error = StoreRows(scanlines, layout, format, out);
    return error.empty();
}

}  // namespace

bool LooksLikePng(const std::vector<std::uint8_t>& bytes) {
    return bytes.size() >= sizeof kSignature &&
           std::memcmp(bytes.data(), kSignature, sizeof kSignature) == 0;
}

bool DecodePng(const std::vector<std::uint8_t>& bytes, int maxWidth, int maxHeight, Image& out,
               std::string& error) {
    PngReadBuffers buffers;
    return DecodePng(bytes, maxWidth, maxHeight, out, error, buffers);
}

bool DecodePng(const std::vector<std::uint8_t>& bytes, int maxWidth, int maxHeight, Image& out,
               std::string& error, PngReadBuffers& buffers) {
    bool decoded = false;
    try {
        decoded = DecodeInto(bytes, maxWidth, maxHeight, out, error, buffers);
    } catch (const std::bad_alloc&) {
        error = "out of memory";
    }
    if (!decoded) out = Image();
    return decoded;
}

}  // namespace glintra::render
