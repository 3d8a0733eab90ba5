// draw.cpp - boxes, lines, circles, images and text in the five drawing modes
// (see draw.h).
//
// Every shape comes down to horizontal runs of pixels on one row, already
// clipped to the target; the run writer applies the mode. Images and text
// have their own loops, since their colour changes from pixel to pixel.
#include "display/draw.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "display/resize.h"

namespace glintra {
namespace {

static_assert(std::endian::native == std::endian::little,
              "image rows are copied as little-endian words of blue, green, red, alpha");

// One channel of the alpha-blend mode: the colour's share a out of 255 over
// the pixel's remaining share, divided by 255 and truncated.
constexpr std::uint8_t BlendChannel(unsigned colour, unsigned pixel, unsigned a) {
    return std::uint8_t((colour * a + pixel * (255u - a)) / 255u);
}

// The stored pixel as a colour value; alpha 255 for a pixel without one.
Colour ReadStored(const std::uint8_t* p, int bytesPerPixel) {
    return ComposeColour(p[2], p[1], p[0], bytesPerPixel == 4 ? p[3] : 255u);
}

void WriteRgb(std::uint8_t* p, Colour c) {
    p[0] = std::uint8_t(BlueOf(c));
    p[1] = std::uint8_t(GreenOf(c));
    p[2] = std::uint8_t(RedOf(c));
}

void BlendRgb(std::uint8_t* p, Colour c, unsigned a) {
    p[0] = BlendChannel(BlueOf(c), p[0], a);
    p[1] = BlendChannel(GreenOf(c), p[1], a);
    p[2] = BlendChannel(RedOf(c), p[2], a);
}

std::uint32_t Load32(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void Store32(std::uint8_t* p, std::uint32_t v) {
    std::memcpy(p, &v, 4);
}

// Fills `count` 24-bit pixels with the stored colour word `rgb` (blue low),
// four pixels (three words) at a time.
void FillRow24(std::uint8_t* p, int count, std::uint32_t rgb) {
    const std::uint32_t w0 = rgb | (rgb << 24);
    const std::uint32_t w1 = (rgb >> 8) | (rgb << 16);
    const std::uint32_t w2 = (rgb >> 16) | (rgb << 8);
    int i = 0;
    for (; i + 4 <= count; i += 4, p += 12) {
        Store32(p, w0);
        Store32(p + 4, w1);
        Store32(p + 8, w2);
    }
    for (; i < count; ++i, p += 3) {
        p[0] = std::uint8_t(rgb);
        p[1] = std::uint8_t(rgb >> 8);
        p[2] = std::uint8_t(rgb >> 16);
    }
}

// 24-bit pixels to 32-bit ones, four at a time: with the top byte `alpha`
// (KeepAlpha false) or keeping the target's alpha byte (KeepAlpha true).
template <bool KeepAlpha>
void WidenRow(std::uint8_t* dst, const std::uint8_t* src, int count, std::uint32_t alpha) {
    auto put = [&](std::uint8_t* d, std::uint32_t rgb) {
        Store32(d, KeepAlpha ? (Load32(d) & 0xFF000000u) | rgb : rgb | alpha);
    };
    int i = 0;
    for (; i + 4 <= count; i += 4, src += 12, dst += 16) {
        const std::uint32_t a = Load32(src), b = Load32(src + 4), c = Load32(src + 8);
        put(dst, a & 0xFFFFFFu);
        put(dst + 4, ((a >> 24) | (b << 8)) & 0xFFFFFFu);
        put(dst + 8, ((b >> 16) | (c << 16)) & 0xFFFFFFu);
        put(dst + 12, c >> 8);
    }
    for (; i < count; ++i, src += 3, dst += 4) {
        put(dst,
            std::uint32_t(src[0]) | (std::uint32_t(src[1]) << 8) | (std::uint32_t(src[2]) << 16));
    }
}

// 32-bit pixels to 24-bit ones (alpha dropped), four at a time.
void NarrowRow(std::uint8_t* dst, const std::uint8_t* src, int count) {
    int i = 0;
    for (; i + 4 <= count; i += 4, src += 16, dst += 12) {
        const std::uint32_t a = Load32(src), b = Load32(src + 4);
        const std::uint32_t c = Load32(src + 8), d = Load32(src + 12);
        Store32(dst, (a & 0xFFFFFFu) | (b << 24));
        Store32(dst + 4, ((b >> 8) & 0xFFFFu) | (c << 16));
        Store32(dst + 8, ((c >> 16) & 0xFFu) | (d << 8));
    }
    for (; i < count; ++i, src += 4, dst += 3) {
        dst[0] = src[0];
        dst[1] = src[1];
        dst[2] = src[2];
    }
}

// The alpha-blend mode over a run of stored bytes, block by block: byte k
// becomes (term[k] + byte * keep[k]) / 255, term being the colour's channel
// times its alpha and keep 255 - alpha (0 and 255 for an alpha byte, which
// therefore stays). A block holds a whole number of 24- and of 32-bit pixels,
// so its pattern repeats from block to block and the loop runs on wide words.
constexpr int kBlendBlock = 48;
struct BlendPattern {
    std::uint16_t term[kBlendBlock];
    std::uint16_t keep[kBlendBlock];
};

// (term + byte * keep) / 255 for results up to 65025, without a division
// and in 16-bit steps, so that eight bytes go through one wide operation.
constexpr std::uint8_t BlendByte(std::uint16_t term, std::uint8_t byte, std::uint16_t keep) {
    const std::uint16_t v = std::uint16_t(term + std::uint16_t(byte * keep));
    const std::uint16_t rounded = std::uint16_t(v + 1 + (v >> 8));
    return std::uint8_t(rounded >> 8);
}

void BlendBytes(std::uint8_t* p, std::size_t n, const BlendPattern& pattern) {
    // A local copy: the compiler then knows that the stores into the row
    // cannot change the pattern.
    const BlendPattern local = pattern;
    std::size_t j = 0;
    for (; j + kBlendBlock <= n; j += kBlendBlock) {
        std::uint8_t* block = p + j;
        for (int k = 0; k < kBlendBlock; ++k) {
            block[k] = BlendByte(local.term[k], block[k], local.keep[k]);
        }
    }
    for (int k = 0; j < n; ++j, ++k) {
        p[j] = BlendByte(local.term[k], p[j], local.keep[k]);
    }
}

// Draws single-coloured runs into one image in one mode. The loops work on
// local copies, since every byte store could otherwise alias the members.
class RunWriter {
  public:
    RunWriter(Image& target, DrawMode mode, PixelFilter filter, const void* context, Colour colour)
        : target_(target),
          mode_(mode),
          filter_(filter),
          context_(context),
          colour_(colour),
          bytes_(target.BytesPerPixel()) {}

    // Pixels x0..x1 (both included) of picture row y, clipped to the target.
    void Run(std::int64_t y, std::int64_t x0, std::int64_t x1) {
        if (y < 0 || y >= target_.Height()) return;
        x0 = std::max<std::int64_t>(x0, 0);
        x1 = std::min<std::int64_t>(x1, target_.Width() - 1);
        if (x0 > x1) return;
        std::uint8_t* row = target_.Row(int(y));
        if (bytes_ == 4) {
            Span<4>(row, int(y), int(x0), int(x1));
        } else {
            Span<3>(row, int(y), int(x0), int(x1));
        }
    }

    void Point(std::int64_t x, std::int64_t y) { Run(y, x, x); }

  private:
    // Runs at least this long blend through the block loop.
    static constexpr int kPatternRun = 16;

    template <int Bytes>
    void Span(std::uint8_t* row, int y, int first, int last) {
        std::uint8_t* p = row + std::size_t(first) * Bytes;
        const int count = last - first + 1;
        const std::uint8_t blue = std::uint8_t(BlueOf(colour_));
        const std::uint8_t green = std::uint8_t(GreenOf(colour_));
        const std::uint8_t red = std::uint8_t(RedOf(colour_));
        const std::uint8_t alpha = std::uint8_t(AlphaOf(colour_));
        const std::uint32_t rgb =
            std::uint32_t(blue) | (std::uint32_t(green) << 8) | (std::uint32_t(red) << 16);
        switch (mode_) {
            case DrawMode::Default:
            case DrawMode::Outline:
                if constexpr (Bytes == 4) {
                    for (int i = 0; i < count; ++i, p += 4)
                        Store32(p, (Load32(p) & 0xFF000000u) | rgb);
                } else {
                    FillRow24(p, count, rgb);
                }
                break;
            case DrawMode::AllChannels:
                if constexpr (Bytes == 4) {
                    const std::uint32_t word = rgb | (std::uint32_t(alpha) << 24);
                    for (int i = 0; i < count; ++i, p += 4) Store32(p, word);
                } else {
                    FillRow24(p, count, rgb);
                }
                break;
            case DrawMode::AlphaBlend:
                if (alpha == 0) break;  // a fully transparent colour changes nothing
                if (count >= kPatternRun) {
                    BlendBytes(p, std::size_t(count) * Bytes, Pattern<Bytes>());
                } else {
                    for (int i = 0; i < count; ++i, p += Bytes) {
                        p[0] = BlendChannel(blue, p[0], alpha);
                        p[1] = BlendChannel(green, p[1], alpha);
                        p[2] = BlendChannel(red, p[2], alpha);
                    }
                }
                break;
            case DrawMode::CustomFilter: {
                if (filter_ == nullptr) break;  // no filter registered: nothing to apply
                const PixelFilter filter = filter_;
                const void* context = context_;
                const Colour source = colour_;
                for (int x = first; x <= last; ++x, p += Bytes) {
                    const Colour result = filter(context, x, y, source, ReadStored(p, Bytes));
                    WriteRgb(p, result);
                    if constexpr (Bytes == 4) p[3] = std::uint8_t(AlphaOf(result));
                }
                break;
            }
        }
    }

    // The colour's blend terms laid out for pixels of this depth, made on
    // first use.
    template <int Bytes>
    const BlendPattern& Pattern() {
        if (!patternReady_) {
            const unsigned a = AlphaOf(colour_);
            const unsigned channels[4] = {BlueOf(colour_), GreenOf(colour_), RedOf(colour_), 0};
            for (int k = 0; k < kBlendBlock; ++k) {
                const int lane = k % Bytes;
                const bool isAlpha = lane == 3;  // the target's alpha byte stays as it is
                pattern_.term[k] = std::uint16_t(isAlpha ? 0 : channels[lane] * a);
                pattern_.keep[k] = std::uint16_t(isAlpha ? 255 : 255 - a);
            }
            patternReady_ = true;
        }
        return pattern_;
    }

    Image& target_;
    DrawMode mode_;
    PixelFilter filter_;
    const void* context_;
    Colour colour_;
    int bytes_;
    bool patternReady_ = false;
    BlendPattern pattern_;
};

// Half the width of row dy of a disc of radius r: the largest x with
// x * x + dy * dy <= r * r + r, so the disc holds every pixel whose centre
// lies within r + 1/2 of its own centre.
std::int64_t DiscHalfWidth(std::int64_t r, std::int64_t dy) {
    const std::int64_t limit = r * r + r - dy * dy;
    if (limit < 0) return -1;
    std::int64_t x = std::int64_t(std::sqrt(double(limit)));
    while (x * x > limit) --x;
    while ((x + 1) * (x + 1) <= limit) ++x;
    return x;
}

// Copies `count` pixels of an image row onto a target row in one mode;
// Dst and Src are the bytes per pixel.
template <int Dst, int Src>
void CopyRow(std::uint8_t* dst, const std::uint8_t* src, int count, DrawMode mode) {
    if (mode == DrawMode::AlphaBlend && Src == 4) {
        for (int i = 0; i < count; ++i, src += Src, dst += Dst) {
            const unsigned a = src[3];
            if (a == 0) continue;
            dst[0] = BlendChannel(src[0], dst[0], a);
            dst[1] = BlendChannel(src[1], dst[1], a);
            dst[2] = BlendChannel(src[2], dst[2], a);
        }
        return;
    }
    if constexpr (Dst == 4 && Src == 3) {
        // All channels: a 24-bit image is opaque; otherwise the alpha stays.
        if (mode == DrawMode::AllChannels) {
            WidenRow<false>(dst, src, count, 0xFF000000u);
        } else {
            WidenRow<true>(dst, src, count, 0);
        }
    } else if constexpr (Dst == 4 && Src == 4) {
        if (mode == DrawMode::AllChannels) {
            std::memcpy(dst, src, std::size_t(count) * 4);
            return;
        }
        for (int i = 0; i < count; ++i, src += 4, dst += 4)  // the target keeps its alpha
            Store32(dst, (Load32(dst) & 0xFF000000u) | (Load32(src) & 0x00FFFFFFu));
    } else if constexpr (Dst == 3 && Src == 4) {
        NarrowRow(dst, src, count);
    } else {
        std::memcpy(dst, src, std::size_t(count) * 3);
    }
}

using RowCopier = void (*)(std::uint8_t*, const std::uint8_t*, int, DrawMode);

RowCopier RowCopierFor(int dstBytes, int srcBytes) {
    if (dstBytes == 4) return srcBytes == 4 ? CopyRow<4, 4> : CopyRow<4, 3>;
    return srcBytes == 4 ? CopyRow<3, 4> : CopyRow<3, 3>;
}

}  // namespace

DrawPass::DrawPass(Image& target, FontSource* fonts) : target_(target), fonts_(fonts) {}

void DrawPass::FillBox(int x, int y, int w, int h, Colour colour) {
    if (w <= 0 || h <= 0) return;
    RunWriter runs(target_, mode_, filter_, filterContext_, colour);
    const std::int64_t left = x;
    const std::int64_t right = std::int64_t(x) + w - 1;
    const std::int64_t top = y;
    const std::int64_t bottom = std::int64_t(y) + h - 1;
    if (mode_ == DrawMode::Outline) {
        runs.Run(top, left, right);
        if (bottom != top) runs.Run(bottom, left, right);
        for (std::int64_t row = std::max<std::int64_t>(top + 1, 0);
             row < bottom && row < target_.Height(); ++row) {
            runs.Point(left, row);
            if (right != left) runs.Point(right, row);
        }
        return;
    }
    const std::int64_t firstRow = std::max<std::int64_t>(top, 0);
    const std::int64_t lastRow = std::min<std::int64_t>(bottom, target_.Height() - 1);
    for (std::int64_t row = firstRow; row <= lastRow; ++row) runs.Run(row, left, right);
}

void DrawPass::Line(int x1, int y1, int x2, int y2, Colour colour) {
    // A line whose bounding box misses the target draws nothing.
    if (std::max(x1, x2) < 0 || std::min(x1, x2) >= target_.Width() || std::max(y1, y2) < 0 ||
        std::min(y1, y2) >= target_.Height()) {
        return;
    }
    RunWriter runs(target_, mode_, filter_, filterContext_, colour);
    // Bresenham's line, every step one pixel, both ends drawn.
    std::int64_t x = x1;
    std::int64_t y = y1;
    const std::int64_t dx = x2 > x1 ? std::int64_t(x2) - x1 : std::int64_t(x1) - x2;
    const std::int64_t dy = -(y2 > y1 ? std::int64_t(y2) - y1 : std::int64_t(y1) - y2);
    const int sx = x1 < x2 ? 1 : -1;
    const int sy = y1 < y2 ? 1 : -1;
    std::int64_t err = dx + dy;
    for (;;) {
        runs.Point(x, y);
        if (x == x2 && y == y2) break;
        const std::int64_t e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void DrawPass::Circle(int cx, int cy, int r, Colour colour) {
    if (r < 0) return;
    RunWriter runs(target_, mode_, filter_, filterContext_, colour);
    const std::int64_t radius = r;
    const std::int64_t firstDy = std::max<std::int64_t>(-radius, -std::int64_t(cy));
    const std::int64_t lastDy =
        std::min<std::int64_t>(radius, std::int64_t(target_.Height()) - 1 - cy);
    for (std::int64_t dy = firstDy; dy <= lastDy; ++dy) {
        const std::int64_t row = cy + dy;
        const std::int64_t distance = dy < 0 ? -dy : dy;
        const std::int64_t half = DiscHalfWidth(radius, distance);
        if (mode_ != DrawMode::Outline) {
            runs.Run(row, cx - half, cx + half);
            continue;
        }
        // The outline keeps, on each side, the pixels of this row that the
        // next row further from the centre does not cover; at least one.
        const std::int64_t inner =
            distance == radius ? 0 : std::min(DiscHalfWidth(radius, distance + 1) + 1, half);
        if (inner == 0) {
            runs.Run(row, cx - half, cx + half);
        } else {
            runs.Run(row, cx - half, cx - inner);
            runs.Run(row, cx + inner, cx + half);
        }
    }
}

void DrawPass::DrawImage(const Image& image, int x, int y) {
    if (image.Empty() || target_.Empty()) return;
    if (&image == &target_) {
        const Image copy = image;  // drawing an image onto itself reads a snapshot
        DrawImage(copy, x, y);
        return;
    }
    const std::int64_t left = std::max<std::int64_t>(x, 0);
    const std::int64_t top = std::max<std::int64_t>(y, 0);
    const std::int64_t right =
        std::min<std::int64_t>(std::int64_t(x) + image.Width(), target_.Width());
    const std::int64_t bottom =
        std::min<std::int64_t>(std::int64_t(y) + image.Height(), target_.Height());
    if (left >= right || top >= bottom) return;

    const int srcBytes = image.BytesPerPixel();
    const int dstBytes = target_.BytesPerPixel();
    const int count = int(right - left);
    const RowCopier copy = RowCopierFor(dstBytes, srcBytes);
    for (std::int64_t row = top; row < bottom; ++row) {
        const std::uint8_t* src =
            image.Row(int(row - y)) + std::size_t(left - x) * std::size_t(srcBytes);
        std::uint8_t* dst = target_.Row(int(row)) + std::size_t(left) * std::size_t(dstBytes);
        copy(dst, src, count, mode_);
    }
}

void DrawPass::DrawImageScaled(const Image& image, int x, int y, int w, int h, Resizer& resizer,
                               Image& scaled) {
    // No shortcut for a picture already at w x h: the cubic filter softens it
    // at its own size too, as the exported copy is, so screen and clipboard agree.
    if (image.Empty() || w <= 0 || h <= 0) return;
    if (image.BitsPerPixel() == 32 && target_.BitsPerPixel() == 24 &&
        mode_ != DrawMode::AlphaBlend && !resizer.UsesHalftoneStretch(image)) {
        // Only red, green and blue reach a 24-bit target outside the
        // alpha-blend mode: the alpha byte need not be resampled.
        resizer.MitchellResizeWithoutAlpha(image, w, h, scaled);
        DrawImage(scaled, x, y);
        return;
    }
    if (resizer.SmoothResize(image, w, h, scaled)) DrawImage(scaled, x, y);
}

TextSize DrawPass::MeasureText(std::string_view text) {
    if (fonts_ == nullptr || text.empty()) return {};
    return fonts_->Measure(fontSlot_, text);
}

void DrawPass::Text(int x, int y, std::string_view text, Colour front, Colour back) {
    if (fonts_ == nullptr || text.empty()) return;
    const GlyphMask& mask = fonts_->Render(fontSlot_, text);
    if (mask.width <= 0 || mask.height <= 0 ||
        mask.coverage.size() < std::size_t(mask.width) * std::size_t(mask.height)) {
        return;
    }
    const bool blend = mode_ == DrawMode::AlphaBlend;
    if (blend) FillBox(x, y, mask.width, mask.height, back);

    // Glyph pixels take the front colour: blended by its alpha times the
    // coverage in the alpha-blend mode, set where the coverage is over half
    // in every other mode.
    const DrawMode solidMode =
        mode_ == DrawMode::AllChannels ? DrawMode::AllChannels : DrawMode::Default;
    RunWriter solid(target_, solidMode, nullptr, nullptr, front);
    const int bytes = target_.BytesPerPixel();
    const unsigned frontAlpha = AlphaOf(front);
    // The part of the mask inside the target, worked out in 64 bits so that
    // far-off positions cannot overflow.
    auto inside = [](std::int64_t from, std::int64_t to, int size) {
        return int(std::clamp<std::int64_t>(std::min<std::int64_t>(from, to), 0, size));
    };
    const int firstRow = inside(-std::int64_t(y), mask.height, mask.height);
    const int lastRow = inside(std::int64_t(target_.Height()) - y, mask.height, mask.height);
    const int firstCol = inside(-std::int64_t(x), mask.width, mask.width);
    const int lastCol = inside(std::int64_t(target_.Width()) - x, mask.width, mask.width);
    for (int my = firstRow; my < lastRow; ++my) {
        const std::uint8_t* cover =
            mask.coverage.data() + std::size_t(my) * std::size_t(mask.width);
        for (int mx = firstCol; mx < lastCol; ++mx) {
            const unsigned c = cover[mx];
            if (!blend) {
                if (c > 127) solid.Point(std::int64_t(x) + mx, std::int64_t(y) + my);
                continue;
            }
            const unsigned a = frontAlpha * c / 255u;
            if (a == 0) continue;
            std::uint8_t* p = target_.Row(y + my) + std::size_t(x + mx) * std::size_t(bytes);
            BlendRgb(p, front, a);
        }
    }
}

}  // namespace glintra
