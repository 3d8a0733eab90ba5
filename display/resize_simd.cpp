// resize_simd.cpp - the SSE2 and AVX2 passes of the smooth resize (see
// resize_simd.h).
#include "display/resize_simd.h"

#if GLINTRA_HAVE_SSE2
#include <immintrin.h>

#include <bit>
#include <cstring>

// The per-pixel helpers of the inner loops must be inlined for their
// registers to stay registers.
#if defined(_MSC_VER) && !defined(__clang__)
#define GLINTRA_RESIZE_INLINE __forceinline
#else
#define GLINTRA_RESIZE_INLINE inline __attribute__((always_inline))
#endif

namespace glintra::simd_resize {
namespace {

// The fast form sums in single precision, four bytes per register. Where
// the single-precision value lies farther than `margin` from every whole
// number, no error of that size can move it across one, so its floor is that
// of the double sum; the rare bytes that lie closer are summed again in
// double precision (ExactByte). Values are clamped to 0.5..255.5 first: all
// results outside stay 0 or 255 whichever sum is taken.

// Four bytes as four floats.
inline __m128 BytesToFloats(std::uint32_t word) {
    const __m128i zero = _mm_setzero_si128();
    return _mm_cvtepi32_ps(
        _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(word)), zero), zero));
}

// Rounds four sums to 0..255 (as 32-bit integers); `unsure` gets a bit per
// lane whose result must be checked in double precision.
inline __m128i RoundFour(__m128 sum, float margin, int& unsure) {
    const __m128 y = _mm_min_ps(_mm_max_ps(_mm_add_ps(sum, _mm_set1_ps(0.5f)), _mm_set1_ps(0.5f)),
                                _mm_set1_ps(255.5f));
    const __m128i whole = _mm_cvttps_epi32(y);
    const __m128 fraction = _mm_sub_ps(y, _mm_cvtepi32_ps(whole));
    const __m128 close = _mm_or_ps(_mm_cmplt_ps(fraction, _mm_set1_ps(margin)),
                                   _mm_cmpgt_ps(fraction, _mm_set1_ps(1.0f - margin)));
    unsure = _mm_movemask_ps(close);
    return whole;
}

inline std::uint32_t PackFour(__m128i whole) {
    const __m128i words = _mm_packs_epi32(whole, whole);
    return std::uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
}

// ExactByte for every byte of one pixel at once, two bytes per register:
// each lane takes the same products and sums in the same order as
// ExactByte, so it gives the same bytes, at a fraction of the cost. Sums
// close to a half, which need this, are common in smooth pictures reduced
// at simple ratios.
template <int In, int Out>
GLINTRA_RESIZE_INLINE void ExactPixel(const double* w, int count, const std::uint8_t* px,
                                      std::uint8_t* out) {
    const __m128i zero = _mm_setzero_si128();
    __m128d low = _mm_setzero_pd(), high = _mm_setzero_pd();
    for (int t = 0; t < count; ++t, px += In) {
        std::uint32_t word = 0;
        std::memcpy(&word, px, In);  // a three-byte pixel may be the picture's last bytes
        const __m128i ints =
            _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(word)), zero), zero);
        const __m128d weight = _mm_set1_pd(w[t]);
        low = _mm_add_pd(low, _mm_mul_pd(weight, _mm_cvtepi32_pd(ints)));
        high = _mm_add_pd(high, _mm_mul_pd(weight, _mm_cvtepi32_pd(_mm_shuffle_epi32(ints, 0xEE))));
    }
    // RoundToByte: floor(v + 0.5 + tolerance) clamped to 0..255. Clamping
    // to 0..255.5 first makes truncation the floor and keeps the clamp.
    auto round = [](__m128d v) {
        const __m128d t = _mm_add_pd(_mm_add_pd(v, _mm_set1_pd(0.5)), _mm_set1_pd(kHalfTolerance));
        return _mm_cvttpd_epi32(_mm_min_pd(_mm_max_pd(t, _mm_setzero_pd()), _mm_set1_pd(255.5)));
    };
    const __m128i both = _mm_unpacklo_epi64(round(low), round(high));
    const __m128i words = _mm_packs_epi32(both, both);
    const std::uint32_t packed = std::uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
    std::memcpy(out, &packed, Out);
}

// A row of pixels as four floats each (a three-byte pixel's fourth is 0).
void BytesToFloatRow(const std::uint8_t* in, int bytes, float* out, SimdLevel level);

#if GLINTRA_HAVE_AVX2
GLINTRA_TARGET_AVX2 int PixelsToFloatsAvx2(const std::uint8_t* in, int width, float* out);
#endif

