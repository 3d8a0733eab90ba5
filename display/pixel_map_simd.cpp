// pixel_map_simd.cpp - SSSE3 and AVX2 paths of the whole-image mapping (see
// pixel_map_simd.h).
//
// Every block is first brought to words, one pixel per 32-bit lane (blue,
// green, red, and alpha or 0); a 24-bit block is spread out by a byte
// shuffle and packed back the same way.
//
// MIP: the colour index 16 (R >> 6) + 4 (G >> 6) + (B >> 6) of each word is
// one multiply-add of the channels' top two bits; the indices of a block are
// packed into bytes, and each output channel is looked up with four 16-entry
// byte shuffles, one per quarter of the 64 colours. A shuffle gives 0 for an
// index byte with its top bit set, so each quarter's key saturates every
// index outside that quarter to 0x80 or more.
//
// AMOLED: each channel's level (4 v + 10) / 85 is a 16-bit multiply by the
// rounded-up reciprocal 3085 / 2^18, exact for every 4 v + 10 <= 1030; the
// level index is two multiply-adds, and the colour one gathered word.
#include "display/pixel_map_simd.h"

#include <cstring>

#if GLINTRA_HAVE_SSSE3 || GLINTRA_HAVE_AVX2
#include <immintrin.h>
#endif

#if defined(_MSC_VER) && !defined(__clang__)
#define GLINTRA_MAP_INLINE __forceinline
#else
#define GLINTRA_MAP_INLINE inline __attribute__((always_inline))
#endif

namespace glintra::simd_map {

void FillMipPieces(const std::uint32_t* words, MipPieces& pieces) {
    for (int c = 0; c < 3; ++c) {
        for (int k = 0; k < 4; ++k) {
            for (int j = 0; j < 16; ++j) {
                const auto byte = std::uint8_t(words[16 * k + j] >> (8 * c));
                pieces.bytes[c][k][j] = byte;
                pieces.bytes[c][k][16 + j] = byte;
            }
        }
    }
}

namespace {

// Byte shuffles that spread four 3-byte pixels into four words (the fourth
// byte 0) and pack four words back into 12 bytes. A 16-pixel group of 48
// bytes is read as four 16-byte pieces at kSpreadOffset; the last piece is
// read at 32, not 36, so no read goes past the group, and its shuffle skips
// four bytes instead.
constexpr int kSpreadOffset[4] = {0, 12, 24, 32};
alignas(16) constexpr std::int8_t kSpread[16] = {0, 1, 2, -1, 3, 4,  5,  -1,
                                                 6, 7, 8, -1, 9, 10, 11, -1};
alignas(16) constexpr std::int8_t kSpreadLast[16] = {4,  5,  6,  -1, 7,  8,  9,  -1,
                                                     10, 11, 12, -1, 13, 14, 15, -1};
// The 48 packed bytes: piece 0 = 12 bytes of words 0-3 and 4 of words 4-7,
// piece 1 = 8 + 8 bytes of words 4-7 and 8-11, piece 2 = 4 + 12 bytes of
// words 8-11 and 12-15.
alignas(16) constexpr std::int8_t kPack0[16] = {0,  1,  2,  4,  5,  6,  8,  9,
                                                10, 12, 13, 14, -1, -1, -1, -1};
alignas(16) constexpr std::int8_t kPack1a[16] = {-1, -1, -1, -1, -1, -1, -1, -1,
                                                 -1, -1, -1, -1, 0,  1,  2,  4};
alignas(16) constexpr std::int8_t kPack1b[16] = {5,  6,  8,  9,  10, 12, 13, 14,
                                                 -1, -1, -1, -1, -1, -1, -1, -1};
alignas(16) constexpr std::int8_t kPack2a[16] = {-1, -1, -1, -1, -1, -1, -1, -1,
                                                 0,  1,  2,  4,  5,  6,  8,  9};
alignas(16) constexpr std::int8_t kPack2b[16] = {10, 12, 13, 14, -1, -1, -1, -1,
                                                 -1, -1, -1, -1, -1, -1, -1, -1};
alignas(16) constexpr std::int8_t kPack3[16] = {-1, -1, -1, -1, 0,  1,  2,  4,
                                                5,  6,  8,  9,  10, 12, 13, 14};

// Byte shuffles that interleave three planes of 16 bytes (blue, green, red
// of 16 pixels) into the 48 stored bytes: piece k takes its bytes
// 16 k .. 16 k + 15 from plane c with kInterleave[k][c].
struct InterleaveMasks {
    alignas(16) std::int8_t bytes[3][3][16];
};
constexpr InterleaveMasks MakeInterleaveMasks() {
    InterleaveMasks m{};
    for (int k = 0; k < 3; ++k) {
        for (int c = 0; c < 3; ++c) {
            for (int i = 0; i < 16; ++i) {
                const int at = 16 * k + i;  // stored byte: pixel at / 3, channel at % 3
                m.bytes[k][c][i] = at % 3 == c ? std::int8_t(at / 3) : std::int8_t(-1);
            }
        }
    }
    return m;
}
constexpr InterleaveMasks kInterleave = MakeInterleaveMasks();

// The multiply-add weights of the MIP index (blue 1, green 4, red 16, alpha 0).
constexpr int kMipWeights = 0x00100401;
// The AMOLED level multiplier and the level index weights.
constexpr short kLevelReciprocal = 3085;
constexpr int kBlueRedWeights = 169 | (1 << 16);
constexpr int kGreenWeight = 13;

}  // namespace

#if GLINTRA_HAVE_SSSE3
namespace {

struct MipSsse3 {
    __m128i piece[3][4];

