// png_codec.cpp - PNG encoding with libspng and zlib (see png_codec.h).
#include "tools/glintra-render/png_codec.h"

#include <spng.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace glintra::render {
namespace {

struct ContextFree {
    void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};
using Context = std::unique_ptr<spng_ctx, ContextFree>;

}  // namespace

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
