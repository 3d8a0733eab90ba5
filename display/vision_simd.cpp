// vision_simd.cpp - the AVX2 path of the colour-vision stage (see
// vision_simd.h).
//
// Eight pixels at a time: each channel's bytes are decoded by loads from a
// table of the 256 linear values in single precision into the lanes of a
// vector, and the three rows of the matrix are applied with fused
// multiply-adds. The linear value v is encoded without a power function:
// v = 2^e m with m in [1, 2), so that 255 (1.055 v^(1/2.4) - 0.055) is
// 269.025 2^(5e/12) m^(5/12) - 14.025, where 2^(5e/12) comes from a table of
// the ten exponents that occur (v above 0.0031308 has e >= -9) and m^(5/12)
// from a polynomial; below 0.0031308 it is 255 12.92 v. v is not clipped to
// 0..1 first: the packs that turn the results into bytes saturate, which is
// the same clip.
//
// Rounding this to the nearest byte gives the exact byte unless the value
// lies within the error of the single-precision chain of a half. That error
// is bounded: the decode table, the matrix and the three roundings of the
// multiply-adds are within 4.5e-7 of the exact linear value (each row's
// absolute sum is below 1.52), and the encoding multiplies an error of v by
// at most 3300 (its slope near 0.0031308), by at most 643 from v = 0.05 on;
// the polynomial adds at most 1.3e-4. So a value within 2e-3 of a half (6e-4
// from v = 0.05 on) counts as unsure, and its pixel is redone by the exact
// path.
#include "display/vision_simd.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#if GLINTRA_HAVE_AVX2
#include <immintrin.h>
#endif

#if defined(_MSC_VER) && !defined(__clang__)
#define GLINTRA_VISION_INLINE __forceinline
#define GLINTRA_VISION_COLD __declspec(noinline)
#else
#define GLINTRA_VISION_INLINE inline __attribute__((always_inline))
#define GLINTRA_VISION_COLD __attribute__((noinline, cold))
#endif

