// blur.cpp - the visibility blur (see blur.h).
//
// The picture is inverted into blurSource once; columnSums then holds, per
// column, the sums of the rows that the box covers for the current storage
// row, and slides down one row at a time (one row leaves, one enters). Along
// a row a running sum over columnSums slides the same way, so every pixel
// costs a fixed number of additions whatever the box size. All lanes follow
// the stored byte order blue, green, red, alpha.
//
// Columns outside the picture are zero columns of the padded columnSums:
// adding them adds nothing, which is exactly "only the columns that exist".
// On x86-64 the hot loops use SSE2 (part of every x86-64 processor) or,
// where the processor has it, AVX2 (see simd.h); the plain loops give the
// same bytes elsewhere, and when ActiveSimdLevel is plain.
#include "display/blur.h"

#include <algorithm>
#include <cstring>

#include "display/light_settings.h"
#include "display/simd.h"

#if GLINTRA_HAVE_SSE2
#define GLINTRA_BLUR_SSE2 1
#include <immintrin.h>
#endif

namespace glintra {

namespace {

constexpr int kLanes = 4;
constexpr int kMaxBlur = int(SettingLimits[kBlur]);
// Zero columns before and after the picture: the box reaches at most
// floor(26 / 2) = 13 columns left and, counting the column that enters next,
// 26 columns right of a pixel.
constexpr int kPadBefore = 13;
constexpr int kPadAfter = 27;
constexpr int kMaxBoxWidth = 26;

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

// Copies the stored pixel bytes into source, every byte inverted.
void CopyInverted(const std::uint8_t* pixels, std::uint32_t* source, std::size_t count) {
    auto* out = reinterpret_cast<std::uint8_t*>(source);
    const std::size_t bytes = count * kLanes;
    std::size_t i = 0;
#if GLINTRA_HAVE_AVX2
    if (ActiveSimdLevel() >= SimdLevel::Avx2) i = CopyInvertedAvx2(pixels, out, bytes);
#endif
#if GLINTRA_BLUR_SSE2
    const __m128i ones = _mm_set1_epi32(-1);
    const bool vectors = ActiveSimdLevel() >= SimdLevel::Sse2;
    for (; vectors && i + 16 <= bytes; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_xor_si128(v, ones));
    }
#endif
    for (; i < bytes; ++i) out[i] = std::uint8_t(~pixels[i]);
}

// Moves the column sums down one storage row: the bytes of `entering` are
// added and those of `leaving` subtracted (either may be null when that row
// lies outside the picture). 16-bit lanes wrap, but every true sum fits.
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

void UpdateColumnSums(std::uint16_t* sums, const std::uint32_t* entering,
                      const std::uint32_t* leaving, int width) {
    const auto* in = reinterpret_cast<const std::uint8_t*>(entering);
    const auto* out = reinterpret_cast<const std::uint8_t*>(leaving);
    const int lanes = width * kLanes;
    int i = 0;
    const SimdLevel level = ActiveSimdLevel();
#if GLINTRA_HAVE_AVX2
    if (level >= SimdLevel::Avx2) i = UpdateColumnSumsAvx2(sums, in, out, lanes);
#endif
#if GLINTRA_BLUR_SSE2
    const __m128i zero = _mm_setzero_si128();
    for (; level >= SimdLevel::Sse2 && i + 16 <= lanes; i += 16) {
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
#endif
    for (; i < lanes; ++i) {
        unsigned v = sums[i];
        if (in) v += in[i];
        if (out) v -= out[i];
        sums[i] = std::uint16_t(v);
    }
}

// 255 - floor(S / D) by a float product: S + 0.5 lies at least 0.5 away from
// every multiple of D, far beyond the rounding error of single precision for
// S < 2^18, so truncating (S + 0.5) / D gives floor(S / D) exactly.
inline std::uint8_t BlurredByte(std::uint32_t sum, float inverse) {
    return std::uint8_t(255 - int((float(sum) + 0.5f) * inverse));
}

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

// Slides the q-column window along one row of (padded) column sums and
// writes the blurred pixels of that row. `sums` points at column 0.
void BlurRow(const std::uint16_t* sums, std::uint8_t* row, int width, int q, int divisor,
             std::uint32_t* running) {
    const int half = q / 2;
    const float inverse = 1.0f / float(divisor);
    // The window of column 0: columns -half .. q - half - 1.
    std::uint32_t run[kLanes] = {0, 0, 0, 0};
    for (int m = -half; m < q - half; ++m) {
        for (int c = 0; c < kLanes; ++c) run[c] += sums[m * kLanes + c];
    }
    const std::uint16_t* leaving = sums - half * kLanes;
    const std::uint16_t* entering = sums + (q - half) * kLanes;
    int l = 0;
    const SimdLevel level = ActiveSimdLevel();
#if GLINTRA_HAVE_AVX2
    if (level >= SimdLevel::Avx2) l = BlurRowAvx2(sums, row, width, q, inverse, running);
#endif
#if GLINTRA_BLUR_SSE2
    if (level == SimdLevel::Sse2 || level == SimdLevel::Ssse3) {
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
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + l * kLanes),
                             _mm_packus_epi16(low, high));
        }
        alignas(16) std::uint32_t lanes[kLanes];
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes), sum);
        std::copy(lanes, lanes + kLanes, run);
    }
