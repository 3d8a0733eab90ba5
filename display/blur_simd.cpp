// blur_simd.cpp - the SSE2 and AVX2 paths of the visibility blur (see
// blur_simd.h). Every path gives the bytes of the plain loops in blur.cpp.
#include "display/blur_simd.h"

#if GLINTRA_HAVE_SSE2
#include <immintrin.h>

#include <algorithm>
#include <cstring>

namespace glintra::simd_blur {

std::size_t CopyInvertedSse2(const std::uint8_t* pixels, std::uint8_t* out, std::size_t from,
                             std::size_t bytes) {
    const __m128i ones = _mm_set1_epi32(-1);
    std::size_t i = from;
    for (; i + 16 <= bytes; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_xor_si128(v, ones));
    }
    return i;
}

int UpdateColumnSumsSse2(std::uint16_t* sums, const std::uint8_t* in, const std::uint8_t* out,
                         int from, int lanes) {
    const __m128i zero = _mm_setzero_si128();
    int i = from;
    for (; i + 16 <= lanes; i += 16) {
        __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + i));
        __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + i + 8));
        if (in) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
            low = _mm_add_epi16(low, _mm_unpacklo_epi8(v, zero));
            high = _mm_add_epi16(high, _mm_unpackhi_epi8(v, zero));
        }
        if (out) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + i));
            low = _mm_sub_epi16(low, _mm_unpacklo_epi8(v, zero));
            high = _mm_sub_epi16(high, _mm_unpackhi_epi8(v, zero));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(sums + i), low);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(sums + i + 8), high);
    }
    return i;
}

int BlurRowSse2(const std::uint16_t* entering, const std::uint16_t* leaving, std::uint8_t* row,
                int width, float inverse, std::uint32_t run[kLanes]) {
    const __m128i zero = _mm_setzero_si128();
    const __m128 inv = _mm_set1_ps(inverse);
    const __m128 half4 = _mm_set1_ps(0.5f);
    const __m128i white = _mm_set1_epi32(255);
    __m128i sum = _mm_setr_epi32(int(run[0]), int(run[1]), int(run[2]), int(run[3]));
    auto quotient = [&](__m128i s) {
        const __m128 f = _mm_mul_ps(_mm_add_ps(_mm_cvtepi32_ps(s), half4), inv);
        return _mm_sub_epi32(white, _mm_cvttps_epi32(f));
    };
    auto step = [&](int at) {
        const __m128i plus = _mm_unpacklo_epi16(
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(entering + at * kLanes)), zero);
        const __m128i minus = _mm_unpacklo_epi16(
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(leaving + at * kLanes)), zero);
        sum = _mm_sub_epi32(_mm_add_epi32(sum, plus), minus);
    };
    int l = 0;
    for (; l + 4 <= width; l += 4) {
        const __m128i s0 = sum;
        step(l);
        const __m128i s1 = sum;
        step(l + 1);
        const __m128i s2 = sum;
        step(l + 2);
        const __m128i s3 = sum;
        step(l + 3);
        const __m128i low = _mm_packs_epi32(quotient(s0), quotient(s1));
        const __m128i high = _mm_packs_epi32(quotient(s2), quotient(s3));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + l * kLanes), _mm_packus_epi16(low, high));
    }
    alignas(16) std::uint32_t lanes[kLanes];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), sum);
    std::copy(lanes, lanes + kLanes, run);
    return l;
}

#if GLINTRA_HAVE_AVX2
// CopyInverted for the leading bytes, 64 at a time; returns how many.
GLINTRA_TARGET_AVX2 std::size_t CopyInvertedAvx2(const std::uint8_t* pixels, std::uint8_t* out,
                                                 std::size_t bytes) {
    const __m256i ones = _mm256_set1_epi32(-1);
    std::size_t i = 0;
    for (; i + 64 <= bytes; i += 64) {
        const auto* in = reinterpret_cast<const __m256i*>(pixels + i);
        auto* to = reinterpret_cast<__m256i*>(out + i);
        _mm256_storeu_si256(to, _mm256_xor_si256(_mm256_loadu_si256(in), ones));
        _mm256_storeu_si256(to + 1, _mm256_xor_si256(_mm256_loadu_si256(in + 1), ones));
    }
    return i;
}
#endif