namespace glintra::simd_vision {

#if GLINTRA_HAVE_AVX2
namespace {

// m^(5/12) for m in [1, 2), in t = m - 1.5: within 4.5e-7 in single precision
// as Power evaluates it (checked on every float in the range).
constexpr float kPower[7] = {1.184053587e+00f, 3.289062385e-01f,  -6.395487171e-02f,
                             2.242407490e-02f, -9.645350204e-03f, 5.235440120e-03f,
                             -2.691525734e-03f};
constexpr float kLinearTop = 0.0031308f;  // the encoding's straight part ends here
inline std::int32_t LinearTopBits() {
    std::int32_t bits;
    std::memcpy(&bits, &kLinearTop, sizeof bits);
    return bits;
}
constexpr float kSteepBelow = 0.05f;  // where the encoding is steep, the margin is wider
constexpr float kMarginSteep = 2e-3f;
constexpr float kMarginFlat = 6e-4f;
// The encoding's scale 269.025 2^(5e/12) for v = 2^e m is chosen by the low
// three bits of v's biased exponent (127 + e), one table of eight for the
// exponents whose bit 3 is set (120 to 127: e = -7 .. 0) and one for those
// where it is clear (118 and 119: e = -9 and -8; 128 and up, v of 2 or more,
// take the scale of e = 0 and so give 255 or more). Lower exponents belong
// to the straight part, and no matrix takes v to 64.
constexpr int kBit3SetLow = 120;
constexpr int kBit3ClearLow = 128;

struct FloatTables {
    alignas(32) float linear[256];
    alignas(32) float scaleBit3Set[8];
    alignas(32) float scaleBit3Clear[8];
};

float ScaleOfExponent(int e) {
    return float(255.0 * 1.055 * std::pow(2.0, 5.0 * std::min(e, 0) / 12.0));
}

FloatTables MakeFloatTables() {
    FloatTables t{};
    for (int i = 0; i < 256; ++i) t.linear[i] = float(SrgbToLinear(std::uint8_t(i)));
    for (int low = 0; low < 8; ++low) {
        t.scaleBit3Set[low] = ScaleOfExponent(kBit3SetLow + low - 127);
        const int clear =
            low < 6 ? kBit3ClearLow + low : kBit3ClearLow - 16 + low;  // 128..133, 118, 119
        t.scaleBit3Clear[low] = ScaleOfExponent(clear - 127);
    }
    return t;
}

const FloatTables& Tables() {
    static const FloatTables tables = MakeFloatTables();
    return tables;
}

struct Kernel {
    __m256 m[3][3];
    __m256 scaleBit3Set, scaleBit3Clear;
    const float* linear;
};

// kPower at t by Estrin's scheme: its chain is three multiply-adds long
// rather than six, and the chain of a block is what bounds how fast blocks go.
GLINTRA_TARGET_AVX2 GLINTRA_VISION_INLINE __m256 Power(__m256 t) {
    __m256 c[7];
    for (int i = 0; i < 7; ++i) c[i] = _mm256_set1_ps(kPower[i]);
    const __m256 t2 = _mm256_mul_ps(t, t), t4 = _mm256_mul_ps(t2, t2);
    const __m256 low =
        _mm256_fmadd_ps(_mm256_fmadd_ps(c[3], t, c[2]), t2, _mm256_fmadd_ps(c[1], t, c[0]));
    const __m256 high = _mm256_fmadd_ps(c[6], t2, _mm256_fmadd_ps(c[5], t, c[4]));
    return _mm256_fmadd_ps(high, t4, low);
}

// 255 x the sRGB encoding of v, rounded to whole numbers, and in `unsure`
// the lanes too near a half to trust. v is not clipped: below 0 the straight
// part gives a negative number, from 1 on (up to 128) the curve gives 255 or
// more, and the saturating packs that make bytes of the lanes (PackBytes) do
// the clip; no matrix takes v up to 2.
GLINTRA_TARGET_AVX2 GLINTRA_VISION_INLINE __m256i Encode(const Kernel& k, __m256 v,
                                                         __m256& unsure) {
    const __m256i bits = _mm256_castps_si256(v);
    const __m256i exponent = _mm256_srli_epi32(bits, 23);  // the permutes read its low three bits
    const __m256 m = _mm256_castsi256_ps(_mm256_or_si256(
        _mm256_and_si256(bits, _mm256_set1_epi32(0x007FFFFF)), _mm256_set1_epi32(0x3F800000)));
    const __m256 t = _mm256_sub_ps(m, _mm256_set1_ps(1.5f));
    const __m256 p = Power(t);
    const __m256 bit3Set =
        _mm256_castsi256_ps(_mm256_slli_epi32(bits, 5));  // exponent bit 3 as the sign
    const __m256 scale =
        _mm256_blendv_ps(_mm256_permutevar8x32_ps(k.scaleBit3Clear, exponent),
                         _mm256_permutevar8x32_ps(k.scaleBit3Set, exponent), bit3Set);
    const __m256 curved = _mm256_fmsub_ps(scale, p, _mm256_set1_ps(float(255.0 * 0.055)));
    const __m256 straight = _mm256_mul_ps(v, _mm256_set1_ps(float(255.0 * 12.92)));
    // Compared as integers: a negative v is a negative integer, and straight.
    const __m256 onCurve =
        _mm256_castsi256_ps(_mm256_cmpgt_epi32(bits, _mm256_set1_epi32(LinearTopBits())));
    const __m256 y = _mm256_blendv_ps(straight, curved, onCurve);
    const __m256 rounded = _mm256_round_ps(y, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    const __m256 off = _mm256_andnot_ps(_mm256_set1_ps(-0.0f), _mm256_sub_ps(y, rounded));
    // A value is sure while it is farther than the margin from a half.
    const __m256 sureUpTo =
        _mm256_blendv_ps(_mm256_set1_ps(0.5f - kMarginFlat), _mm256_set1_ps(0.5f - kMarginSteep),
                         _mm256_cmp_ps(v, _mm256_set1_ps(kSteepBelow), _CMP_LT_OQ));
    unsure = _mm256_or_ps(unsure, _mm256_cmp_ps(off, sureUpTo, _CMP_GT_OQ));
    return _mm256_cvtps_epi32(rounded);
}

// The linear values of one channel of eight pixels `bytesPerPixel` apart.
// Eight loads from the table are faster here than a gather instruction,
// which several processors run as slowly as eight dependent loads.
GLINTRA_TARGET_AVX2 GLINTRA_VISION_INLINE __m256 Decode8(const float* linear, const std::uint8_t* c,
                                                         int bytesPerPixel) {
    const int s = bytesPerPixel;
    return _mm256_setr_ps(linear[c[0]], linear[c[s]], linear[c[2 * s]], linear[c[3 * s]],
                          linear[c[4 * s]], linear[c[5 * s]], linear[c[6 * s]], linear[c[7 * s]]);
}

// The byte shuffles (per 128-bit half) from the order PackBytes leaves (four
// blues, four greens, four reds, four reds again) to four 3-byte pixels or
// four words with a zero alpha; from four words to four 3-byte pixels, and back.
alignas(16) constexpr std::int8_t kPlanesTo24[16] = {0,  4, 8, 1,  5,  9,  2,  6,
                                                     10, 3, 7, 11, -1, -1, -1, -1};
alignas(16) constexpr std::int8_t kPlanesTo32[16] = {0, 4, 8,  -1, 1, 5, 9,  -1,
                                                     2, 6, 10, -1, 3, 7, 11, -1};
alignas(16) constexpr std::int8_t kPack[16] = {0,  1,  2,  4,  5,  6,  8,  9,
                                               10, 12, 13, 14, -1, -1, -1, -1};
alignas(16) constexpr std::int8_t kUnpack[16] = {0, 1, 2, -1, 3, 4,  5,  -1,
                                                 6, 7, 8, -1, 9, 10, 11, -1};

GLINTRA_TARGET_AVX2 GLINTRA_VISION_INLINE __m256i Shuffle(const std::int8_t* mask) {
    return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(mask)));
}

// The three channels of eight pixels, as whole numbers that may lie outside
// 0..255, to bytes clipped by saturation; per 128-bit half the four blues,
// greens and reds of its pixels, then its reds again.
GLINTRA_TARGET_AVX2 GLINTRA_VISION_INLINE __m256i PackBytes(__m256i red, __m256i green,
                                                            __m256i blue) {
    return _mm256_packus_epi16(_mm256_packus_epi32(blue, green), _mm256_packus_epi32(red, red));
}

// The linear values of the three channels of eight pixels.
struct LinearBlock {
    __m256 red, green, blue;
};

// Eight pixels at p (blue, green, red first in each), decoded.
GLINTRA_TARGET_AVX2 GLINTRA_VISION_INLINE LinearBlock DecodeBlock(const Kernel& k,
                                                                  const std::uint8_t* p,
                                                                  int bytesPerPixel) {
    return {Decode8(k.linear, p + 2, bytesPerPixel), Decode8(k.linear, p + 1, bytesPerPixel),
            Decode8(k.linear, p, bytesPerPixel)};
}

// Eight decoded pixels through the matrix and the encoding, with their bytes
// as PackBytes leaves them; `unsureBits` gets one bit per pixel. The three
// channels are written out so that their chains interleave.
GLINTRA_TARGET_AVX2 GLINTRA_VISION_INLINE __m256i MapLinear(const Kernel& k, const LinearBlock& in,
                                                            int& unsureBits) {
    const __m256 r = in.red, g = in.green, b = in.blue;
    const __m256 outR =
        _mm256_fmadd_ps(k.m[0][2], b, _mm256_fmadd_ps(k.m[0][1], g, _mm256_mul_ps(k.m[0][0], r)));
    const __m256 outG =
        _mm256_fmadd_ps(k.m[1][2], b, _mm256_fmadd_ps(k.m[1][1], g, _mm256_mul_ps(k.m[1][0], r)));
    const __m256 outB =
        _mm256_fmadd_ps(k.m[2][2], b, _mm256_fmadd_ps(k.m[2][1], g, _mm256_mul_ps(k.m[2][0], r)));
    __m256 unsure = _mm256_setzero_ps();
    const __m256i red = Encode(k, outR, unsure);
    const __m256i green = Encode(k, outG, unsure);
    const __m256i blue = Encode(k, outB, unsure);
    unsureBits = _mm256_movemask_ps(unsure);
    return PackBytes(red, green, blue);
}

// Redoes the unsure pixels of a block exactly, from the bytes it had; kept
// out of the loop that calls it, which it would only crowd.
GLINTRA_VISION_COLD void RedoUnsure(std::uint8_t* block, const std::uint8_t* before, int unsureBits,
                                    int bytesPerPixel, const VisionMatrix& matrix) {
    // Most blocks have one such pixel: the set bits are visited, not all eight.
    for (unsigned bits = unsigned(unsureBits); bits != 0; bits &= bits - 1) {
        const int j = std::countr_zero(bits);
        std::uint8_t* px = block + j * bytesPerPixel;
        std::memcpy(px, before + j * bytesPerPixel, std::size_t(bytesPerPixel));
        MapPixelsExact(px, 1, bytesPerPixel, matrix);
    }
}

// Eight 3-byte pixels at p as words (blue | green << 8 | red << 16); reads 24 bytes.
GLINTRA_TARGET_AVX2 GLINTRA_VISION_INLINE __m256i Load24(const std::uint8_t* p) {
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i tail = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 16));
    const __m128i high = _mm_alignr_epi8(tail, low, 12);  // bytes 12 to 23
    return _mm256_shuffle_epi8(_mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1),
                               Shuffle(kUnpack));
}

