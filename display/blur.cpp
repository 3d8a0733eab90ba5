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
// where the processor has it, AVX2 (blur_simd.cpp); the plain loops give
// the same bytes elsewhere, and when ActiveSimdLevel is plain.
#include "display/blur.h"

#include <algorithm>
#include <cstring>

#include "display/blur_simd.h"
#include "display/light_settings.h"
#include "display/simd.h"

namespace glintra {

namespace {

using simd_blur::kLanes;
constexpr int kMaxBlur = int(SettingLimits[kBlur]);
// Zero columns before and after the picture: the box reaches at most
// floor(26 / 2) = 13 columns left and, counting the column that enters next,
// 26 columns right of a pixel.
constexpr int kPadBefore = 13;
constexpr int kPadAfter = 27;
constexpr int kMaxBoxWidth = 26;

// Copies the stored pixel bytes into source, every byte inverted.
void CopyInverted(const std::uint8_t* pixels, std::uint32_t* source, std::size_t count) {
    auto* out = reinterpret_cast<std::uint8_t*>(source);
    const std::size_t bytes = count * kLanes;
    std::size_t i = 0;
    const SimdLevel level = ActiveSimdLevel();
#if GLINTRA_HAVE_AVX2
    if (level >= SimdLevel::Avx2) i = simd_blur::CopyInvertedAvx2(pixels, out, bytes);
#endif
#if GLINTRA_HAVE_SSE2
    if (level >= SimdLevel::Sse2) i = simd_blur::CopyInvertedSse2(pixels, out, i, bytes);
#endif
    (void)level;
    for (; i < bytes; ++i) out[i] = std::uint8_t(~pixels[i]);
}

// Moves the column sums down one storage row: the bytes of `entering` are
// added and those of `leaving` subtracted (either may be null when that row
// lies outside the picture). 16-bit lanes wrap, but every true sum fits.
void UpdateColumnSums(std::uint16_t* sums, const std::uint32_t* entering,
                      const std::uint32_t* leaving, int width) {
    const auto* in = reinterpret_cast<const std::uint8_t*>(entering);
    const auto* out = reinterpret_cast<const std::uint8_t*>(leaving);
    const int lanes = width * kLanes;
    int i = 0;
    const SimdLevel level = ActiveSimdLevel();
#if GLINTRA_HAVE_AVX2
    if (level >= SimdLevel::Avx2) i = simd_blur::UpdateColumnSumsAvx2(sums, in, out, lanes);
#endif
#if GLINTRA_HAVE_SSE2
    if (level >= SimdLevel::Sse2) i = simd_blur::UpdateColumnSumsSse2(sums, in, out, i, lanes);
#endif
    (void)level;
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
    if (level >= SimdLevel::Avx2) l = simd_blur::BlurRowAvx2(sums, row, width, q, inverse, running);
#endif
#if GLINTRA_HAVE_SSE2
    if (level == SimdLevel::Sse2 || level == SimdLevel::Ssse3) {
        l = simd_blur::BlurRowSse2(entering, leaving, row, width, inverse, run);
    }
#endif
    (void)level;
    (void)running;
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