#if GLINTRA_HAVE_AVX2
// Sixteen bytes as sixteen 16-bit lanes.
GLINTRA_TARGET_AVX2 inline __m256i WidenBytes(const std::uint8_t* p) {
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

// UpdateColumnSums for the leading lanes, 32 at a time; returns how many.
GLINTRA_TARGET_AVX2 int UpdateColumnSumsAvx2(std::uint16_t* sums, const std::uint8_t* in,
                                             const std::uint8_t* out, int lanes) {
    int i = 0;
    for (; i + 32 <= lanes; i += 32) {
        auto* at = reinterpret_cast<__m256i*>(sums + i);
        __m256i low = _mm256_loadu_si256(at);
        __m256i high = _mm256_loadu_si256(at + 1);
        if (in) {
            low = _mm256_add_epi16(low, WidenBytes(in + i));
            high = _mm256_add_epi16(high, WidenBytes(in + i + 16));
        }
        if (out) {
            low = _mm256_sub_epi16(low, WidenBytes(out + i));
            high = _mm256_sub_epi16(high, WidenBytes(out + i + 16));
        }
        _mm256_storeu_si256(at, low);
        _mm256_storeu_si256(at + 1, high);
    }
    return i;
}
#endif

#if GLINTRA_HAVE_AVX2
// floor((S + 0.5) / D) of eight lanes, as 32-bit integers (see BlurredByte).
GLINTRA_TARGET_AVX2 inline __m256i QuotientAvx2(__m256i s, __m256 inverse) {
    const __m256 shifted = _mm256_add_ps(_mm256_cvtepi32_ps(s), _mm256_set1_ps(0.5f));
    return _mm256_cvttps_epi32(_mm256_mul_ps(shifted, inverse));
}

// The quotients of pixels at and at + 1 from the running sums (see below).
GLINTRA_TARGET_AVX2 inline __m256i WindowPairAvx2(const std::uint32_t* running, int at, int q,
                                                  __m256 inverse) {
    const auto* enter = reinterpret_cast<const __m256i*>(running + (at + q) * kLanes);
    const auto* leave = reinterpret_cast<const __m256i*>(running + at * kLanes);
    return QuotientAvx2(_mm256_sub_epi32(_mm256_loadu_si256(enter), _mm256_loadu_si256(leave)),
                        inverse);
}

// The row's leading pixels, eight at a time, by differences of running
// sums: first R[j], the sum of the q - half + j columns from -half on
// (R[0] = 0), for j = 0 .. width + q - 1; then the window sum of pixel l is
// R[l + q] - R[l], and the sums of two neighbouring pixels are one 256-bit
// subtraction. Returns how many pixels it wrote; `run` is the running sum
// of the plain loop after them.
GLINTRA_TARGET_AVX2 int BlurRowAvx2(const std::uint16_t* sums, std::uint8_t* row, int width, int q,
                                    float inverse, std::uint32_t* running) {
    const int half = q / 2;
    {
        // R up to index width + q, all that the pixels read.
        const std::uint16_t* column = sums - half * kLanes;
        __m128i acc = _mm_setzero_si128();
        _mm_storeu_si128(reinterpret_cast<__m128i*>(running), acc);
        GLINTRA_UNROLL(4)
        for (int j = 0; j < width + q; ++j) {
            acc = _mm_add_epi32(acc, _mm_cvtepu16_epi32(_mm_loadl_epi64(
                                         reinterpret_cast<const __m128i*>(column + j * kLanes))));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(running + (j + 1) * kLanes), acc);
        }
    }
    const __m256 inv = _mm256_set1_ps(inverse);
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    const __m256i invert = _mm256_set1_epi32(-1);
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        const __m256i q0 = WindowPairAvx2(running, x, q, inv);      // pixels x, x + 1
        const __m256i q1 = WindowPairAvx2(running, x + 2, q, inv);  // x + 2, x + 3
        const __m256i q2 = WindowPairAvx2(running, x + 4, q, inv);
        const __m256i q3 = WindowPairAvx2(running, x + 6, q, inv);
        // Packing works per half: the low half holds pixels x, x + 2, x + 4,
        // x + 6, the high half the others; the permutation puts them in order.
        const __m256i bytes =
            _mm256_packus_epi16(_mm256_packs_epi32(q0, q1), _mm256_packs_epi32(q2, q3));
        const __m256i pixels = _mm256_xor_si256(_mm256_permutevar8x32_epi32(bytes, order), invert);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + x * kLanes), pixels);
    }
    // The last pixels one at a time, from the same running sums.
    const __m128 inv4 = _mm_set1_ps(inverse);
    for (; x < width; ++x) {
        const __m128i enter =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(running + (x + q) * kLanes));
        const __m128i leave =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(running + x * kLanes));
        const __m128 shifted =
            _mm_add_ps(_mm_cvtepi32_ps(_mm_sub_epi32(enter, leave)), _mm_set1_ps(0.5f));
        const __m128i quotient = _mm_cvttps_epi32(_mm_mul_ps(shifted, inv4));
        const __m128i words = _mm_packs_epi32(quotient, quotient);
        const int bytes = ~_mm_cvtsi128_si32(_mm_packus_epi16(words, words));
        std::memcpy(row + x * kLanes, &bytes, 4);
    }
    return width;
}
#endif

}  // namespace glintra::simd_blur

#endif  // GLINTRA_HAVE_SSE2