// Eight 3-byte pixels at p from their 24 bytes, the first twelve in the low
// 128-bit half of `packed` and the next twelve in its high half; writes 24
// bytes and no byte past them: the next block's loads would wait for it.
GLINTRA_TARGET_AVX2 GLINTRA_VISION_INLINE void StorePacked24(std::uint8_t* p, __m256i packed) {
    const __m128i high = _mm256_extracti128_si256(packed, 1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm256_castsi256_si128(packed));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p + 12), high);
    const int last = _mm_cvtsi128_si32(_mm_srli_si128(high, 8));
    std::memcpy(p + 20, &last, 4);
}

// Eight words (blue | green << 8 | red << 16) as 3-byte pixels at p.
GLINTRA_TARGET_AVX2 GLINTRA_VISION_INLINE void Store24(std::uint8_t* p, __m256i words) {
    StorePacked24(p, _mm256_shuffle_epi8(words, Shuffle(kPack)));
}

// Eight 3-byte pixels at p, decoded as `in`; reads and writes 24 bytes.
GLINTRA_TARGET_AVX2 GLINTRA_VISION_INLINE void Map24(const Kernel& k, std::uint8_t* p,
                                                     const LinearBlock& in,
                                                     const VisionMatrix& matrix) {
    int unsure = 0;
    const __m256i bytes = MapLinear(k, in, unsure);
    std::uint8_t before[24];
    if (unsure != 0) std::memcpy(before, p, sizeof before);
    StorePacked24(p, _mm256_shuffle_epi8(bytes, Shuffle(kPlanesTo24)));
    if (unsure != 0) RedoUnsure(p, before, unsure, 3, matrix);
}

