// always_on_simd.cpp - the always-on check's frame step four and eight pixels
// at a time (see always_on_simd.h).
#include "display/always_on_simd.h"

#include <algorithm>
#include <cstring>

#if GLINTRA_HAVE_SSE2
#include <immintrin.h>
#endif

namespace glintra::simd_aod {
namespace {

// 1 in byte i for each bit i of `bits` (the low 8), else 0.
std::uint64_t BitsToBytes(unsigned bits) {
    const std::uint64_t picked = (bits * 0x0101010101010101ull) & 0x8040201008040201ull;
    // A byte holding one bit gets its top bit from adding 0x7F, one holding
    // none does not, and no byte carries into the next.
    return ((picked + 0x7F7F7F7F7F7F7F7Full) >> 7) & 0x0101010101010101ull;
}

// Marks the pixels from `x` whose bit is set in `bits` as over the limit.
void MarkOver(std::uint8_t* over, unsigned bits, int count) {
    std::uint64_t marks = BitsToBytes(bits);
    std::uint64_t before = 0;
    std::memcpy(&before, over, std::size_t(count));
    marks |= before;
    std::memcpy(over, &marks, std::size_t(count));
}

}  // namespace

RowFigures ExtendRuns(const RowRuns& r, int from, int end, RowFigures figures) {
    for (int x = from; x < end; ++x) {
        const std::uint32_t keep = r.lit[x];
        const std::uint32_t before = r.run[x];
        const std::uint32_t extended = (before + r.durationMs) & keep;
        r.run[x] = extended;
        // The totals and marks are written only when they change: the
        // vector paths end rows here, and a line of them read for nothing
        // costs a trip to memory.
        if (const std::uint32_t ending = before & ~keep; ending != 0) r.ended[x] += ending;
        if (extended > r.limit) r.over[x] = 1;
        figures.lit += keep & 1u;
        figures.longest = std::max(figures.longest, extended);
    }
    return figures;
}

#if GLINTRA_HAVE_SSE2
// Unsigned comparisons are signed ones with the top bit flipped.
RowFigures ExtendRunsSse2(const RowRuns& r, int width) {
    // The row's pointers in locals: the stores cannot then make the
    // compiler read them again.
    const std::uint32_t* const litRow = r.lit;
    std::uint32_t* const runRow = r.run;
    std::uint32_t* const endedRow = r.ended;
    std::uint8_t* const overRow = r.over;
    const __m128i duration = _mm_set1_epi32(int(r.durationMs));
    const __m128i bias = _mm_set1_epi32(int(0x80000000u));
    const __m128i limit = _mm_xor_si128(_mm_set1_epi32(int(r.limit)), bias);
    __m128i lit = _mm_setzero_si128();
    __m128i longest = bias;  // 0, biased
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        const __m128i keep = _mm_loadu_si128(reinterpret_cast<const __m128i*>(litRow + x));
        __m128i* const run = reinterpret_cast<__m128i*>(runRow + x);
        const __m128i before = _mm_loadu_si128(run);
        // Four dark pixels that were dark before change nothing (most of an
        // always-on face).
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_or_si128(keep, before), _mm_setzero_si128())) ==
            0xFFFF) {
            continue;
        }
        const __m128i extended = _mm_and_si128(_mm_add_epi32(before, duration), keep);
        _mm_storeu_si128(run, extended);
        // A run that ends goes into the time of the runs before.
        const __m128i ending = _mm_andnot_si128(keep, before);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(ending, _mm_setzero_si128())) != 0xFFFF) {
            __m128i* const ended = reinterpret_cast<__m128i*>(endedRow + x);
            _mm_storeu_si128(ended, _mm_add_epi32(_mm_loadu_si128(ended), ending));
        }
        const __m128i biased = _mm_xor_si128(extended, bias);
        // A run that goes past the limit now is marked; one that was past it
        // before was marked then.
        const __m128i crossed = _mm_andnot_si128(
            _mm_cmpgt_epi32(_mm_xor_si128(before, bias), limit), _mm_cmpgt_epi32(biased, limit));
        const int over = _mm_movemask_ps(_mm_castsi128_ps(crossed));
        if (over != 0) MarkOver(overRow + x, unsigned(over), 4);
        lit = _mm_sub_epi32(lit, keep);
        const __m128i greater = _mm_cmpgt_epi32(biased, longest);
        longest = _mm_or_si128(_mm_and_si128(greater, biased), _mm_andnot_si128(greater, longest));
    }
    alignas(16) std::uint32_t lits[4], longs[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lits), lit);
    _mm_store_si128(reinterpret_cast<__m128i*>(longs), _mm_xor_si128(longest, bias));
    RowFigures figures;
    for (int i = 0; i < 4; ++i) {
        figures.lit += lits[i];
        figures.longest = std::max(figures.longest, longs[i]);
    }
    return ExtendRuns(r, x, width, figures);
}
#endif

