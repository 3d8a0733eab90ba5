// resize.cpp - the smooth resize (see resize.h).
//
// The Mitchell-Netravali resampling runs as two one-axis passes through an
// intermediate picture of 8-bit bytes. For each axis the taps of every
// target pixel (first source pixel, count and normalised weights) are worked
// out once, then every byte of every pixel is the rounded, clamped weighted
// sum of the same byte over its taps. Rows are addressed in picture order
// (top row first), because the tap rule is not symmetric.
//
// Sums are taken in double precision, tap by tap in order; on x86-64 the
// SSE2 loops do the same operations in the same order for several bytes at
// once, so both forms give the same bytes.
#include "display/resize.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#if !defined(GLINTRA_NO_SIMD) && (defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64))
#define GLINTRA_RESIZE_SSE2 1
#include <emmintrin.h>
#endif

namespace glintra {

namespace {

HalftoneStretch g_halftoneStretch = nullptr;

// Sides at or below this many pixels always take the cubic filter.
constexpr int kHalftoneMinSide = 80;

// The Mitchell-Netravali cubic with B = C = 1/3.
double MitchellKernel(double x) {
    x = std::fabs(x);
    if (x < 1.0) return (7.0 / 6.0) * x * x * x - 2.0 * x * x + 8.0 / 9.0;
    if (x < 2.0) return (-7.0 / 18.0) * x * x * x + 2.0 * x * x - (10.0 / 3.0) * x + 16.0 / 9.0;
    return 0.0;
}

// The taps of one axis: target pixel i reads `count` source pixels from
// first[i] on, with weights[i * count ...].
struct AxisTaps {
    std::vector<int> first;
    std::vector<double> weights;
    int count = 0;  // taps per target pixel; unused ones weigh 0 and repeat a valid pixel
};

AxisTaps ComputeTaps(int n, int m) {
    const double f = double(m) / double(n);
    const double support = f < 1.0 ? 2.0 / f : 2.0;
    const double stretch = f < 1.0 ? f : 1.0;
    const int widest = 2 * int(std::ceil(support)) + 1;

    // The tap rule, target pixel by target pixel: range, weights, normalisation.
    struct Span {
        int lo, hi;
        std::size_t offset;  // into all
    };
    std::vector<Span> spans(std::size_t(m), Span{0, 0, 0});
    std::vector<double> all;
    for (int i = 0; i < m; ++i) {
        const double p = (i + 0.5) / f - 0.5;
        int lo = std::max(0, int(std::floor(p - support)));
        int hi = std::min(n - 1, int(std::ceil(p + support)));
        if (hi - lo + 1 > widest) ++lo;
        const std::size_t offset = all.size();
        double sum = 0.0;
        for (int j = lo; j <= hi; ++j) {
            all.push_back(MitchellKernel(std::fabs(j - p) * stretch));
            sum += all.back();
        }
        if (sum > 0.0) {
            for (std::size_t k = offset; k < all.size(); ++k) all[k] /= sum;
        }
        // Taps of weight 0 at either end (those at the support's edge) add
        // exactly nothing to a sum, so they are not visited.
        const int firstTap = lo;
        auto weightOf = [&](int j) { return all[offset + std::size_t(j - firstTap)]; };
        while (lo < hi && weightOf(lo) == 0.0) ++lo;
        while (hi > lo && weightOf(hi) == 0.0) --hi;
        spans[std::size_t(i)] = Span{lo, hi, offset + std::size_t(lo - firstTap)};
    }

    // Every target pixel gets the same tap count so the passes run fixed
    // loops; a short span starts earlier (staying inside the source) and its
    // extra taps weigh 0.
    AxisTaps taps;
    for (const Span& s : spans) taps.count = std::max(taps.count, s.hi - s.lo + 1);
    taps.first.resize(std::size_t(m));
    taps.weights.assign(std::size_t(m) * std::size_t(taps.count), 0.0);
    for (int i = 0; i < m; ++i) {
        const Span& s = spans[std::size_t(i)];
        const int start = std::min(s.lo, n - taps.count);
        taps.first[std::size_t(i)] = start;
        double* row = &taps.weights[std::size_t(i) * std::size_t(taps.count)];
        for (int j = s.lo; j <= s.hi; ++j) row[j - start] = all[s.offset + std::size_t(j - s.lo)];
    }
    return taps;
}

std::uint8_t RoundToByte(double v) {
    const double r = std::floor(v + 0.5);
    return std::uint8_t(std::clamp(r, 0.0, 255.0));
}

#if GLINTRA_RESIZE_SSE2
// Four bytes as four doubles (two registers).
inline void BytesToDoubles(std::uint32_t word, __m128d& low, __m128d& high) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i v =
        _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(word)), zero), zero);
    low = _mm_cvtepi32_pd(v);
    high = _mm_cvtepi32_pd(_mm_shuffle_epi32(v, 0xEE));
}