// Eight 4-byte pixels at p, decoded as `in`; alpha stays.
GLINTRA_TARGET_AVX2 GLINTRA_VISION_INLINE void Map32(const Kernel& k, std::uint8_t* p,
                                                     const LinearBlock& in,
                                                     const VisionMatrix& matrix) {
    const __m256i alpha = _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)),
                                           _mm256_set1_epi32(int(0xFF000000u)));
    int unsure = 0;
    const __m256i words = _mm256_shuffle_epi8(MapLinear(k, in, unsure), Shuffle(kPlanesTo32));
    std::uint8_t before[32];
    if (unsure != 0) std::memcpy(before, p, sizeof before);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), _mm256_or_si256(words, alpha));
    if (unsure != 0) RedoUnsure(p, before, unsure, 4, matrix);
}

template <int kBytes>
GLINTRA_TARGET_AVX2 GLINTRA_VISION_INLINE void MapBlock(const Kernel& k, std::uint8_t* p,
                                                        const LinearBlock& in,
                                                        const VisionMatrix& matrix) {
    if constexpr (kBytes == 3) {
        Map24(k, p, in, matrix);
    } else {
        Map32(k, p, in, matrix);
    }
}

// Maps `width` pixels at row, eight at a time; the last few go through a
// copy, so that nothing beyond the width is read or written. Each block's
// loads are issued before the previous block's arithmetic, which then hides
// their wait; a block's store never reaches the next block's bytes.
template <int kBytes>
GLINTRA_TARGET_AVX2 GLINTRA_VISION_INLINE void MapBlocks(const Kernel& k, std::uint8_t* row,
                                                         int width, const VisionMatrix& matrix) {
    int x = 0;
    if (width >= 8) {
        LinearBlock next = DecodeBlock(k, row, kBytes);
        for (; x + 8 <= width; x += 8) {
            const LinearBlock current = next;
            if (x + 16 <= width) next = DecodeBlock(k, row + std::size_t(x + 8) * kBytes, kBytes);
            MapBlock<kBytes>(k, row + std::size_t(x) * kBytes, current, matrix);
        }
    }
    if (x < width) {
        std::uint8_t copy[8 * kBytes] = {};
        const std::size_t bytes = std::size_t(width - x) * kBytes;
        std::memcpy(copy, row + std::size_t(x) * kBytes, bytes);
        MapBlock<kBytes>(k, copy, DecodeBlock(k, copy, kBytes), matrix);
        std::memcpy(row + std::size_t(x) * kBytes, copy, bytes);
    }
}