template <int Bytes>
void RowToFloats(const std::uint8_t* in, int width, float* out, SimdLevel level) {
    if constexpr (Bytes == 4) {
        BytesToFloatRow(in, 4 * width, out, level);
        return;
    }
    int x = 0;
#if GLINTRA_HAVE_AVX2
    if (level >= SimdLevel::Avx2) x = PixelsToFloatsAvx2(in, width, out);
#endif
    for (; x < width; ++x) {
        std::uint32_t word = 0;
        // The last three-byte pixel is read alone: a fourth byte may lie
        // beyond the picture.
        if (Bytes == 4 || x + 1 < width) {
            std::memcpy(&word, in + x * Bytes, 4);
        } else {
            std::memcpy(&word, in + x * Bytes, Bytes);
        }
        if (Bytes == 3) word &= 0x00FFFFFFu;
        _mm_storeu_ps(out + 4 * x, BytesToFloats(word));
    }
}

// The single-precision sum of one target pixel's taps, all bytes at once;
// the weights come four copies each, ready to load.
inline __m128 SumTaps(const float* pixels, const float* weights, int count) {
    __m128 sum = _mm_setzero_ps();
    for (int t = 0; t < count; ++t) {
        sum = _mm_add_ps(sum,
                         _mm_mul_ps(_mm_loadu_ps(weights + 4 * t), _mm_loadu_ps(pixels + 4 * t)));
    }
    return sum;
}

// The sums of four target pixels at once, so that four independent chains
// of additions keep the pipeline full. Count is the tap count when it is
// known at compile time (0: taken from `count`).
template <int Count>
GLINTRA_RESIZE_INLINE void SumFourTaps(const float* const pixels[4], const float* weights,
                                       std::size_t stride, int count, __m128 sums[4]) {
    const int n = Count > 0 ? Count : count;
    __m128 s0 = _mm_setzero_ps(), s1 = s0, s2 = s0, s3 = s0;
    const float* w0 = weights;
    const float* w1 = w0 + 4 * stride;
    const float* w2 = w1 + 4 * stride;
    const float* w3 = w2 + 4 * stride;
    for (int t = 0; t < n; ++t) {
        s0 = _mm_add_ps(s0, _mm_mul_ps(_mm_loadu_ps(w0 + 4 * t), _mm_loadu_ps(pixels[0] + 4 * t)));
        s1 = _mm_add_ps(s1, _mm_mul_ps(_mm_loadu_ps(w1 + 4 * t), _mm_loadu_ps(pixels[1] + 4 * t)));
        s2 = _mm_add_ps(s2, _mm_mul_ps(_mm_loadu_ps(w2 + 4 * t), _mm_loadu_ps(pixels[2] + 4 * t)));
        s3 = _mm_add_ps(s3, _mm_mul_ps(_mm_loadu_ps(w3 + 4 * t), _mm_loadu_ps(pixels[3] + 4 * t)));
    }
    sums[0] = s0;
    sums[1] = s1;
    sums[2] = s2;
    sums[3] = s3;
}

// Stores one rounded pixel, redoing in double precision the bytes whose
// single-precision rounding was unsure.
template <int In, int Out>
inline void StorePixel(__m128 sum, float margin, std::uint8_t* out, const std::uint8_t* px,
                       const double* w, int count) {
    int unsure = 0;
    const std::uint32_t packed = PackFour(RoundFour(sum, margin, unsure));
    std::memcpy(out, &packed, Out);
    if ((unsure & ((1 << Out) - 1)) != 0) ExactPixel<In, Out>(w, count, px, out);
}

