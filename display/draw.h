// draw.h - drawing passes on an Image.
//
// A DrawPass draws boxes, lines, circles, text and images into one target
// image, clipped to it, in one of five modes. Every pass starts in the
// default mode. The viewer composes a whole frame in one image with such a
// pass and puts it on screen with a single blit.
//
//   DrawPass pass(canvas, &fonts);
//   pass.FillBox(0, barTop, width, 50, 0xFFFFFF);
//   pass.SetMode(DrawMode::AlphaBlend);
//   pass.SelectFont(3);
//   pass.Text(48, barTop - 34, "Display refreshed", 0xFFFFFFFF, 0);
//
// Modes, per pixel drawn:
//   Default      red, green and blue of the colour replace the pixel; alpha is
//                left alone. Images are copied without regard to their alpha.
//   Outline      as Default, but boxes and circles are one-pixel outlines.
//   AlphaBlend   each channel becomes (colour * a + pixel * (255 - a)) / 255
//                with a the colour's alpha; text blends its glyphs at the
//                front colour's alpha times the coverage (and its background
//                box at the back colour's alpha); images blend by their own
//                per-pixel alpha.
//   CustomFilter filled shapes call the registered filter once per pixel with
//                the pixel's present colour as target (alpha 255 in a 24-bit
//                image) and store the result (alpha only in a 32-bit image).
//   AllChannels  drawing writes red, green, blue and alpha; a 24-bit image
//                drawn into a 32-bit one gives alpha 255.
// Outside the alpha-blend mode, text sets the pixels whose glyph coverage is
// over half to the front colour and draws no background; in the custom-filter
// mode lines go through the filter too, while text and images draw as in the
// default mode. Without a registered filter that mode changes nothing.
#pragma once

#include <string_view>

#include "display/colour.h"
#include "display/font.h"
#include "display/image.h"
#include "display/resize.h"

namespace glintra {

enum class DrawMode { Default, Outline, AlphaBlend, CustomFilter, AllChannels };

// A per-pixel filter of the custom-filter mode. `context` is what was
// registered with the filter (the tables it reads); x and y are the pixel's
// position, source the pass's drawing colour, target the pixel's present colour.
using PixelFilter = Colour (*)(const void* context, int x, int y, Colour source, Colour target);

class DrawPass {
  public:
    explicit DrawPass(Image& target, FontSource* fonts = nullptr);

    Image& Target() { return target_; }

    void SetMode(DrawMode mode) { mode_ = mode; }
    DrawMode Mode() const { return mode_; }
    void SetFilter(PixelFilter filter, const void* context) {
        filter_ = filter;
        filterContext_ = context;
    }
    void SelectFont(int slot) { fontSlot_ = slot; }

    // Filled box of w x h at (x, y); a one-pixel frame in the outline mode.
    void FillBox(int x, int y, int w, int h, Colour colour);
    // One-pixel line from (x1, y1) to (x2, y2), both ends included.
    void Line(int x1, int y1, int x2, int y2, Colour colour);
    // Filled disc of radius r about (cx, cy); a one-pixel circle in the outline mode.
    void Circle(int cx, int cy, int r, Colour colour);
    // Image at its own size with its top-left corner at (x, y).
    void DrawImage(const Image& image, int x, int y);
    // Image reduced (or enlarged) smoothly to w x h by `resizer` (resize.h)
    // by way of `scaled`, whose storage the next call of the same size
    // reuses; also at its own size, where the cubic filter still softens it.
    void DrawImageScaled(const Image& image, int x, int y, int w, int h, Resizer& resizer,
                         Image& scaled);

    // Width and height of the text in the selected font (0 x 0 when empty
    // or when the pass has no fonts).
    TextSize MeasureText(std::string_view text);
    // Text with its top-left corner at (x, y) in the selected font.
    void Text(int x, int y, std::string_view text, Colour front, Colour back);

  private:
    Image& target_;
    FontSource* fonts_;
    DrawMode mode_ = DrawMode::Default;
    PixelFilter filter_ = nullptr;
    const void* filterContext_ = nullptr;
    int fontSlot_ = 0;
};

}  // namespace glintra
