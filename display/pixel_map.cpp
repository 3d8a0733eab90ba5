// pixel_map.cpp - MIP and AMOLED pixel mapping (see pixel_map.h).
//
// The whole-image mapping turns each channel value into its share of the
// table index with one small lookup per channel, and keeps the table itself
// in stored byte order (blue, green, red), so a pixel costs three index
// lookups, one colour lookup and a store.
#include "display/pixel_map.h"

#include <array>
#include <bit>
#include <cstring>

namespace glintra {

static_assert(std::endian::native == std::endian::little,
              "the whole-image mapping reads stored pixels as little-endian words");

Colour MipFilter(const void* context, int, int, Colour, Colour target) {
    const auto* tables = static_cast<const FrameTables*>(context);
    return (target & 0xFF000000u) | WithoutAlpha(tables->framePalette[MipIndex(target)]);
}

Colour AmoledFilter(const void* context, int, int, Colour, Colour target) {
    const auto* tables = static_cast<const FrameTables*>(context);
    return (target & 0xFF000000u) | WithoutAlpha(tables->levelLut[LevelIndex(target)]);
}

namespace {

// A colour value (red low) as the word a stored pixel reads as (blue low), alpha 0.
constexpr std::uint32_t StoredWord(Colour c) {
    return BlueOf(c) | (GreenOf(c) << 8) | (RedOf(c) << 16);
}

// Per-channel shares of the table index and the table in stored byte order.
template <std::size_t N>
struct StoredMapping {
    std::array<std::uint16_t, 256> blueShare;
    std::array<std::uint16_t, 256> greenShare;
    std::array<std::uint16_t, 256> redShare;
    std::array<std::uint32_t, N> words;

    std::uint32_t Map(unsigned blue, unsigned green, unsigned red) const {
        return words[std::size_t(blueShare[blue]) + greenShare[green] + redShare[red]];
    }
};

template <std::size_t N, typename Share>
void FillMapping(StoredMapping<N>& m, const std::array<Colour, N>& table, Share share) {
    for (unsigned v = 0; v < 256; ++v) {
        m.blueShare[v] = std::uint16_t(share(ComposeColour(0, 0, v)));
        m.greenShare[v] = std::uint16_t(share(ComposeColour(0, v, 0)));
        m.redShare[v] = std::uint16_t(share(ComposeColour(v, 0, 0)));
    }
    for (std::size_t i = 0; i < N; ++i) m.words[i] = StoredWord(table[i]);
}

// 32-bit rows lie back to back, so the image is one run of pixels.
template <std::size_t N>
void MapWords(Image& work, const StoredMapping<N>& m) {
    std::uint8_t* p = work.Data();
    const std::size_t count = std::size_t(work.Width()) * std::size_t(work.Height());
    for (std::size_t i = 0; i < count; ++i, p += 4) {
        std::uint32_t word;
        std::memcpy(&word, p, 4);
        word = (word & 0xFF000000u) | m.Map(word & 0xFFu, (word >> 8) & 0xFFu, (word >> 16) & 0xFFu);
        std::memcpy(p, &word, 4);
    }
}

// 24-bit rows are padded, so each row is mapped on its own.
template <std::size_t N>
void MapTriples(Image& work, const StoredMapping<N>& m) {
    const int width = work.Width();
    for (int row = 0; row < work.Height(); ++row) {
        std::uint8_t* p = work.StorageRow(row);
        for (int x = 0; x < width; ++x, p += 3) {
            const std::uint32_t word = m.Map(p[0], p[1], p[2]);
            p[0] = std::uint8_t(word);
            p[1] = std::uint8_t(word >> 8);
            p[2] = std::uint8_t(word >> 16);
        }
    }
}

template <std::size_t N>
void MapImage(Image& work, const StoredMapping<N>& m) {
    if (work.BitsPerPixel() == 32) {
        MapWords(work, m);
    } else {
        MapTriples(work, m);
    }
}

}  // namespace

void ApplyColourFilter(Image& work, const FrameTables& tables, std::int64_t displayMode) {
    if (work.Empty()) return;
    if (displayMode == 0) {
        StoredMapping<kMipColourCount> mip;
        FillMapping(mip, tables.framePalette, [](Colour c) { return MipIndex(c); });
        MapImage(work, mip);
    } else {
        StoredMapping<kLevelLutSize> amoled;
        FillMapping(amoled, tables.levelLut, [](Colour c) { return LevelIndex(c); });
        MapImage(work, amoled);
    }
}

}  // namespace glintra