// Rounds and stores target pixels x .. x + 3 of a row at once (one check
// for unsure bytes and, for four-byte pixels, one store), redoing the unsure
// bytes in double precision as StorePixel does.
template <int In, int Out>
GLINTRA_RESIZE_INLINE void StoreFourPixels(const __m128 sums[4], int x, const AxisTaps& taps,
                                           const std::uint8_t* in, std::uint8_t* out) {
    const __m128 low = _mm_set1_ps(0.5f), high = _mm_set1_ps(255.5f);
    const __m128 below = _mm_set1_ps(taps.margin), above = _mm_set1_ps(1.0f - taps.margin);
    auto round = [&](__m128 sum, __m128& close) {
        const __m128 y = _mm_min_ps(_mm_max_ps(_mm_add_ps(sum, low), low), high);
        const __m128i whole = _mm_cvttps_epi32(y);
        const __m128 fraction = _mm_sub_ps(y, _mm_cvtepi32_ps(whole));
        close = _mm_or_ps(_mm_cmplt_ps(fraction, below), _mm_cmpgt_ps(fraction, above));
        return whole;
    };
    __m128 close0, close1, close2, close3;
    const __m128i whole0 = round(sums[0], close0);
    const __m128i whole1 = round(sums[1], close1);
    const __m128i whole2 = round(sums[2], close2);
    const __m128i whole3 = round(sums[3], close3);
    const __m128i packed =
        _mm_packus_epi16(_mm_packs_epi32(whole0, whole1), _mm_packs_epi32(whole2, whole3));
    std::uint8_t* at = out + x * Out;
    if constexpr (Out == 4) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at), packed);
    } else {
        alignas(16) std::uint8_t bytes[16];
        _mm_store_si128(reinterpret_cast<__m128i*>(bytes), packed);
        for (int k = 0; k < 4; ++k) std::memcpy(at + 3 * k, bytes + 4 * k, 3);
    }
    const __m128 anyClose = _mm_or_ps(_mm_or_ps(close0, close1), _mm_or_ps(close2, close3));
    if ((_mm_movemask_ps(anyClose) & ((1 << Out) - 1)) == 0) return;
    const std::size_t stride = std::size_t(taps.count);
    const __m128 close[4] = {close0, close1, close2, close3};
    for (int k = 0; k < 4; ++k) {
        if ((_mm_movemask_ps(close[k]) & ((1 << Out) - 1)) == 0) continue;
        const std::size_t i = std::size_t(x + k);
        ExactPixel<In, Out>(&taps.weights[i * stride], taps.count,
                            in + std::size_t(taps.first[i]) * In, at + k * Out);
    }
}

#if GLINTRA_HAVE_AVX2
// The AVX2 forms of the passes: single-precision sums of the same products
// as the SSE2 loops, with fused multiply-adds and in two chains per sum,
// twice as many per instruction. Their error stays within the same margin
// (each step rounds once or twice, as in SetSinglePrecision's bound), so
// the same check for unsure bytes and the same double-precision redo give
// the same bytes.

// Rounds eight sums as RoundFour does; `unsure` gets a bit per lane.
GLINTRA_TARGET_AVX2 GLINTRA_RESIZE_INLINE __m256i RoundEight(__m256 sum, __m256 below, __m256 above,
                                                             int& unsure) {
    const __m256 low = _mm256_set1_ps(0.5f), high = _mm256_set1_ps(255.5f);
    const __m256 y = _mm256_min_ps(_mm256_max_ps(_mm256_add_ps(sum, low), low), high);
    const __m256i whole = _mm256_cvttps_epi32(y);
    const __m256 fraction = _mm256_sub_ps(y, _mm256_cvtepi32_ps(whole));
    const __m256 close = _mm256_or_ps(_mm256_cmp_ps(fraction, below, _CMP_LT_OQ),
                                      _mm256_cmp_ps(fraction, above, _CMP_GT_OQ));
    unsure = _mm256_movemask_ps(close);
    return whole;
}

// RoundToByte on four sums at once: floor(v + 0.5 + tolerance) clamped to
// 0..255, the four bytes in the register's low word.
GLINTRA_TARGET_AVX2 GLINTRA_RESIZE_INLINE __m128i RoundFourToBytesAvx2(__m256d acc) {
    const __m256d shifted =
        _mm256_add_pd(_mm256_add_pd(acc, _mm256_set1_pd(0.5)), _mm256_set1_pd(kHalfTolerance));
    const __m128i whole = _mm256_cvttpd_epi32(
        _mm256_min_pd(_mm256_max_pd(shifted, _mm256_setzero_pd()), _mm256_set1_pd(255.5)));
    const __m128i words = _mm_packs_epi32(whole, whole);
    return _mm_packus_epi16(words, words);
}

// ExactPixel with the four bytes of a pixel in one register of doubles:
// the same products, summed tap by tap in the same order, as ExactByte
// (no fused multiply-add), so the same bytes.
template <int In, int Out>
GLINTRA_TARGET_AVX2 GLINTRA_RESIZE_INLINE void ExactPixelAvx2(const double* w, int count,
                                                              const std::uint8_t* px,
                                                              std::uint8_t* out) {
    __m256d acc = _mm256_setzero_pd();
    for (int t = 0; t < count; ++t, px += In) {
        std::uint32_t word = 0;
        std::memcpy(&word, px, In);  // a three-byte pixel may be the picture's last bytes
        const __m256d values = _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(int(word))));
        acc = _mm256_add_pd(acc, _mm256_mul_pd(_mm256_broadcast_sd(w + t), values));
    }
    const std::uint32_t packed = std::uint32_t(_mm_cvtsi128_si32(RoundFourToBytesAvx2(acc)));
    std::memcpy(out, &packed, Out);
}

