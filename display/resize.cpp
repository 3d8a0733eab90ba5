// resize.cpp - the smooth resize (see resize.h).
//
// The Mitchell-Netravali resampling runs as two one-axis passes through an
// intermediate picture of 8-bit bytes. For each axis the taps of every
// target pixel (first source pixel, count and normalised weights) are worked
// out once, then every byte of every pixel is the rounded, clamped weighted
// sum of the same byte over its taps. Rows are addressed in picture order
// (top row first), because the tap rule is not symmetric.
//
// The result is the double-precision sum, tap by tap in order, rounded. On
// x86-64 the passes of resize_simd.cpp sum four or eight bytes at once in
// single precision and fall back to the double sum for the few bytes whose
// rounding that could change, so both forms give the same bytes; the plain
// loops here take the double sum for every byte.
#include "display/resize.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "display/resize_simd.h"
#include "display/simd.h"

namespace glintra {

namespace {

using simd_resize::AxisTaps;
using simd_resize::ExactByte;
using simd_resize::ExactColumnByte;
using simd_resize::PassBuffers;

// Sides at or below this many pixels always take the cubic filter.
constexpr int kHalftoneMinSide = 80;

// The Mitchell-Netravali cubic with B = C = 1/3.
double MitchellKernel(double x) {
    x = std::fabs(x);
    if (x < 1.0) return (7.0 / 6.0) * x * x * x - 2.0 * x * x + 8.0 / 9.0;
    if (x < 2.0) return (-7.0 / 18.0) * x * x * x + 2.0 * x * x - (10.0 / 3.0) * x + 16.0 / 9.0;
    return 0.0;
}

// Fills singleWeights and the margin: a sum of `count` products of weights
// with bytes, summed in single precision, differs from the double sum by at
// most (count + 2) u 255 sum|w| (u = 2^-24, the weights' own rounding
// included), and adding 0.5 by another 256 u. The margin is twice that.
void SetSinglePrecision(AxisTaps& taps) {
    taps.singleWeights.resize(taps.weights.size() * 4);
    double widest = 0.0;
    const std::size_t count = std::size_t(taps.count);
    for (std::size_t i = 0; i < taps.first.size(); ++i) {
        double absolute = 0.0;
        for (std::size_t t = 0; t < count; ++t) {
            const double w = taps.weights[i * count + t];
            float* copies = &taps.singleWeights[4 * (i * count + t)];
            std::fill(copies, copies + 4, float(w));
            absolute += std::fabs(w);
        }
        widest = std::max(widest, absolute);
    }
    const std::size_t halfCount = (count + 1) / 2;
    taps.tapPairWeights.assign(taps.first.size() * halfCount * 8, 0.0f);
    for (std::size_t i = 0; i < taps.first.size(); ++i) {
        for (std::size_t t = 0; t < count; ++t) {
            float* copies = &taps.tapPairWeights[8 * (i * halfCount + t / 2) + 4 * (t % 2)];
            std::fill(copies, copies + 4, float(taps.weights[i * count + t]));
        }
    }
    const double u = std::ldexp(1.0, -24);
    const double bound = (double(taps.count) + 2.0) * u * 255.0 * widest + 256.0 * u;
    // Past 1/8 nearly every byte would be summed twice; the margin of 0.5
    // then sends every byte to the double sum.
    taps.margin = bound * 2.0 < 0.125 ? float(bound * 2.0) : 0.5f;
}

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
    SetSinglePrecision(taps);
    return taps;
}

// Resamples each row along x, from pixels of In bytes to pixels of Out
// bytes (Out = 3 < In = 4 drops the alpha byte, which is then not filtered).
template <int In, int Out>
void HorizontalPassPlain(const std::vector<const std::uint8_t*>& source,
                         const std::vector<std::uint8_t*>& target, int targetWidth,
                         const AxisTaps& taps) {
    const int count = taps.count;
    const std::size_t stride = std::size_t(count);
    for (std::size_t y = 0; y < source.size(); ++y) {
        const std::uint8_t* in = source[y];
        std::uint8_t* out = target[y];
        for (int x = 0; x < targetWidth; ++x) {
            const std::uint8_t* px = in + std::size_t(taps.first[std::size_t(x)]) * In;
            const double* w = &taps.weights[std::size_t(x) * stride];
            for (int c = 0; c < Out; ++c) out[x * Out + c] = ExactByte(w, count, px + c, In);
        }
    }
}

// Pixels of four bytes may become pixels of three (alpha dropped).
void HorizontalPass(const std::vector<const std::uint8_t*>& source,
                    const std::vector<std::uint8_t*>& target, int sourceWidth, int targetWidth,
                    int inBytes, int outBytes, const AxisTaps& taps, PassBuffers& buffers) {
    const SimdLevel level = ActiveSimdLevel();
#if GLINTRA_HAVE_SSE2
    if (level >= SimdLevel::Sse2) {
        simd_resize::HorizontalPassVector(source, target, sourceWidth, targetWidth, inBytes,
                                          outBytes, taps, buffers, level);
        return;
    }
#endif
    (void)sourceWidth;
    (void)level;
    (void)buffers;
    if (inBytes == 4 && outBytes == 4) {
        HorizontalPassPlain<4, 4>(source, target, targetWidth, taps);
    } else if (inBytes == 4) {
        HorizontalPassPlain<4, 3>(source, target, targetWidth, taps);
    } else {
        HorizontalPassPlain<3, 3>(source, target, targetWidth, taps);
    }
}

// Resamples along y: every byte of a target row is the weighted sum of the
// same byte in the tap rows.
void VerticalPass(const std::vector<const std::uint8_t*>& source,
                  const std::vector<std::uint8_t*>& target, int rowBytes, const AxisTaps& taps,
                  PassBuffers& buffers) {
    const SimdLevel level = ActiveSimdLevel();
#if GLINTRA_HAVE_SSE2
    if (level >= SimdLevel::Sse2) {
        simd_resize::VerticalPassVector(source, target, rowBytes, taps, buffers, level);
        return;
    }
#endif
    (void)level;
    const int count = taps.count;
    std::vector<std::uint8_t>& column = buffers.column;  // written before every read
    column.resize(std::size_t(count));
    for (std::size_t y = 0; y < target.size(); ++y) {
        const double* w = &taps.weights[y * std::size_t(count)];
        const std::uint8_t* const* rows = &source[std::size_t(taps.first[y])];
        std::uint8_t* out = target[y];
        for (int b = 0; b < rowBytes; ++b)
            out[b] = ExactColumnByte(rows, w, count, b, column.data());
    }
}

// The taps of both axes of a resize.
struct ResizeTaps {
    int w = -1, h = -1, width = -1, height = -1;
    AxisTaps across, down;
};

// The picture's rows, top row first, into `rows` (whose storage is kept).
template <typename ImageType, typename Byte>
const std::vector<Byte*>& PictureRows(ImageType& image, std::vector<Byte*>& rows) {
    rows.resize(std::size_t(image.Height()));
    for (int y = 0; y < image.Height(); ++y) rows[std::size_t(y)] = image.Row(y);
    return rows;
}

// Rows of a tightly packed buffer, top row first.
template <typename Byte>
const std::vector<Byte*>& BufferRows(Byte* data, int height, std::size_t rowBytes,
                                     std::vector<Byte*>& rows) {
    rows.resize(std::size_t(height));
    for (int y = 0; y < height; ++y) rows[std::size_t(y)] = data + std::size_t(y) * rowBytes;
    return rows;
}

}  // namespace