    GLINTRA_TARGET_SSSE3 explicit MipSsse3(const MipPieces& t) {
        GLINTRA_UNROLL(4)
        for (int c = 0; c < 3; ++c) {
            GLINTRA_UNROLL(4)
            for (int k = 0; k < 4; ++k) {
                piece[c][k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t.bytes[c][k]));
            }
        }
    }

    // 16 words in, 16 mapped words out (blue, green, red, 0).
    GLINTRA_TARGET_SSSE3 GLINTRA_MAP_INLINE void Map(const __m128i in[4], __m128i out[4]) const {
        const __m128i three = _mm_set1_epi8(3);
        const __m128i weights = _mm_set1_epi32(kMipWeights);
        const __m128i ones = _mm_set1_epi16(1);
        __m128i index[4];
        GLINTRA_UNROLL(4)
        for (int j = 0; j < 4; ++j) {
            const __m128i top = _mm_and_si128(_mm_srli_epi32(in[j], 6), three);
            index[j] = _mm_madd_epi16(_mm_maddubs_epi16(top, weights), ones);
        }
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(index[0], index[1]),
                                               _mm_packs_epi32(index[2], index[3]));
        const __m128i high = _mm_set1_epi8(0x70);
        const __m128i key0 = _mm_adds_epu8(bytes, high);
        const __m128i key1 = _mm_adds_epu8(_mm_xor_si128(bytes, _mm_set1_epi8(0x10)), high);
        const __m128i key2 = _mm_adds_epu8(_mm_xor_si128(bytes, _mm_set1_epi8(0x20)), high);
        const __m128i key3 = _mm_adds_epu8(_mm_xor_si128(bytes, _mm_set1_epi8(0x30)), high);
        __m128i channel[3];
        GLINTRA_UNROLL(4)
        for (int c = 0; c < 3; ++c) {
            channel[c] = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(piece[c][0], key0),
                                                   _mm_shuffle_epi8(piece[c][1], key1)),
                                      _mm_or_si128(_mm_shuffle_epi8(piece[c][2], key2),
                                                   _mm_shuffle_epi8(piece[c][3], key3)));
        }
        const __m128i zero = _mm_setzero_si128();
        const __m128i bgLow = _mm_unpacklo_epi8(channel[0], channel[1]);
        const __m128i bgHigh = _mm_unpackhi_epi8(channel[0], channel[1]);
        const __m128i rLow = _mm_unpacklo_epi8(channel[2], zero);
        const __m128i rHigh = _mm_unpackhi_epi8(channel[2], zero);
        out[0] = _mm_unpacklo_epi16(bgLow, rLow);
        out[1] = _mm_unpackhi_epi16(bgLow, rLow);
        out[2] = _mm_unpacklo_epi16(bgHigh, rHigh);
        out[3] = _mm_unpackhi_epi16(bgHigh, rHigh);
    }
};

GLINTRA_TARGET_SSSE3 GLINTRA_MAP_INLINE __m128i Load128(const void* p) {
    return _mm_loadu_si128(static_cast<const __m128i*>(p));
}