// The exact bytes b .. b + 3 of a target row of the vertical pass, as
// ExactColumnByte gives them, four at once; every tap row must have them.
GLINTRA_TARGET_AVX2 GLINTRA_RESIZE_INLINE __m128i
ExactFourBytesAvx2(const std::uint8_t* const* rows, const double* w, int count, int b) {
    __m256d acc = _mm256_setzero_pd();
    for (int t = 0; t < count; ++t) {
        std::uint32_t word;
        std::memcpy(&word, rows[t] + b, 4);
        const __m256d values = _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(int(word))));
        acc = _mm256_add_pd(acc, _mm256_mul_pd(_mm256_broadcast_sd(w + t), values));
    }
    return RoundFourToBytesAvx2(acc);
}

// A row of bytes as floats, eight at a time; returns how many it converted.
GLINTRA_TARGET_AVX2 int BytesToFloatRowAvx2(const std::uint8_t* in, int bytes, float* out) {
    int b = 0;
    for (; b + 16 <= bytes; b += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + b));
        _mm256_storeu_ps(out + b, _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(v)));
        _mm256_storeu_ps(out + b + 8,
                         _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_unpackhi_epi64(v, v))));
    }
    return b;
}

// A row of 3-byte pixels as four floats each (the fourth 0), four pixels
// from every 16-byte read; no read goes past the row's last pixel. Returns
// how many pixels it converted.
GLINTRA_TARGET_AVX2 int PixelsToFloatsAvx2(const std::uint8_t* in, int width, float* out) {
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    int x = 0;
    for (; 3 * x + 16 <= 3 * width; x += 4) {
        const __m128i v =
            _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 3 * x)), spread);
        _mm256_storeu_ps(out + 4 * x, _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(v)));
        _mm256_storeu_ps(out + 4 * x + 8,
                         _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_unpackhi_epi64(v, v))));
    }
    return x;
}

// The single-precision sum of one target pixel, two taps per step: the
// row's floats of source pixels p and p + 1 times the weights of taps t and
// t + 1, so the low half sums the even taps and the high half the odd ones.
// The row has one pixel more than the source (floats 0), for the last step
// of an odd tap count, whose second weight is 0.
template <int Count>
GLINTRA_TARGET_AVX2 GLINTRA_RESIZE_INLINE __m256 SumTapPairs(const float* pixels,
                                                             const float* weights, int count) {
    const int steps = ((Count > 0 ? Count : count) + 1) / 2;
    __m256 sum = _mm256_setzero_ps();
    GLINTRA_UNROLL(8)
    for (int j = 0; j < steps; ++j) {
        sum =
            _mm256_fmadd_ps(_mm256_loadu_ps(weights + 8 * j), _mm256_loadu_ps(pixels + 8 * j), sum);
    }
    return sum;
}

// The sums of target pixels x, x + 1 in the low and high half of one
// register, from their even and odd halves (any order of summing stays
// within the margin of SetSinglePrecision).
GLINTRA_TARGET_AVX2 GLINTRA_RESIZE_INLINE __m256 JoinPair(__m256 a, __m256 b) {
    return _mm256_add_ps(_mm256_permute2f128_ps(a, b, 0x20), _mm256_permute2f128_ps(a, b, 0x31));
}

template <int Pairs, int Count>
GLINTRA_TARGET_AVX2 GLINTRA_RESIZE_INLINE void SumPairs(const float* row, const int* first, int x,
                                                        const AxisTaps& taps, __m256 sums[Pairs]) {
    const int count = taps.count;
    const std::size_t step = 8 * std::size_t((count + 1) / 2);
    const float* weights = &taps.tapPairWeights[std::size_t(x) * step];
    __m256 single[2 * Pairs];
    GLINTRA_UNROLL(8)
    for (int k = 0; k < 2 * Pairs; ++k) {
        single[k] =
            SumTapPairs<Count>(row + 4 * first[x + k], weights + std::size_t(k) * step, count);
    }
    GLINTRA_UNROLL(4)
    for (int k = 0; k < Pairs; ++k) sums[k] = JoinPair(single[2 * k], single[2 * k + 1]);
}