// floor(v + 0.5) clamped to 0..255 for two sums, as two 32-bit integers in
// the low half. Clamping first keeps the value non-negative, where
// truncation is the floor.
inline __m128i RoundPair(__m128d v) {
    const __m128d y = _mm_add_pd(v, _mm_set1_pd(0.5));
    return _mm_cvttpd_epi32(_mm_min_pd(_mm_max_pd(y, _mm_setzero_pd()), _mm_set1_pd(255.0)));
}

// Four rounded sums packed into four bytes.
inline std::uint32_t PackFour(__m128d low, __m128d high) {
    const __m128i ints = _mm_unpacklo_epi64(RoundPair(low), RoundPair(high));
    const __m128i words = _mm_packs_epi32(ints, ints);
    return std::uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
}
#endif

// Resamples each row along x. Sums run over the taps in order, from 0.
template <int Bytes>
void HorizontalPass(const std::vector<const std::uint8_t*>& source,
                    const std::vector<std::uint8_t*>& target, int sourceWidth, int targetWidth,
                    const AxisTaps& taps) {
    const int count = taps.count;
    for (std::size_t y = 0; y < source.size(); ++y) {
        const std::uint8_t* in = source[y];
        std::uint8_t* out = target[y];
        for (int x = 0; x < targetWidth; ++x) {
            const int first = taps.first[std::size_t(x)];
            const std::uint8_t* px = in + std::size_t(first) * Bytes;
            const double* w = &taps.weights[std::size_t(x) * std::size_t(count)];
#if GLINTRA_RESIZE_SSE2
            // A three-byte pixel is read as four bytes, the fourth ignored,
            // except for the row's last pixel, whose fourth byte may lie
            // beyond the picture.
            const int wordTaps = Bytes == 4 || first + count < sourceWidth ? count : count - 1;
            __m128d low = _mm_setzero_pd(), high = _mm_setzero_pd();
            for (int t = 0; t < count; ++t) {
                std::uint32_t word = 0;
                if (t < wordTaps) {
                    std::memcpy(&word, px + t * Bytes, 4);
                } else {
                    std::memcpy(&word, px + t * Bytes, Bytes);
                }
                __m128d vl, vh;
                BytesToDoubles(word, vl, vh);
                const __m128d wt = _mm_set1_pd(w[t]);
                low = _mm_add_pd(low, _mm_mul_pd(wt, vl));
                high = _mm_add_pd(high, _mm_mul_pd(wt, vh));
            }
            const std::uint32_t packed = PackFour(low, high);
            std::memcpy(out + x * Bytes, &packed, Bytes);
#else
            (void)sourceWidth;
            double acc[Bytes] = {};
            for (int t = 0; t < count; ++t) {
                for (int c = 0; c < Bytes; ++c) acc[c] += w[t] * px[t * Bytes + c];
            }
            for (int c = 0; c < Bytes; ++c) out[x * Bytes + c] = RoundToByte(acc[c]);
#endif
        }
    }
}

// Resamples along y: every byte of a target row is the weighted sum of the
// same byte in the tap rows, in tap order.
void VerticalPass(const std::vector<const std::uint8_t*>& source,
                  const std::vector<std::uint8_t*>& target, int rowBytes, const AxisTaps& taps) {
    const int count = taps.count;
    for (std::size_t y = 0; y < target.size(); ++y) {
        const double* w = &taps.weights[y * std::size_t(count)];
        const std::uint8_t* const* rows = &source[std::size_t(taps.first[y])];
        std::uint8_t* out = target[y];
        int b = 0;
#if GLINTRA_RESIZE_SSE2
        for (; b + 4 <= rowBytes; b += 4) {
            __m128d low = _mm_setzero_pd(), high = _mm_setzero_pd();
            for (int t = 0; t < count; ++t) {
                std::uint32_t word;
                std::memcpy(&word, rows[t] + b, 4);
                __m128d vl, vh;
                BytesToDoubles(word, vl, vh);
                const __m128d wt = _mm_set1_pd(w[t]);
                low = _mm_add_pd(low, _mm_mul_pd(wt, vl));
                high = _mm_add_pd(high, _mm_mul_pd(wt, vh));
            }
            const std::uint32_t packed = PackFour(low, high);
            std::memcpy(out + b, &packed, 4);
        }
#endif
        for (; b < rowBytes; ++b) {
            double acc = 0.0;
            for (int t = 0; t < count; ++t) acc += w[t] * rows[t][b];
            out[b] = RoundToByte(acc);
        }
    }
}