GLINTRA_TARGET_SSSE3 GLINTRA_MAP_INLINE void Store128(void* p, __m128i v) {
    _mm_storeu_si128(static_cast<__m128i*>(p), v);
}

// 16 pixels of 3 bytes (48 bytes at p) as 16 words.
GLINTRA_TARGET_SSSE3 GLINTRA_MAP_INLINE void Spread16(const std::uint8_t* p, __m128i v[4]) {
    const __m128i spread = Load128(kSpread);
    GLINTRA_UNROLL(4)
    for (int j = 0; j < 3; ++j) v[j] = _mm_shuffle_epi8(Load128(p + kSpreadOffset[j]), spread);
    v[3] = _mm_shuffle_epi8(Load128(p + kSpreadOffset[3]), Load128(kSpreadLast));
}

// 16 words packed into 48 bytes at p.
GLINTRA_TARGET_SSSE3 GLINTRA_MAP_INLINE void Pack16(const __m128i o[4], std::uint8_t* p) {
    Store128(p, _mm_or_si128(_mm_shuffle_epi8(o[0], Load128(kPack0)),
                             _mm_shuffle_epi8(o[1], Load128(kPack1a))));
    Store128(p + 16, _mm_or_si128(_mm_shuffle_epi8(o[1], Load128(kPack1b)),
                                  _mm_shuffle_epi8(o[2], Load128(kPack2a))));
    Store128(p + 32, _mm_or_si128(_mm_shuffle_epi8(o[2], Load128(kPack2b)),
                                  _mm_shuffle_epi8(o[3], Load128(kPack3))));
}

}  // namespace

GLINTRA_TARGET_SSSE3 std::size_t MipWordsSsse3(const MipPieces& t, const std::uint8_t* in,
                                               std::uint32_t* out, std::size_t count,
                                               std::uint32_t keep, std::uint32_t flip) {
    const MipSsse3 map(t);
    const __m128i keepMask = _mm_set1_epi32(int(keep)), flipMask = _mm_set1_epi32(int(flip));
    std::size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        __m128i v[4], o[4];
        GLINTRA_UNROLL(4)
        for (int j = 0; j < 4; ++j) v[j] = Load128(in + 4 * (i + 4 * j));
        map.Map(v, o);
        GLINTRA_UNROLL(4)
        for (int j = 0; j < 4; ++j) {
            const __m128i kept = _mm_or_si128(o[j], _mm_and_si128(v[j], keepMask));
            Store128(out + i + 4 * j, _mm_xor_si128(kept, flipMask));
        }
    }
    return i;
}

GLINTRA_TARGET_SSSE3 int MipRow24Ssse3(const MipPieces& t, std::uint8_t* row, int width) {
    const MipSsse3 map(t);
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        __m128i v[4], o[4];
        Spread16(row + 3 * x, v);
        map.Map(v, o);
        Pack16(o, row + 3 * x);
    }
    return x;
}

GLINTRA_TARGET_SSSE3 int MipRow24ToWordsSsse3(const MipPieces& t, const std::uint8_t* row,
                                              int width, std::uint32_t* words, std::uint32_t flip) {
    const MipSsse3 map(t);
    const __m128i flipMask = _mm_set1_epi32(int(flip));
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        __m128i v[4], o[4];
        Spread16(row + 3 * x, v);
        map.Map(v, o);
        GLINTRA_UNROLL(4)
        for (int j = 0; j < 4; ++j) Store128(words + x + 4 * j, _mm_xor_si128(o[j], flipMask));
    }
    return x;
}
#endif  // GLINTRA_HAVE_SSSE3

#if GLINTRA_HAVE_AVX2
namespace {

// The AVX2 blocks are two SSSE3 blocks side by side: the lanes of a 256-bit
// register work on their own, and a 24-bit block is two 16-pixel groups,
// the low lanes holding the first, the high lanes the second.
struct MipAvx2 {
    __m256i piece[3][4];