// Rounds and stores target pixels x .. x + 3 from the sums of their two
// pairs, redoing the unsure bytes in double precision.
template <int In, int Out>
GLINTRA_TARGET_AVX2 GLINTRA_RESIZE_INLINE void StoreFourAvx2(__m256 s01, __m256 s23, int x,
                                                             const AxisTaps& taps,
                                                             const std::uint8_t* in,
                                                             std::uint8_t* out) {
    const __m256 below = _mm256_set1_ps(taps.margin), above = _mm256_set1_ps(1.0f - taps.margin);
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    const int lanes = Out == 4 ? 0xFF : 0x77;  // the bytes a pixel keeps, per half
    int u01 = 0, u23 = 0;
    const __m256i r01 = RoundEight(s01, below, above, u01);
    const __m256i r23 = RoundEight(s23, below, above, u23);
    // Per half the pack gives pixels x, x + 2 (low) and x + 1, x + 3
    // (high); the permutation puts them in order.
    const __m256i words = _mm256_packs_epi32(r01, r23);
    const __m128i bytes = _mm256_castsi256_si128(
        _mm256_permutevar8x32_epi32(_mm256_packus_epi16(words, words), order));
    std::uint8_t* at = out + x * Out;
    if constexpr (Out == 4) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at), bytes);
    } else {
        const __m128i packed = _mm_shuffle_epi8(
            bytes, _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(at), packed);
        const int last = _mm_extract_epi32(packed, 2);
        std::memcpy(at + 8, &last, 4);
    }
    if (((u01 | u23) & lanes) == 0) return;
    const int unsure[4] = {u01 & 0x0F, u01 >> 4, u23 & 0x0F, u23 >> 4};
    const std::size_t stride = std::size_t(taps.count);
    for (int k = 0; k < 4; ++k) {
        if ((unsure[k] & lanes & 0x0F) == 0) continue;
        const std::size_t i = std::size_t(x + k);
        ExactPixelAvx2<In, Out>(&taps.weights[i * stride], taps.count,
                                in + std::size_t(taps.first[i]) * In, at + k * Out);
    }
}

// One row of the horizontal pass from its floats, eight target pixels at a
// time, then four; returns how many target pixels it wrote.
template <int In, int Out, int Count>
GLINTRA_TARGET_AVX2 int HorizontalRowAvx2(const float* row, const std::uint8_t* in,
                                          std::uint8_t* out, int targetWidth,
                                          const AxisTaps& taps) {
    const int* first = taps.first.data();
    int x = 0;
    for (; x + 8 <= targetWidth; x += 8) {
        __m256 sums[4];
        SumPairs<4, Count>(row, first, x, taps, sums);
        StoreFourAvx2<In, Out>(sums[0], sums[1], x, taps, in, out);
        StoreFourAvx2<In, Out>(sums[2], sums[3], x + 4, taps, in, out);
    }
    if (x + 4 <= targetWidth) {
        __m256 sums[2];
        SumPairs<2, Count>(row, first, x, taps, sums);
        StoreFourAvx2<In, Out>(sums[0], sums[1], x, taps, in, out);
        x += 4;
    }
    return x;
}