#endif
    for (; l < width; ++l) {
        for (int c = 0; c < kLanes; ++c) {
            row[l * kLanes + c] = BlurredByte(run[c], inverse);
            run[c] += entering[l * kLanes + c];
            run[c] -= leaving[l * kLanes + c];
        }
    }
}

}  // namespace

BlurBox BlurBoxFor(std::int64_t blur) {
    const int b = int(std::clamp<std::int64_t>(blur, 1, kMaxBlur));
    BlurBox box;
    box.q = (b + 9) / 10;
    box.v = std::max(((b + 9) % 10) / 2 + box.q - 2, 1);
    box.d = box.q * box.v;
    return box;
}

void BlurBuffers::Allocate(int w, int h) {
    width = std::max(w, 0);
    height = std::max(h, 0);
    blurSource.assign(std::size_t(width) * std::size_t(height), 0);
    columnSums.assign(std::size_t(kPadBefore + width + kPadAfter) * kLanes, 0);
    runningSums.assign(std::size_t(width + kMaxBoxWidth + 1) * kLanes, 0);
}

bool BlurBuffersFit(const BlurBuffers& buffers, int width, int height) {
    const std::size_t pixels = std::size_t(std::max(width, 0)) * std::size_t(std::max(height, 0));
    return width > 0 && height > 0 && width == buffers.width && height == buffers.height &&
           buffers.blurSource.size() == pixels &&
           buffers.columnSums.size() == std::size_t(kPadBefore + width + kPadAfter) * kLanes &&
           buffers.runningSums.size() == std::size_t(width + kMaxBoxWidth + 1) * kLanes;
}

namespace {

// The running sums over blurSource, which holds the inverted picture.
void BlurInvertedSource(Image& work, std::int64_t blur, BlurBuffers& buffers) {
    const int width = work.Width();
    const int height = work.Height();
    const BlurBox box = BlurBoxFor(blur);
    const int back = box.v / 2;  // storage rows below the pixel's row that the box covers
    const std::uint32_t* source = buffers.blurSource.data();
    auto sourceRow = [&](int i) { return source + std::size_t(i) * std::size_t(width); };

    std::fill(buffers.columnSums.begin(), buffers.columnSums.end(), std::uint16_t(0));
    std::uint16_t* sums = buffers.columnSums.data() + kPadBefore * kLanes;
    for (int row = 0; row < std::min(box.v - back, height); ++row) {
        UpdateColumnSums(sums, sourceRow(row), nullptr, width);
    }
    for (int i = 0; i < height; ++i) {
        BlurRow(sums, work.StorageRow(i), width, box.q, box.d, buffers.runningSums.data());
        const int leaving = i - back;
        const int entering = i + box.v - back;
        UpdateColumnSums(sums, entering < height ? sourceRow(entering) : nullptr,
                         leaving >= 0 ? sourceRow(leaving) : nullptr, width);
    }
}

bool CanBlur(const Image& work, std::int64_t blur, const BlurBuffers& buffers) {
    return blur > 0 && work.BitsPerPixel() == 32 &&
           BlurBuffersFit(buffers, work.Width(), work.Height());
}

}  // namespace

void VisibilityBlur(Image& work, std::int64_t blur, BlurBuffers& buffers) {
    if (!CanBlur(work, blur, buffers)) return;
    const std::size_t pixels = std::size_t(work.Width()) * std::size_t(work.Height());
    CopyInverted(work.Data(), buffers.blurSource.data(), pixels);
    BlurInvertedSource(work, blur, buffers);
}

void VisibilityBlurFromSource(Image& work, std::int64_t blur, BlurBuffers& buffers) {
    if (!CanBlur(work, blur, buffers)) return;
    BlurInvertedSource(work, blur, buffers);
}

}  // namespace glintra