    GLINTRA_TARGET_AVX2 explicit MipAvx2(const MipPieces& t) {
        GLINTRA_UNROLL(4)
        for (int c = 0; c < 3; ++c) {
            GLINTRA_UNROLL(4)
            for (int k = 0; k < 4; ++k) {
                piece[c][k] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t.bytes[c][k]));
            }
        }
    }

    // 32 words in; out, per lane of 16 pixels, the mapped blue, green and
    // red bytes of those pixels in order (the lanes hold the words' lanes).
    GLINTRA_TARGET_AVX2 GLINTRA_MAP_INLINE void MapPlanes(const __m256i in[4],
                                                          __m256i channel[3]) const {
        const __m256i three = _mm256_set1_epi8(3);
        const __m256i weights = _mm256_set1_epi32(kMipWeights);
        const __m256i ones = _mm256_set1_epi16(1);
        __m256i index[4];
        GLINTRA_UNROLL(4)
        for (int j = 0; j < 4; ++j) {
            const __m256i top = _mm256_and_si256(_mm256_srli_epi32(in[j], 6), three);
            index[j] = _mm256_madd_epi16(_mm256_maddubs_epi16(top, weights), ones);
        }
        // Packing works per lane, so each lane's bytes follow its words.
        const __m256i bytes = _mm256_packus_epi16(_mm256_packs_epi32(index[0], index[1]),
                                                  _mm256_packs_epi32(index[2], index[3]));
        const __m256i high = _mm256_set1_epi8(0x70);
        const __m256i key0 = _mm256_adds_epu8(bytes, high);
        const __m256i key1 =
            _mm256_adds_epu8(_mm256_xor_si256(bytes, _mm256_set1_epi8(0x10)), high);
        const __m256i key2 =
            _mm256_adds_epu8(_mm256_xor_si256(bytes, _mm256_set1_epi8(0x20)), high);
        const __m256i key3 =
            _mm256_adds_epu8(_mm256_xor_si256(bytes, _mm256_set1_epi8(0x30)), high);
        GLINTRA_UNROLL(4)
        for (int c = 0; c < 3; ++c) {
            channel[c] = _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(piece[c][0], key0),
                                                         _mm256_shuffle_epi8(piece[c][1], key1)),
                                         _mm256_or_si256(_mm256_shuffle_epi8(piece[c][2], key2),
                                                         _mm256_shuffle_epi8(piece[c][3], key3)));
        }
    }

    // 32 words in, 32 mapped words out (blue, green, red, 0).
    GLINTRA_TARGET_AVX2 GLINTRA_MAP_INLINE void Map(const __m256i in[4], __m256i out[4]) const {
        __m256i channel[3];
        MapPlanes(in, channel);
        // The unpacking undoes the packing of the indices, lane by lane.
        const __m256i zero = _mm256_setzero_si256();
        const __m256i bgLow = _mm256_unpacklo_epi8(channel[0], channel[1]);
        const __m256i bgHigh = _mm256_unpackhi_epi8(channel[0], channel[1]);
        const __m256i rLow = _mm256_unpacklo_epi8(channel[2], zero);
        const __m256i rHigh = _mm256_unpackhi_epi8(channel[2], zero);
        out[0] = _mm256_unpacklo_epi16(bgLow, rLow);
        out[1] = _mm256_unpackhi_epi16(bgLow, rLow);
        out[2] = _mm256_unpacklo_epi16(bgHigh, rHigh);
        out[3] = _mm256_unpackhi_epi16(bgHigh, rHigh);
    }
};

struct AmoledAvx2 {
    const std::uint32_t* lut;

    GLINTRA_TARGET_AVX2 GLINTRA_MAP_INLINE static __m256i Level(__m256i v) {
        const __m256i scaled = _mm256_add_epi16(_mm256_slli_epi16(v, 2), _mm256_set1_epi16(10));
        return _mm256_srli_epi16(_mm256_mulhi_epu16(scaled, _mm256_set1_epi16(kLevelReciprocal)),
                                 2);
    }

    GLINTRA_TARGET_AVX2 GLINTRA_MAP_INLINE __m256i MapOne(__m256i w) const {
        const __m256i bytes = _mm256_set1_epi32(0x00FF00FF);
        const __m256i blueRed = _mm256_and_si256(w, bytes);
        const __m256i greenAlpha = _mm256_and_si256(_mm256_srli_epi32(w, 8), bytes);
        const __m256i index =
            _mm256_add_epi32(_mm256_madd_epi16(Level(blueRed), _mm256_set1_epi32(kBlueRedWeights)),
                             _mm256_madd_epi16(Level(greenAlpha), _mm256_set1_epi32(kGreenWeight)));
        return _mm256_i32gather_epi32(reinterpret_cast<const int*>(lut), index, 4);
    }