// What a Resizer keeps from one resize to the next: a frame resizes a
// picture of the same size every time, and fresh buffers of this size would
// come from, and go back to, the system on every frame.
struct Resizer::Memory {
    PassBuffers passes;
    std::vector<std::uint8_t> middle;  // the picture between the two passes
    // Row addresses of the four pictures a resize reads and writes.
    std::vector<const std::uint8_t*> sourceRows, middleIn;
    std::vector<std::uint8_t*> middleOut, resultRows;
    // The taps of the last few resizes, worked out once for each size.
    static constexpr int kTapEntries = 4;
    ResizeTaps taps[kTapEntries];
    int nextTaps = 0;  // the entry the next new size replaces

    const ResizeTaps& TapsFor(int w, int h, int width, int height) {
        for (const ResizeTaps& e : taps) {
            if (e.w == w && e.h == h && e.width == width && e.height == height) return e;
        }
        ResizeTaps& e = taps[nextTaps];
        nextTaps = (nextTaps + 1) % kTapEntries;
        e.across = ComputeTaps(w, width);
        e.down = ComputeTaps(h, height);
        e.w = w;
        e.h = h;
        e.width = width;
        e.height = height;
        return e;
    }
};

namespace {

// The Mitchell-Netravali resampling into an image of `bits` bits per pixel:
// the source's own depth, or 24 for a 32-bit source whose alpha is dropped.
// Every byte is filtered on its own, so dropping one changes no other.
void Resample(const Image& source, int width, int height, int bits, Image& out,
              Resizer::Memory& memory) {
    const int inBytes = source.BytesPerPixel();
    const int outBytes = bits / 8;
    if (source.Empty() || width < 1 || height < 1) {
        out.Reset(width, height, bits);
        return;
    }
    const int w = source.Width();
    const int h = source.Height();
    const ResizeTaps& taps = memory.TapsFor(w, h, width, height);
    const AxisTaps& across = taps.across;
    const AxisTaps& down = taps.down;
    // The result goes straight into `out`, reusing its storage, unless `out`
    // is the source itself.
    Image separate;
    Image& result = &out == &source ? separate : out;
    result.ReshapeForOverwrite(width, height, bits);  // the passes write every pixel
    const auto& sourceRows = PictureRows(source, memory.sourceRows);
    const auto& resultRows = PictureRows(result, memory.resultRows);
    std::vector<std::uint8_t>& middle = memory.middle;  // every byte is written
    PassBuffers& passes = memory.passes;
    if (std::int64_t(w) * height < std::int64_t(h) * width) {
        // Vertical first: w columns, h rows to `height` rows.
        const std::size_t rowBytes = std::size_t(w) * std::size_t(inBytes);
        middle.resize(rowBytes * std::size_t(height));
        const auto& middleOut = BufferRows(middle.data(), height, rowBytes, memory.middleOut);
        VerticalPass(sourceRows, middleOut, int(rowBytes), down, passes);
        const auto& middleIn =
            BufferRows<const std::uint8_t>(middle.data(), height, rowBytes, memory.middleIn);
        HorizontalPass(middleIn, resultRows, w, width, inBytes, outBytes, across, passes);
    } else {
        // Horizontal first: h rows, w columns to `width` columns.
        const std::size_t rowBytes = std::size_t(width) * std::size_t(outBytes);
        middle.resize(rowBytes * std::size_t(h));
        const auto& middleOut = BufferRows(middle.data(), h, rowBytes, memory.middleOut);
        HorizontalPass(sourceRows, middleOut, w, width, inBytes, outBytes, across, passes);
        const auto& middleIn =
            BufferRows<const std::uint8_t>(middle.data(), h, rowBytes, memory.middleIn);
        VerticalPass(middleIn, resultRows, int(rowBytes), down, passes);
    }
    if (&result == &separate) out = std::move(separate);
}

}  // namespace