#if GLINTRA_HAVE_AVX2
GLINTRA_TARGET_AVX2 RowLight LightRowAvx2(const LuminanceTables& t, const std::uint8_t* row,
                                          int bytesPerPixel, int width, std::uint32_t* lit) {
    // Eight 24-bit pixels are read as 28 bytes (two loads of 16, 12 apart),
    // so a block needs ten pixels' room.
    const bool deep = bytesPerPixel == 4;
    const int room = deep ? 8 : 10;
    const __m256i spread =
        _mm256_setr_epi8(0, 1, 2, -128, 3, 4, 5, -128, 6, 7, 8, -128, 9, 10, 11, -128, 0, 1, 2,
                         -128, 3, 4, 5, -128, 6, 7, 8, -128, 9, 10, 11, -128);
    const __m256i colour = _mm256_set1_epi32(0x00FFFFFF);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i ones = _mm256_set1_epi32(-1);
    __m256i any = zero;
    std::uint64_t sums[2] = {0, 0};
    int x = 0;
    for (; x + room <= width; x += 8) {
        const std::uint8_t* p = row + std::size_t(x) * std::size_t(bytesPerPixel);
        __m256i px;
        if (deep) {
            px = _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), colour);
        } else {
            const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 12));
            px = _mm256_shuffle_epi8(_mm256_set_m128i(high, low), spread);
        }
        const __m256i dark = _mm256_cmpeq_epi32(px, zero);
        const __m256i on = _mm256_xor_si256(dark, ones);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(lit + x), on);
        any = _mm256_or_si256(any, on);
        // Black adds no light: eight black pixels need no look-up.
        if (_mm256_movemask_ps(_mm256_castsi256_ps(dark)) == 0xFF) continue;
        // Six pixels' channels are read from memory and the last two from
        // the register, which spreads the work over the load and the
        // arithmetic units (a few per cent faster than all from memory).
        GLINTRA_UNROLL(6)
        for (int i = 0; i < 6; ++i, p += bytesPerPixel)
            sums[i & 1] += std::uint64_t(t.blue[p[0]]) + t.green[p[1]] + t.red[p[2]];
        const std::uint64_t two = std::uint64_t(_mm256_extract_epi64(px, 3));
        sums[0] += std::uint64_t(t.blue[two & 0xFF]) + t.green[(two >> 8) & 0xFF] +
                   t.red[(two >> 16) & 0xFF];
        sums[1] += std::uint64_t(t.blue[(two >> 32) & 0xFF]) + t.green[(two >> 40) & 0xFF] +
                   t.red[(two >> 48) & 0xFF];
    }
    RowLight light;
    light.done = x;
    light.luminance = sums[0] + sums[1];
    light.any = _mm256_testz_si256(any, any) ? 0u : 1u;
    return light;
}

GLINTRA_TARGET_AVX2 RowFigures ExtendRunsAvx2(const RowRuns& r, int width) {
    const std::uint32_t* const litRow = r.lit;
    std::uint32_t* const runRow = r.run;
    std::uint32_t* const endedRow = r.ended;
    std::uint8_t* const overRow = r.over;
    const __m256i duration = _mm256_set1_epi32(int(r.durationMs));
    const __m256i limit = _mm256_set1_epi32(int(r.limit));
    __m256i lit = _mm256_setzero_si256();
    __m256i longest = _mm256_setzero_si256();
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        const __m256i keep = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(litRow + x));
        __m256i* const run = reinterpret_cast<__m256i*>(runRow + x);
        const __m256i before = _mm256_loadu_si256(run);
        // Eight dark pixels that were dark before change nothing.
        const __m256i touched = _mm256_or_si256(keep, before);
        if (_mm256_testz_si256(touched, touched)) continue;
        const __m256i extended = _mm256_and_si256(_mm256_add_epi32(before, duration), keep);
        _mm256_storeu_si256(run, extended);
        // A run that ends goes into the time of the runs before.
        const __m256i ending = _mm256_andnot_si256(keep, before);
        if (!_mm256_testz_si256(ending, ending)) {
            __m256i* const ended = reinterpret_cast<__m256i*>(endedRow + x);
            _mm256_storeu_si256(ended, _mm256_add_epi32(_mm256_loadu_si256(ended), ending));
        }
        // A run that goes past the limit now is marked; one that was past it
        // before was marked then. a <= limit, unsigned: the larger of the
        // two is the limit.
        const __m256i nowWithin = _mm256_cmpeq_epi32(_mm256_max_epu32(extended, limit), limit);
        const __m256i wasWithin = _mm256_cmpeq_epi32(_mm256_max_epu32(before, limit), limit);
        const __m256i crossed = _mm256_andnot_si256(nowWithin, wasWithin);
        const int over = _mm256_movemask_ps(_mm256_castsi256_ps(crossed));
        if (over != 0) MarkOver(overRow + x, unsigned(over), 8);
        lit = _mm256_sub_epi32(lit, keep);
        longest = _mm256_max_epu32(longest, extended);
    }
    alignas(32) std::uint32_t lits[8], longs[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lits), lit);
    _mm256_store_si256(reinterpret_cast<__m256i*>(longs), longest);
    RowFigures figures;
    for (int i = 0; i < 8; ++i) {
        figures.lit += lits[i];
        figures.longest = std::max(figures.longest, longs[i]);
    }
    return ExtendRuns(r, x, width, figures);
}
#endif

}  // namespace glintra::simd_aod