// One target row of the vertical pass from the tap rows' floats, 32 bytes
// at a time. The float rows are padded to a multiple of 32, so the row's
// last bytes are one more block, of which only the bytes inside the row
// are stored.
GLINTRA_TARGET_AVX2 void VerticalRowAvx2(const float* const* floatRows, const float* wf,
                                         const std::uint8_t* const* rows, const double* w,
                                         int count, int rowBytes, float margin, std::uint8_t* out,
                                         std::uint8_t* column) {
    const __m256 below = _mm256_set1_ps(margin), above = _mm256_set1_ps(1.0f - margin);
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    for (int b = 0; b < rowBytes; b += 32) {
        const int inside = std::min(32, rowBytes - b);
        // Two chains per register, over the even and the odd taps.
        __m256 s0 = _mm256_setzero_ps(), s1 = s0, s2 = s0, s3 = s0;
        __m256 o0 = s0, o1 = s0, o2 = s0, o3 = s0;
        int t = 0;
        for (; t + 2 <= count; t += 2) {
            const float* v = floatRows[t] + b;
            const float* u = floatRows[t + 1] + b;
            const __m256 wt = _mm256_broadcast_ss(wf + 4 * t);
            const __m256 wu = _mm256_broadcast_ss(wf + 4 * t + 4);
            s0 = _mm256_fmadd_ps(wt, _mm256_loadu_ps(v), s0);
            s1 = _mm256_fmadd_ps(wt, _mm256_loadu_ps(v + 8), s1);
            s2 = _mm256_fmadd_ps(wt, _mm256_loadu_ps(v + 16), s2);
            s3 = _mm256_fmadd_ps(wt, _mm256_loadu_ps(v + 24), s3);
            o0 = _mm256_fmadd_ps(wu, _mm256_loadu_ps(u), o0);
            o1 = _mm256_fmadd_ps(wu, _mm256_loadu_ps(u + 8), o1);
            o2 = _mm256_fmadd_ps(wu, _mm256_loadu_ps(u + 16), o2);
            o3 = _mm256_fmadd_ps(wu, _mm256_loadu_ps(u + 24), o3);
        }
        if (t < count) {
            const float* v = floatRows[t] + b;
            const __m256 wt = _mm256_broadcast_ss(wf + 4 * t);
            s0 = _mm256_fmadd_ps(wt, _mm256_loadu_ps(v), s0);
            s1 = _mm256_fmadd_ps(wt, _mm256_loadu_ps(v + 8), s1);
            s2 = _mm256_fmadd_ps(wt, _mm256_loadu_ps(v + 16), s2);
            s3 = _mm256_fmadd_ps(wt, _mm256_loadu_ps(v + 24), s3);
        }
        s0 = _mm256_add_ps(s0, o0);
        s1 = _mm256_add_ps(s1, o1);
        s2 = _mm256_add_ps(s2, o2);
        s3 = _mm256_add_ps(s3, o3);
        int u0, u1, u2, u3;
        const __m256i r0 = RoundEight(s0, below, above, u0);
        const __m256i r1 = RoundEight(s1, below, above, u1);
        const __m256i r2 = RoundEight(s2, below, above, u2);
        const __m256i r3 = RoundEight(s3, below, above, u3);
        // Per half the packs give bytes b, b + 8, b + 16, b + 24 (low) and
        // b + 4, b + 12, b + 20, b + 28 (high), four each.
        const __m256i bytes =
            _mm256_packus_epi16(_mm256_packs_epi32(r0, r1), _mm256_packs_epi32(r2, r3));
        const __m256i ordered = _mm256_permutevar8x32_epi32(bytes, order);
        std::uint32_t unsure = std::uint32_t(u0) | (std::uint32_t(u1) << 8) |
                               (std::uint32_t(u2) << 16) | (std::uint32_t(u3) << 24);
        if (inside == 32) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + b), ordered);
        } else {
            alignas(32) std::uint8_t block[32];
            _mm256_store_si256(reinterpret_cast<__m256i*>(block), ordered);
            std::memcpy(out + b, block, std::size_t(inside));
            unsure &= (std::uint32_t(1) << inside) - 1;
        }
        // Unsure bytes are redone four at a time where all four lie in the row.
        while (unsure != 0) {
            const int group = std::countr_zero(unsure) & ~3;
            const std::uint32_t bits = (unsure >> group) & 0xFu;
            unsure &= ~(std::uint32_t(0xF) << group);
            const int at = b + group;
            if (at + 4 <= rowBytes) {
                alignas(16) std::uint8_t exact[16];
                _mm_store_si128(reinterpret_cast<__m128i*>(exact),
                                ExactFourBytesAvx2(rows, w, count, at));
                for (int i = 0; i < 4; ++i) {
                    if (bits & (1u << i)) out[at + i] = exact[i];
                }
            } else {
                for (int i = 0; i < 4; ++i) {
                    if (bits & (1u << i))
                        out[at + i] = ExactColumnByte(rows, w, count, at + i, column);
                }
            }
        }
    }
}
#endif

// Wider windows (strong reductions) read the bytes directly.
constexpr int kMaxRingTaps = 16;

// A row of bytes as floats.
void BytesToFloatRow(const std::uint8_t* in, int bytes, float* out, SimdLevel level) {
    const __m128i zero = _mm_setzero_si128();
    int b = 0;
#if GLINTRA_HAVE_AVX2
    if (level >= SimdLevel::Avx2) b = BytesToFloatRowAvx2(in, bytes, out);
#else
    (void)level;
#endif
    for (; b + 16 <= bytes; b += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + b));
        const __m128i low = _mm_unpacklo_epi8(v, zero);
        const __m128i high = _mm_unpackhi_epi8(v, zero);
        _mm_storeu_ps(out + b, _mm_cvtepi32_ps(_mm_unpacklo_epi16(low, zero)));
        _mm_storeu_ps(out + b + 4, _mm_cvtepi32_ps(_mm_unpackhi_epi16(low, zero)));
        _mm_storeu_ps(out + b + 8, _mm_cvtepi32_ps(_mm_unpacklo_epi16(high, zero)));
        _mm_storeu_ps(out + b + 12, _mm_cvtepi32_ps(_mm_unpackhi_epi16(high, zero)));
    }
    for (; b < bytes; ++b) out[b] = float(in[b]);
}

// What one horizontal pass reads and writes.
struct HorizontalRows {
    const std::vector<const std::uint8_t*>& source;
    const std::vector<std::uint8_t*>& target;
    int sourceWidth, targetWidth;
    const AxisTaps& taps;
    std::vector<float>& row;  // a source row as floats
    SimdLevel level;
};