    GLINTRA_TARGET_AVX2 GLINTRA_MAP_INLINE void Map(const __m256i in[4], __m256i out[4]) const {
        GLINTRA_UNROLL(4)
        for (int j = 0; j < 4; ++j) out[j] = MapOne(in[j]);
    }
};

GLINTRA_TARGET_AVX2 GLINTRA_MAP_INLINE __m256i Load256(const void* p) {
    return _mm256_loadu_si256(static_cast<const __m256i*>(p));
}

GLINTRA_TARGET_AVX2 GLINTRA_MAP_INLINE void Store256(void* p, __m256i v) {
    _mm256_storeu_si256(static_cast<__m256i*>(p), v);
}

// Two 16-byte pieces, at `low` and `high`, as one register.
GLINTRA_TARGET_AVX2 GLINTRA_MAP_INLINE __m256i LoadPair(const std::uint8_t* low,
                                                        const std::uint8_t* high) {
    return _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(low))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(high)), 1);
}

GLINTRA_TARGET_AVX2 GLINTRA_MAP_INLINE void StorePair(std::uint8_t* low, std::uint8_t* high,
                                                      __m256i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(low), _mm256_castsi256_si128(v));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(high), _mm256_extracti128_si256(v, 1));
}

GLINTRA_TARGET_AVX2 GLINTRA_MAP_INLINE __m256i Shuffle(const std::int8_t* mask) {
    return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(mask)));
}

// 32 pixels of 3 bytes (96 bytes at p) as 32 words: group 0 (p) in the low
// lanes, group 1 (p + 48) in the high lanes.
GLINTRA_TARGET_AVX2 GLINTRA_MAP_INLINE void Spread32(const std::uint8_t* p, __m256i v[4]) {
    const __m256i spread = Shuffle(kSpread);
    GLINTRA_UNROLL(4)
    for (int j = 0; j < 3; ++j) {
        const int at = kSpreadOffset[j];
        v[j] = _mm256_shuffle_epi8(LoadPair(p + at, p + 48 + at), spread);
    }
    const int at = kSpreadOffset[3];
    v[3] = _mm256_shuffle_epi8(LoadPair(p + at, p + 48 + at), Shuffle(kSpreadLast));
}

GLINTRA_TARGET_AVX2 GLINTRA_MAP_INLINE void Pack32(const __m256i o[4], std::uint8_t* p) {
    const __m256i piece0 = _mm256_or_si256(_mm256_shuffle_epi8(o[0], Shuffle(kPack0)),
                                           _mm256_shuffle_epi8(o[1], Shuffle(kPack1a)));
    const __m256i piece1 = _mm256_or_si256(_mm256_shuffle_epi8(o[1], Shuffle(kPack1b)),
                                           _mm256_shuffle_epi8(o[2], Shuffle(kPack2a)));
    const __m256i piece2 = _mm256_or_si256(_mm256_shuffle_epi8(o[2], Shuffle(kPack2b)),
                                           _mm256_shuffle_epi8(o[3], Shuffle(kPack3)));
    StorePair(p, p + 48, piece0);
    StorePair(p + 16, p + 64, piece1);
    StorePair(p + 32, p + 80, piece2);
}

// Three planes of 32 bytes (two groups of 16 pixels, one per lane) stored
// as the 96 bytes of 32 3-byte pixels at p.
GLINTRA_TARGET_AVX2 GLINTRA_MAP_INLINE void InterleavePlanes32(const __m256i channel[3],
                                                               std::uint8_t* p) {
    __m256i piece[3];
    GLINTRA_UNROLL(3)
    for (int k = 0; k < 3; ++k) {
        const __m256i b = _mm256_shuffle_epi8(channel[0], Shuffle(kInterleave.bytes[k][0]));
        const __m256i g = _mm256_shuffle_epi8(channel[1], Shuffle(kInterleave.bytes[k][1]));
        const __m256i r = _mm256_shuffle_epi8(channel[2], Shuffle(kInterleave.bytes[k][2]));
        piece[k] = _mm256_or_si256(_mm256_or_si256(b, g), r);
    }
    StorePair(p, p + 48, piece[0]);
    StorePair(p + 16, p + 64, piece[1]);
    StorePair(p + 32, p + 80, piece[2]);
}