Resizer::Resizer(HalftoneStretch halftone) : halftone_(halftone) {}
Resizer::~Resizer() = default;
Resizer::Resizer(Resizer&&) noexcept = default;
Resizer& Resizer::operator=(Resizer&&) noexcept = default;

Resizer::Memory& Resizer::Buffers() {
    if (!memory_) memory_ = std::make_unique<Memory>();
    return *memory_;
}

bool Resizer::UsesHalftoneStretch(const Image& source) const {
    return halftone_ != nullptr && source.BitsPerPixel() == 24 &&
           source.Width() > kHalftoneMinSide && source.Height() > kHalftoneMinSide;
}

void Resizer::MitchellResize(const Image& source, int width, int height, Image& out) {
    Resample(source, width, height, source.BitsPerPixel(), out, Buffers());
}

void Resizer::MitchellResizeWithoutAlpha(const Image& source, int width, int height, Image& out) {
    Resample(source, width, height, 24, out, Buffers());
}

bool Resizer::SmoothResize(const Image& source, int width, int height, Image& out) {
    if (source.Empty() || width < 1 || height < 1) return false;
    if (UsesHalftoneStretch(source)) {
        Image stretched(width, height, source.BitsPerPixel());
        if (!halftone_(source, stretched, width, height)) return false;
        if (stretched.Width() != width || stretched.Height() != height) return false;
        out = std::move(stretched);
        return true;
    }
    MitchellResize(source, width, height, out);
    return true;
}

void MitchellResize(const Image& source, int width, int height, Image& out) {
    Resizer().MitchellResize(source, width, height, out);
}

void MitchellResizeWithoutAlpha(const Image& source, int width, int height, Image& out) {
    Resizer().MitchellResizeWithoutAlpha(source, width, height, out);
}

}  // namespace glintra