void RunHorizontal(const std::vector<const std::uint8_t*>& source,
                   const std::vector<std::uint8_t*>& target, int sourceWidth, int targetWidth,
                   int bytes, const AxisTaps& taps) {
    if (bytes == 4) {
        HorizontalPass<4>(source, target, sourceWidth, targetWidth, taps);
    } else {
        HorizontalPass<3>(source, target, sourceWidth, targetWidth, taps);
    }
}

std::vector<const std::uint8_t*> PictureRows(const Image& image) {
    std::vector<const std::uint8_t*> rows(std::size_t(image.Height()));
    for (int y = 0; y < image.Height(); ++y) rows[std::size_t(y)] = image.Row(y);
    return rows;
}

std::vector<std::uint8_t*> PictureRows(Image& image) {
    std::vector<std::uint8_t*> rows(std::size_t(image.Height()));
    for (int y = 0; y < image.Height(); ++y) rows[std::size_t(y)] = image.Row(y);
    return rows;
}

// Rows of a tightly packed buffer, top row first.
template <typename Byte>
std::vector<Byte*> BufferRows(Byte* data, int height, std::size_t rowBytes) {
    std::vector<Byte*> rows(std::size_t(height), nullptr);
    for (int y = 0; y < height; ++y) rows[std::size_t(y)] = data + std::size_t(y) * rowBytes;
    return rows;
}

}  // namespace

void SetHalftoneStretch(HalftoneStretch stretch) {
    g_halftoneStretch = stretch;
}

bool UsesHalftoneStretch(const Image& source) {
    return g_halftoneStretch != nullptr && source.BitsPerPixel() == 24 &&
           source.Width() > kHalftoneMinSide && source.Height() > kHalftoneMinSide;
}

void MitchellResize(const Image& source, int width, int height, Image& out) {
    const int bytes = source.BytesPerPixel();
    const int bits = source.BitsPerPixel();
    if (source.Empty() || width < 1 || height < 1) {
        out.Reset(width, height, bits);
        return;
    }
    const int w = source.Width();
    const int h = source.Height();
    const AxisTaps across = ComputeTaps(w, width);
    const AxisTaps down = ComputeTaps(h, height);
    Image result(width, height, bits);
    const auto sourceRows = PictureRows(source);
    const auto resultRows = PictureRows(result);
    if (std::int64_t(w) * height < std::int64_t(h) * width) {
        // Vertical first: w columns, h rows to `height` rows.
        const std::size_t rowBytes = std::size_t(w) * std::size_t(bytes);
        std::vector<std::uint8_t> middle(rowBytes * std::size_t(height));
        const auto middleOut = BufferRows(middle.data(), height, rowBytes);
        VerticalPass(sourceRows, middleOut, int(rowBytes), down);
        const auto middleIn = BufferRows<const std::uint8_t>(middle.data(), height, rowBytes);
        RunHorizontal(middleIn, resultRows, w, width, bytes, across);
    } else {
        // Horizontal first: h rows, w columns to `width` columns.
        const std::size_t rowBytes = std::size_t(width) * std::size_t(bytes);
        std::vector<std::uint8_t> middle(rowBytes * std::size_t(h));
        const auto middleOut = BufferRows(middle.data(), h, rowBytes);
        RunHorizontal(sourceRows, middleOut, w, width, bytes, across);
        const auto middleIn = BufferRows<const std::uint8_t>(middle.data(), h, rowBytes);
        VerticalPass(middleIn, resultRows, int(rowBytes), down);
    }
    out = std::move(result);
}

bool SmoothResize(const Image& source, int width, int height, Image& out) {
    if (source.Empty() || width < 1 || height < 1) return false;
    if (UsesHalftoneStretch(source)) {
        Image stretched(width, height, source.BitsPerPixel());
        if (!g_halftoneStretch(source, stretched, width, height)) return false;
        if (stretched.Width() != width || stretched.Height() != height) return false;
        out = std::move(stretched);
        return true;
    }
    MitchellResize(source, width, height, out);
    return true;
}

}  // namespace glintra