template <typename Map>
GLINTRA_TARGET_AVX2 std::size_t WordsAvx2(const Map& map, const std::uint8_t* in,
                                          std::uint32_t* out, std::size_t count, std::uint32_t keep,
                                          std::uint32_t flip) {
    const __m256i keepMask = _mm256_set1_epi32(int(keep));
    const __m256i flipMask = _mm256_set1_epi32(int(flip));
    std::size_t i = 0;
    for (; i + 32 <= count; i += 32) {
        __m256i v[4], o[4];
        GLINTRA_UNROLL(4)
        for (int j = 0; j < 4; ++j) v[j] = Load256(in + 4 * (i + 8 * j));
        map.Map(v, o);
        GLINTRA_UNROLL(4)
        for (int j = 0; j < 4; ++j) {
            const __m256i kept = _mm256_or_si256(o[j], _mm256_and_si256(v[j], keepMask));
            Store256(out + i + 8 * j, _mm256_xor_si256(kept, flipMask));
        }
    }
    return i;
}

template <typename Map>
GLINTRA_TARGET_AVX2 int Row24Avx2(const Map& map, std::uint8_t* row, int width) {
    int x = 0;
    for (; x + 32 <= width; x += 32) {
        __m256i v[4], o[4];
        Spread32(row + 3 * x, v);
        map.Map(v, o);
        Pack32(o, row + 3 * x);
    }
    return x;
}

template <typename Map>
GLINTRA_TARGET_AVX2 int Row24ToWordsAvx2(const Map& map, const std::uint8_t* row, int width,
                                         std::uint32_t* words, std::uint32_t flip) {
    const __m256i flipMask = _mm256_set1_epi32(int(flip));
    int x = 0;
    for (; x + 32 <= width; x += 32) {
        __m256i v[4], o[4];
        Spread32(row + 3 * x, v);
        map.Map(v, o);
        // Words 4 j .. 4 j + 3 of each group.
        GLINTRA_UNROLL(4)
        for (int j = 0; j < 4; ++j) {
            const __m256i w = _mm256_xor_si256(o[j], flipMask);
            auto* low = reinterpret_cast<std::uint8_t*>(words + x + 4 * j);
            StorePair(low, low + 64, w);
        }
    }
    return x;
}

}  // namespace

GLINTRA_TARGET_AVX2 std::size_t MipWordsAvx2(const MipPieces& t, const std::uint8_t* in,
                                             std::uint32_t* out, std::size_t count,
                                             std::uint32_t keep, std::uint32_t flip) {
    return WordsAvx2(MipAvx2(t), in, out, count, keep, flip);
}

// The MIP colours go from their planes straight to 3-byte pixels.
GLINTRA_TARGET_AVX2 int MipRow24Avx2(const MipPieces& t, std::uint8_t* row, int width) {
    const MipAvx2 map(t);
    int x = 0;
    for (; x + 32 <= width; x += 32) {
        __m256i v[4], channel[3];
        Spread32(row + 3 * x, v);
        map.MapPlanes(v, channel);
        InterleavePlanes32(channel, row + 3 * x);
    }
    return x;
}

GLINTRA_TARGET_AVX2 int MipRow24ToWordsAvx2(const MipPieces& t, const std::uint8_t* row, int width,
                                            std::uint32_t* words, std::uint32_t flip) {
    return Row24ToWordsAvx2(MipAvx2(t), row, width, words, flip);
}

GLINTRA_TARGET_AVX2 std::size_t AmoledWordsAvx2(const std::uint32_t* lut, const std::uint8_t* in,
                                                std::uint32_t* out, std::size_t count,
                                                std::uint32_t keep, std::uint32_t flip) {
    return WordsAvx2(AmoledAvx2{lut}, in, out, count, keep, flip);
}

GLINTRA_TARGET_AVX2 int AmoledRow24Avx2(const std::uint32_t* lut, std::uint8_t* row, int width) {
    return Row24Avx2(AmoledAvx2{lut}, row, width);
}

GLINTRA_TARGET_AVX2 int AmoledRow24ToWordsAvx2(const std::uint32_t* lut, const std::uint8_t* row,
                                               int width, std::uint32_t* words,
                                               std::uint32_t flip) {
    return Row24ToWordsAvx2(AmoledAvx2{lut}, row, width, words, flip);
}
#endif  // GLINTRA_HAVE_AVX2

}  // namespace glintra::simd_map