// Resamples each row along x, from pixels of In bytes to pixels of Out
// bytes; Count is the tap count when it is fixed at compile time (0: read
// from the taps).
template <int In, int Out, int Count>
void HorizontalPass(const HorizontalRows& rows) {
    const std::vector<const std::uint8_t*>& source = rows.source;
    const std::vector<std::uint8_t*>& target = rows.target;
    const int sourceWidth = rows.sourceWidth, targetWidth = rows.targetWidth;
    const AxisTaps& taps = rows.taps;
    std::vector<float>& row = rows.row;
    const SimdLevel level = rows.level;
    const int count = taps.count;
    const std::size_t stride = std::size_t(count);
    // Every float is written before it is read; the pixel after the row is
    // 0 (see SumTapPairs).
    row.resize(std::size_t(sourceWidth + 1) * 4);
    std::fill(row.end() - 4, row.end(), 0.0f);
    for (std::size_t y = 0; y < source.size(); ++y) {
        const std::uint8_t* in = source[y];
        std::uint8_t* out = target[y];
        int x = 0;
        // Each source pixel serves several target pixels, so the row is
        // turned into floats once; four target pixels at a time let their
        // sums overlap in the pipeline.
        RowToFloats<In>(in, sourceWidth, row.data(), level);
        auto pixelsAt = [&](int i) { return row.data() + 4 * taps.first[std::size_t(i)]; };
        auto bytesAt = [&](int i) { return in + std::size_t(taps.first[std::size_t(i)]) * In; };
        auto weightsAt = [&](int i) { return &taps.singleWeights[4 * std::size_t(i) * stride]; };
        auto store = [&](int i, __m128 sum) {
            StorePixel<In, Out>(sum, taps.margin, out + i * Out, bytesAt(i),
                                &taps.weights[std::size_t(i) * stride], count);
        };
#if GLINTRA_HAVE_AVX2
        if (level >= SimdLevel::Avx2) {
            x = HorizontalRowAvx2<In, Out, Count>(row.data(), in, out, targetWidth, taps);
        }
#endif
        for (; x + 4 <= targetWidth; x += 4) {
            const float* pixels[4] = {pixelsAt(x), pixelsAt(x + 1), pixelsAt(x + 2),
                                      pixelsAt(x + 3)};
            __m128 sums[4];
            SumFourTaps<Count>(pixels, weightsAt(x), stride, count, sums);
            StoreFourPixels<In, Out>(sums, x, taps, in, out);
        }
        for (; x < targetWidth; ++x) store(x, SumTaps(pixelsAt(x), weightsAt(x), count));
    }
}

// The tap counts of the usual reductions (down to about a third) and
// enlargements run with the count fixed at compile time.
template <int In, int Out>
void RunHorizontalFor(const HorizontalRows& rows) {
    switch (rows.taps.count) {
        case 4:
            return HorizontalPass<In, Out, 4>(rows);
        case 5:
            return HorizontalPass<In, Out, 5>(rows);
        case 6:
            return HorizontalPass<In, Out, 6>(rows);
        case 7:
            return HorizontalPass<In, Out, 7>(rows);
        case 8:
            return HorizontalPass<In, Out, 8>(rows);
        case 9:
            return HorizontalPass<In, Out, 9>(rows);
        default:
            return HorizontalPass<In, Out, 0>(rows);
    }
}

}  // namespace

void HorizontalPassVector(const std::vector<const std::uint8_t*>& source,
                          const std::vector<std::uint8_t*>& target, int sourceWidth,
                          int targetWidth, int inBytes, int outBytes, const AxisTaps& taps,
                          PassBuffers& buffers, SimdLevel level) {
    const HorizontalRows rows{source, target, sourceWidth, targetWidth, taps, buffers.row, level};
    if (inBytes == 4 && outBytes == 4) {
        RunHorizontalFor<4, 4>(rows);
    } else if (inBytes == 4) {
        RunHorizontalFor<4, 3>(rows);
    } else {
        RunHorizontalFor<3, 3>(rows);
    }
}