// The cache entries at the slots in lanes kLane and kLane + 1.
template <int kLane>
GLINTRA_TARGET_AVX2 GLINTRA_VISION_INLINE __m128i EntryPair(const std::uint64_t* entries,
                                                            __m128i slots) {
    const std::uint64_t* first = entries + unsigned(_mm_extract_epi32(slots, kLane));
    const std::uint64_t second = entries[unsigned(_mm_extract_epi32(slots, kLane + 1))];
    const __m128i one = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(first));
    return _mm_insert_epi64(one, static_cast<long long>(second), 1);
}

// Looks up eight pixels at p (see LookUpBlocksAvx2); returns a bit for each
// that was found.
template <int kBytes>
GLINTRA_TARGET_AVX2 GLINTRA_VISION_INLINE int LookUpBlock(std::uint8_t* p,
                                                          const std::uint64_t* entries) {
    const __m256i raw =
        kBytes == 3 ? Load24(p) : _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i colours = _mm256_and_si256(raw, _mm256_set1_epi32(0xFFFFFF));
    const __m256i slots = _mm256_srli_epi32(
        _mm256_mullo_epi32(colours, _mm256_set1_epi32(int(kCacheHash))), 32 - kCacheBits);
    // Eight loads, as in Decode8, rather than gathers.
    const __m128i first = _mm256_castsi256_si128(slots),
                  second = _mm256_extracti128_si256(slots, 1);
    const __m256 low = _mm256_castsi256_ps(
        _mm256_setr_m128i(EntryPair<0>(entries, first), EntryPair<2>(entries, first)));
    const __m256 high = _mm256_castsi256_ps(
        _mm256_setr_m128i(EntryPair<0>(entries, second), EntryPair<2>(entries, second)));
    // The entries' low halves (their colours) and high halves (the mapped
    // colours), each in the order of the pixels.
    const __m256i found = _mm256_permute4x64_epi64(
        _mm256_castps_si256(_mm256_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0))), 0xD8);
    const __m256i mapped = _mm256_permute4x64_epi64(
        _mm256_castps_si256(_mm256_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1))), 0xD8);
    const __m256i hit = _mm256_cmpeq_epi32(found, colours);
    if constexpr (kBytes == 3) {
        Store24(p, _mm256_blendv_epi8(raw, mapped, hit));
    } else {
        const __m256i alpha = _mm256_andnot_si256(_mm256_set1_epi32(0xFFFFFF), raw);
        const __m256i words = _mm256_blendv_epi8(raw, _mm256_or_si256(mapped, alpha), hit);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), words);
    }
    return _mm256_movemask_ps(_mm256_castsi256_ps(hit));
}

