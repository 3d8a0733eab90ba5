// draw.cpp - boxes, lines, circles, images and text in the five drawing modes
// (see draw.h).
//
// Every shape comes down to horizontal runs of pixels on one row, already
// clipped to the target; the run writer applies the mode. Images and text
// have their own loops, since their colour changes from pixel to pixel.
#include "display/draw.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "display/resize.h"

namespace glintra {
namespace {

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

// Draws single-coloured runs into one image in one mode.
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
        std::uint8_t* p = target_.Row(int(y)) + std::size_t(x0) * std::size_t(bytes_);
        const int first = int(x0);
        const int last = int(x1);
        switch (mode_) {
            case DrawMode::Default:
            case DrawMode::Outline:
                for (int x = first; x <= last; ++x, p += bytes_) WriteRgb(p, colour_);
                break;
            case DrawMode::AllChannels:
                for (int x = first; x <= last; ++x, p += bytes_) {
                    WriteRgb(p, colour_);
                    if (bytes_ == 4) p[3] = std::uint8_t(AlphaOf(colour_));
                }
                break;
            case DrawMode::AlphaBlend: {
                const unsigned a = AlphaOf(colour_);
                if (a == 0) break;  // a fully transparent colour changes nothing
                for (int x = first; x <= last; ++x, p += bytes_) BlendRgb(p, colour_, a);
                break;
            }
            case DrawMode::CustomFilter:
                if (filter_ == nullptr) break;  // no filter registered: nothing to apply
                for (int x = first; x <= last; ++x, p += bytes_) {
                    const Colour result =
                        filter_(context_, x, int(y), colour_, ReadStored(p, bytes_));
                    WriteRgb(p, result);
                    if (bytes_ == 4) p[3] = std::uint8_t(AlphaOf(result));
                }
                break;
        }
    }

    void Point(std::int64_t x, std::int64_t y) { Run(y, x, x); }

private:
    Image& target_;
    DrawMode mode_;
    PixelFilter filter_;
    const void* context_;
    Colour colour_;
    int bytes_;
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

// A pixel of an image drawn at its own size, in the given mode.
void CopyPixel(std::uint8_t* dst, int dstBytes, const std::uint8_t* src, int srcBytes,
               DrawMode mode) {
    switch (mode) {
        case DrawMode::AlphaBlend: {
            const unsigned a = srcBytes == 4 ? src[3] : 255u;
            dst[0] = BlendChannel(src[0], dst[0], a);
            dst[1] = BlendChannel(src[1], dst[1], a);
            dst[2] = BlendChannel(src[2], dst[2], a);
            break;
        }
        case DrawMode::AllChannels:
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
            if (dstBytes == 4) dst[3] = srcBytes == 4 ? src[3] : 255u;
            break;
        default:  // default, outline and custom filter copy colours, never alpha
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
            break;
    }
}

// True when a row of the image can go over as one block of bytes.
bool CopiesWholeBytes(DrawMode mode, int dstBytes, int srcBytes) {
    if (dstBytes != srcBytes) return false;
    if (mode == DrawMode::AllChannels) return true;
    // A 24-bit source is opaque and has no alpha to keep; a 32-bit copy in
    // the other modes must leave the target's alpha alone.
    return srcBytes == 3;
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
    const std::int64_t lastDy = std::min<std::int64_t>(radius, target_.Height() - 1 - cy);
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
    const std::int64_t right = std::min<std::int64_t>(std::int64_t(x) + image.Width(),
                                                      target_.Width());
    const std::int64_t bottom = std::min<std::int64_t>(std::int64_t(y) + image.Height(),
                                                       target_.Height());
    if (left >= right || top >= bottom) return;

    const int srcBytes = image.BytesPerPixel();
    const int dstBytes = target_.BytesPerPixel();
    const int count = int(right - left);
    const bool wholeBytes = CopiesWholeBytes(mode_, dstBytes, srcBytes);
    for (std::int64_t row = top; row < bottom; ++row) {
        const std::uint8_t* src =
            image.Row(int(row - y)) + std::size_t(left - x) * std::size_t(srcBytes);
        std::uint8_t* dst = target_.Row(int(row)) + std::size_t(left) * std::size_t(dstBytes);
        if (wholeBytes) {
            std::memcpy(dst, src, std::size_t(count) * std::size_t(srcBytes));
            continue;
        }
        for (int i = 0; i < count; ++i, src += srcBytes, dst += dstBytes) {
            CopyPixel(dst, dstBytes, src, srcBytes, mode_);
        }
    }
}

void DrawPass::DrawImageScaled(const Image& image, int x, int y, int w, int h) {
    if (image.Empty() || w <= 0 || h <= 0) return;
    if (w == image.Width() && h == image.Height()) {
        DrawImage(image, x, y);
        return;
    }
    Image scaled;
    if (SmoothResize(image, w, h, scaled)) DrawImage(scaled, x, y);
}

TextSize DrawPass::MeasureText(std::string_view text) {
    if (fonts_ == nullptr || text.empty()) return {};
    return fonts_->Measure(fontSlot_, text);
}

void DrawPass::Text(int x, int y, std::string_view text, Colour front, Colour back) {
    if (fonts_ == nullptr || text.empty()) return;
    const GlyphMask mask = fonts_->Render(fontSlot_, text);
    if (mask.width <= 0 || mask.height <= 0 ||
        mask.coverage.size() < std::size_t(mask.width) * std::size_t(mask.height)) {
        return;
    }
    const bool blend = mode_ == DrawMode::AlphaBlend;
    if (blend) FillBox(x, y, mask.width, mask.height, back);

    // Glyph pixels take the front colour: blended by its alpha times the
    // coverage in the alpha-blend mode, set where the coverage is over half
    // in every other mode.
    const DrawMode solidMode = mode_ == DrawMode::AllChannels ? DrawMode::AllChannels
                                                              : DrawMode::Default;
    RunWriter solid(target_, solidMode, nullptr, nullptr, front);
    const int bytes = target_.BytesPerPixel();
    const unsigned frontAlpha = AlphaOf(front);
    const int firstRow = std::max(0, -y);
    const int lastRow = int(std::min<std::int64_t>(mask.height, std::int64_t(target_.Height()) - y));
    const int firstCol = std::max(0, -x);
    const int lastCol = int(std::min<std::int64_t>(mask.width, std::int64_t(target_.Width()) - x));
    for (int my = firstRow; my < lastRow; ++my) {
        const std::uint8_t* cover = mask.coverage.data() + std::size_t(my) * std::size_t(mask.width);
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
