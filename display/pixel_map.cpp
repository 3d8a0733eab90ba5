// pixel_map.cpp - MIP and AMOLED pixel mapping (see pixel_map.h).
//
// The whole-image mapping keeps the tables in stored byte order (blue,
// green, red) and works on whole stored words: the MIP index is a few
// shifts of the word, the AMOLED index three small lookups, and each pixel
// then costs one table lookup and a store. Where the processor allows, the
// vector paths of pixel_map_simd.cpp map whole blocks first and these loops
// only the pixels after the last block.
#include "display/pixel_map.h"

#include <array>
#include <bit>
#include <cstring>

#include "display/pixel_map_simd.h"
#include "display/simd.h"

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

// A MIP lookup straight from a stored word: the top two bits of blue
// (bits 6-7), green (14-15) and red (22-23) make the index.
struct MipLookup {
    std::array<std::uint32_t, kMipColourCount> words;
    SimdLevel level = SimdLevel::Plain;
    simd_map::MipPieces pieces;  // filled only for the vector paths

    std::uint32_t Map(std::uint32_t stored) const {
        const std::uint32_t index =
            ((stored >> 18) & 0x30u) | ((stored >> 12) & 0x0Cu) | ((stored >> 6) & 0x03u);
        return words[index];
    }

    // The vector paths: each maps the leading pixels and returns how many.
    std::size_t VectorWords(const std::uint8_t* in, std::uint32_t* out, std::size_t count,
                            std::uint32_t keep, std::uint32_t flip) const {
#if GLINTRA_HAVE_AVX2
        if (level >= SimdLevel::Avx2)
            return simd_map::MipWordsAvx2(pieces, in, out, count, keep, flip);
#endif
#if GLINTRA_HAVE_SSSE3
        if (level >= SimdLevel::Ssse3)
            return simd_map::MipWordsSsse3(pieces, in, out, count, keep, flip);
#endif
        (void)in, (void)out, (void)count, (void)keep, (void)flip;
        return 0;
    }
    int VectorRow(std::uint8_t* row, int width) const {
#if GLINTRA_HAVE_AVX2
        if (level >= SimdLevel::Avx2) return simd_map::MipRow24Avx2(pieces, row, width);
#endif
#if GLINTRA_HAVE_SSSE3
        if (level >= SimdLevel::Ssse3) return simd_map::MipRow24Ssse3(pieces, row, width);
#endif
        (void)row, (void)width;
        return 0;
    }
    int VectorRowToWords(const std::uint8_t* row, int width, std::uint32_t* words32,
                         std::uint32_t flip) const {
#if GLINTRA_HAVE_AVX2
        if (level >= SimdLevel::Avx2)
            return simd_map::MipRow24ToWordsAvx2(pieces, row, width, words32, flip);
#endif
#if GLINTRA_HAVE_SSSE3
        if (level >= SimdLevel::Ssse3)
            return simd_map::MipRow24ToWordsSsse3(pieces, row, width, words32, flip);
#endif
        (void)row, (void)width, (void)words32, (void)flip;
        return 0;
    }
};

// An AMOLED lookup: each channel's share of the level index comes from a
// small table, so no division is left per pixel.
struct AmoledLookup {
    std::array<std::uint16_t, 256> blueShare;
    std::array<std::uint16_t, 256> greenShare;
    std::array<std::uint16_t, 256> redShare;
    std::array<std::uint32_t, kLevelLutSize> words;
    SimdLevel level = SimdLevel::Plain;

    std::uint32_t Map(std::uint32_t stored) const {
        return words[std::size_t(blueShare[stored & 0xFFu]) + greenShare[(stored >> 8) & 0xFFu] +
                     redShare[(stored >> 16) & 0xFFu]];
    }

    // The vector paths (AVX2 only: the lookup is a gather).
    std::size_t VectorWords(const std::uint8_t* in, std::uint32_t* out, std::size_t count,
                            std::uint32_t keep, std::uint32_t flip) const {
#if GLINTRA_HAVE_AVX2
        if (level >= SimdLevel::Avx2)
            return simd_map::AmoledWordsAvx2(words.data(), in, out, count, keep, flip);
#endif
        (void)in, (void)out, (void)count, (void)keep, (void)flip;
        return 0;
    }
    int VectorRow(std::uint8_t* row, int width) const {
#if GLINTRA_HAVE_AVX2
        if (level >= SimdLevel::Avx2) return simd_map::AmoledRow24Avx2(words.data(), row, width);
#endif
        (void)row, (void)width;
        return 0;
    }
    int VectorRowToWords(const std::uint8_t* row, int width, std::uint32_t* words32,
                         std::uint32_t flip) const {
#if GLINTRA_HAVE_AVX2
        if (level >= SimdLevel::Avx2)
            return simd_map::AmoledRow24ToWordsAvx2(words.data(), row, width, words32, flip);
#endif
        (void)row, (void)width, (void)words32, (void)flip;
        return 0;
    }
};

template <std::size_t N>
void FillWords(std::array<std::uint32_t, N>& words, const std::array<Colour, N>& table) {
    for (std::size_t i = 0; i < N; ++i) words[i] = StoredWord(table[i]);
}

void FillMipLookup(MipLookup& m, const FrameTables& tables) {
    FillWords(m.words, tables.framePalette);
    m.level = ActiveSimdLevel();
    if (m.level >= SimdLevel::Ssse3) simd_map::FillMipPieces(m.words.data(), m.pieces);
}