// For each set of missed lanes (a bit each), their lane numbers in order:
// the misses of a block are appended without a branch per miss.
struct MissLanes {
    std::uint8_t lanes[256][8];
    std::uint8_t count[256];
};

constexpr MissLanes MakeMissLanes() {
    MissLanes t{};
    for (int bits = 0; bits < 256; ++bits) {
        int n = 0;
        for (int lane = 0; lane < 8; ++lane) {
            if ((bits >> lane) & 1) t.lanes[bits][n++] = std::uint8_t(lane);
        }
        t.count[bits] = std::uint8_t(n);
    }
    return t;
}

constexpr MissLanes kMissLanes = MakeMissLanes();

template <int kBytes>
GLINTRA_TARGET_AVX2 GLINTRA_VISION_INLINE int LookUpBlocks(std::uint8_t* px, int blocks,
                                                           const std::uint64_t* entries,
                                                           std::uint16_t* missAt) {
    int missed = 0;
    for (int b = 0; b < blocks; ++b) {
        const unsigned misses =
            ~unsigned(LookUpBlock<kBytes>(px + std::size_t(b) * 8 * kBytes, entries)) & 0xFFu;
        if (misses == 0) continue;
        // All eight places are written; only the first `count` of them count.
        const auto* row = reinterpret_cast<const __m128i*>(kMissLanes.lanes[misses]);
        const __m128i lanes = _mm_cvtepu8_epi16(_mm_loadl_epi64(row));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(missAt + missed),
                         _mm_add_epi16(lanes, _mm_set1_epi16(std::int16_t(8 * b))));
        missed += kMissLanes.count[misses];
    }
    return missed;
}

}  // namespace

GLINTRA_TARGET_AVX2 int LookUpBlocksAvx2(std::uint8_t* px, int blocks, int bytesPerPixel,
                                         const std::uint64_t* entries, std::uint16_t* missAt) {
    return bytesPerPixel == 3 ? LookUpBlocks<3>(px, blocks, entries, missAt)
                              : LookUpBlocks<4>(px, blocks, entries, missAt);
}

GLINTRA_TARGET_AVX2 void MapRowAvx2(std::uint8_t* row, int width, int bytesPerPixel,
                                    const VisionMatrix& matrix) {
    const FloatTables& t = Tables();
    Kernel k;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) k.m[i][j] = _mm256_set1_ps(float(matrix.m[i][j]));
    k.scaleBit3Set = _mm256_load_ps(t.scaleBit3Set);
    k.scaleBit3Clear = _mm256_load_ps(t.scaleBit3Clear);
    k.linear = t.linear;
    if (bytesPerPixel == 3) {
        MapBlocks<3>(k, row, width, matrix);
    } else {
        MapBlocks<4>(k, row, width, matrix);
    }
}
#endif  // GLINTRA_HAVE_AVX2

}  // namespace glintra::simd_vision