void VerticalPassVector(const std::vector<const std::uint8_t*>& source,
                        const std::vector<std::uint8_t*>& target, int rowBytes,
                        const AxisTaps& taps, PassBuffers& buffers, SimdLevel level) {
    const int count = taps.count;
    std::vector<std::uint8_t>& column = buffers.column;  // written before every read
    column.resize(std::size_t(count));
    // Every source row serves several target rows in a row, so the rows in
    // use are kept as floats in a ring of `count` slots; row r sits in slot
    // r mod count, where it stays until the window has passed it.
    const int paddedBytes = (rowBytes + 31) & ~31;  // whole blocks for the AVX2 row
    const int slots = count <= kMaxRingTaps ? count : 0;
    // A slot's floats are written when a row moves in, before they are read.
    std::vector<float>& ring = buffers.ring;
    ring.resize(std::size_t(slots) * std::size_t(paddedBytes));
    std::vector<int>& ringRow = buffers.ringRow;
    ringRow.assign(std::size_t(slots), -1);
    for (std::size_t y = 0; y < target.size(); ++y) {
        const double* w = &taps.weights[y * std::size_t(count)];
        const std::uint8_t* const* rows = &source[std::size_t(taps.first[y])];
        std::uint8_t* out = target[y];
        // The byte at b of every tap row, in tap order.
        auto exact = [&](int b) { return ExactColumnByte(rows, w, count, b, column.data()); };
        int b = 0;
        const float* wf = &taps.singleWeights[4 * y * std::size_t(count)];
        // The tap rows as floats, from the ring (each converted once).
        const float* floatRows[kMaxRingTaps];
        const bool useRing = count <= kMaxRingTaps;
        if (useRing) {
            for (int t = 0; t < count; ++t) {
                const int r = taps.first[y] + t;
                const std::size_t slot = std::size_t(r % count);
                float* held = &ring[slot * std::size_t(paddedBytes)];
                if (ringRow[slot] != r) {
                    BytesToFloatRow(rows[t], rowBytes, held, level);
                    ringRow[slot] = r;
                }
                floatRows[t] = held;
            }
        }
#if GLINTRA_HAVE_AVX2
        if (useRing && level >= SimdLevel::Avx2) {
            VerticalRowAvx2(floatRows, wf, rows, w, count, rowBytes, taps.margin, out,
                            column.data());
            b = rowBytes;
        }
#endif
        const __m128i zero = _mm_setzero_si128();
        for (; b + 16 <= rowBytes; b += 16) {
            __m128 s0 = _mm_setzero_ps(), s1 = s0, s2 = s0, s3 = s0;
            if (useRing) {
                for (int t = 0; t < count; ++t) {
                    const float* v = floatRows[t] + b;
                    const __m128 wt = _mm_loadu_ps(wf + 4 * t);
                    s0 = _mm_add_ps(s0, _mm_mul_ps(wt, _mm_loadu_ps(v)));
                    s1 = _mm_add_ps(s1, _mm_mul_ps(wt, _mm_loadu_ps(v + 4)));
                    s2 = _mm_add_ps(s2, _mm_mul_ps(wt, _mm_loadu_ps(v + 8)));
                    s3 = _mm_add_ps(s3, _mm_mul_ps(wt, _mm_loadu_ps(v + 12)));
                }
            } else {
                for (int t = 0; t < count; ++t) {
                    const __m128i v =
                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[t] + b));
                    const __m128i low = _mm_unpacklo_epi8(v, zero);
                    const __m128i high = _mm_unpackhi_epi8(v, zero);
                    const __m128 wt = _mm_loadu_ps(wf + 4 * t);
                    auto term = [&](__m128i words) {
                        return _mm_mul_ps(wt, _mm_cvtepi32_ps(words));
                    };
                    s0 = _mm_add_ps(s0, term(_mm_unpacklo_epi16(low, zero)));
                    s1 = _mm_add_ps(s1, term(_mm_unpackhi_epi16(low, zero)));
                    s2 = _mm_add_ps(s2, term(_mm_unpacklo_epi16(high, zero)));
                    s3 = _mm_add_ps(s3, term(_mm_unpackhi_epi16(high, zero)));
                }
            }
            int u0, u1, u2, u3;
            const __m128i r0 = RoundFour(s0, taps.margin, u0);
            const __m128i r1 = RoundFour(s1, taps.margin, u1);
            const __m128i r2 = RoundFour(s2, taps.margin, u2);
            const __m128i r3 = RoundFour(s3, taps.margin, u3);
            const __m128i bytes =
                _mm_packus_epi16(_mm_packs_epi32(r0, r1), _mm_packs_epi32(r2, r3));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + b), bytes);
            const int unsure = u0 | (u1 << 4) | (u2 << 8) | (u3 << 12);
            if (unsure) {
                for (int i = 0; i < 16; ++i) {
                    if (unsure & (1 << i)) out[b + i] = exact(b + i);
                }
            }
        }
        for (; b < rowBytes; ++b) out[b] = exact(b);
    }
}

}  // namespace glintra::simd_resize

#endif  // GLINTRA_HAVE_SSE2