void FillAmoledLookup(AmoledLookup& m, const FrameTables& tables) {
    m.level = ActiveSimdLevel();
    for (unsigned v = 0; v < 256; ++v) {
        m.blueShare[v] = std::uint16_t(LevelIndex(ComposeColour(0, 0, v)));
        m.greenShare[v] = std::uint16_t(LevelIndex(ComposeColour(0, v, 0)));
        m.redShare[v] = std::uint16_t(LevelIndex(ComposeColour(v, 0, 0)));
    }
    FillWords(m.words, tables.levelLut);
}

inline std::uint32_t LoadWord(const std::uint8_t* p) {
    std::uint32_t word;
    std::memcpy(&word, p, 4);
    return word;
}

inline void StoreWord(std::uint8_t* p, std::uint32_t word) {
    std::memcpy(p, &word, 4);
}

// 32-bit rows lie back to back, so the image is one run of pixels.
template <typename Lookup>
void MapWords(Image& work, const Lookup& m) {
    std::uint8_t* p = work.Data();
    const std::size_t count = std::size_t(work.Width()) * std::size_t(work.Height());
    std::size_t i = m.VectorWords(p, reinterpret_cast<std::uint32_t*>(p), count, 0xFF000000u, 0);
    for (p += 4 * i; i < count; ++i, p += 4) {
        const std::uint32_t word = LoadWord(p);
        StoreWord(p, (word & 0xFF000000u) | m.Map(word));
    }
}

// 24-bit rows are padded, so each row is mapped on its own. Four pixels are
// twelve bytes, three words: loaded and stored whole, split by shifts.
template <typename Lookup>
void MapTriples(Image& work, const Lookup& m) {
    const int width = work.Width();
    for (int row = 0; row < work.Height(); ++row) {
        std::uint8_t* p = work.StorageRow(row);
        int x = m.VectorRow(p, width);
        for (p += 3 * x; x + 4 <= width; x += 4, p += 12) {
            const std::uint32_t a = LoadWord(p), b = LoadWord(p + 4), c = LoadWord(p + 8);
            const std::uint32_t m0 = m.Map(a);
            const std::uint32_t m1 = m.Map((a >> 24) | (b << 8));
            const std::uint32_t m2 = m.Map((b >> 16) | (c << 16));
            const std::uint32_t m3 = m.Map(c >> 8);
            StoreWord(p, m0 | (m1 << 24));
            StoreWord(p + 4, (m1 >> 8) | (m2 << 16));
            StoreWord(p + 8, (m2 >> 16) | (m3 << 8));
        }
        for (; x < width; ++x, p += 3) {
            const std::uint32_t word = m.Map(p[0] | (p[1] << 8) | (std::uint32_t(p[2]) << 16));
            p[0] = std::uint8_t(word);
            p[1] = std::uint8_t(word >> 8);
            p[2] = std::uint8_t(word >> 16);
        }
    }
}

template <typename Lookup>
void MapImage(Image& work, const Lookup& m) {
    if (work.BitsPerPixel() == 32) {
        MapWords(work, m);
    } else {
        MapTriples(work, m);
    }
}

// The same mappings written as words elsewhere: a 32-bit source keeps
// its alpha, a 24-bit one gets 255.
template <typename Lookup>
void MapIntoWords(const Image& source, const Lookup& m, std::uint32_t* words, std::uint32_t flip) {
    const int width = source.Width();
    if (source.BitsPerPixel() == 32) {
        const std::uint8_t* p = source.Data();
        const std::size_t count = std::size_t(width) * std::size_t(source.Height());
        std::size_t i = m.VectorWords(p, words, count, 0xFF000000u, flip);
        for (p += 4 * i; i < count; ++i, p += 4) {
            const std::uint32_t word = LoadWord(p);
            words[i] = ((word & 0xFF000000u) | m.Map(word)) ^ flip;
        }
        return;
    }
    const std::uint32_t opaque = 0xFF000000u ^ flip;
    for (int row = 0; row < source.Height(); ++row, words += width) {
        const std::uint8_t* p = source.StorageRow(row);
        int x = m.VectorRowToWords(p, width, words, opaque);
        for (p += 3 * x; x + 4 <= width; x += 4, p += 12) {
            const std::uint32_t a = LoadWord(p), b = LoadWord(p + 4), c = LoadWord(p + 8);
            words[x] = m.Map(a) ^ opaque;
            words[x + 1] = m.Map((a >> 24) | (b << 8)) ^ opaque;
            words[x + 2] = m.Map((b >> 16) | (c << 16)) ^ opaque;
            words[x + 3] = m.Map(c >> 8) ^ opaque;
        }
        for (; x < width; ++x, p += 3) {
            words[x] = m.Map(p[0] | (p[1] << 8) | (std::uint32_t(p[2]) << 16)) ^ opaque;
        }
    }
}

}  // namespace

void MapColoursIntoWords(const Image& source, const FrameTables& tables, DisplayKind display,
                         std::uint32_t* words, std::uint32_t flip) {
    if (source.Empty()) return;
    if (display == DisplayKind::Mip) {
        MipLookup mip;
        FillMipLookup(mip, tables);
        MapIntoWords(source, mip, words, flip);
    } else {
        AmoledLookup amoled;
        FillAmoledLookup(amoled, tables);
        MapIntoWords(source, amoled, words, flip);
    }
}

void ApplyColourFilter(Image& work, const FrameTables& tables, DisplayKind display) {
    if (work.Empty()) return;
    if (display == DisplayKind::Mip) {
        MipLookup mip;
        FillMipLookup(mip, tables);
        MapImage(work, mip);
    } else {
        AmoledLookup amoled;
        FillAmoledLookup(amoled, tables);
        MapImage(work, amoled);
    }
}

}  // namespace glintra
