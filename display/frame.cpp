// frame.cpp - composition of one shown frame (see frame.h).
#include "display/frame.h"

#include "display/pixel_map.h"

namespace glintra {
namespace {

constexpr int kMinShownSide = 10;
constexpr int kMipWhite = kMipColourCount - 1;
constexpr Colour kWhite = 0xFFFFFF;

// One side of the shown picture for scale 0..254.
int ShownSide(std::int64_t scale, int side) {
    const std::int64_t product = std::int64_t(side) * (scale + kShownShareOffset);
    return product > 2999 ? int(product / kShownShareDivisor) : kMinShownSide;
}

// Makes `work` from `capture` for this frame's blur (see RenderFrame).
void MakeWorkImage(const Image& capture, std::int64_t blur, Image& work) {
    if (blur != 0 && capture.BitsPerPixel() != 32) {
        // The blur works on four bytes per pixel: widen the capture, every
        // pixel opaque.
        work.Reset(capture.Width(), capture.Height(), 32);
        DrawPass pass(work);
        pass.SetMode(DrawMode::AllChannels);
        pass.DrawImage(capture, 0, 0);
        return;
    }
    work = capture;  // copy assignment keeps work's allocation when it is large enough
}

// Maps the capture and blurs it, making `work` a 32-bit image. The mapping
// writes its result straight into the blur's inverted source, so the
// capture is widened, mapped and inverted in one walk, and `work` is only
// written once, by the blur. This gives the bytes of widening, mapping and
// blurring one after the other: the blur reads nothing of `work` but that
// source.
void MapAndBlur(DisplaySimulation& sim, const Image& capture, DisplayKind display,
                std::int64_t blur, Image& work) {
    // The buffers are made once for the capture size; a capture of another
    // size gets buffers of its own rather than going unblurred.
    if (!BlurBuffersFit(sim.blur, capture.Width(), capture.Height())) {
        sim.blur.Allocate(capture.Width(), capture.Height());
    }
    work.ReshapeForOverwrite(capture.Width(), capture.Height(), 32);  // the blur writes every byte
    MapColoursIntoWords(capture, sim.frame, display, sim.blur.blurSource.data(), 0xFFFFFFFFu);
    VisibilityBlurFromSource(work, blur, sim.blur);
}

}  // namespace

ShownSize ShownSizeFor(std::int64_t scale, int width, int height) {
    if (scale >= kFullScale) return {width, height};
    return {ShownSide(scale, width), ShownSide(scale, height)};
}

Colour BackgroundColour(const FrameTables& frame, bool filtersOff) {
    return filtersOff ? kWhite : WithoutAlpha(frame.framePalette[kMipWhite]);
}

void DisplaySimulation::Prepare(int width, int height) {
    BuildColourTables(colours);
    blur.Allocate(width, height);
}

void RenderFrame(DisplaySimulation& sim, const Image& capture, const LightSettings& settings,
                 Image& work, DrawPass& canvas, Vision vision) {
    const std::int64_t blur = settings.Blur();
    const DisplayKind display = settings.Display();

    if (!settings.FiltersOff()) {
        const std::int64_t blueFilter = settings.BlueFilter();
        BuildFramePalette(sim.colours, settings.Light(), settings.Intensity(), blueFilter,
                          sim.frame);
        BuildLevelLut(blueFilter, sim.frame);
        if (blur != 0 && !capture.Empty()) {
            MapAndBlur(sim, capture, display, blur, work);
        } else {
            MakeWorkImage(capture, blur, work);
            ApplyColourFilter(work, sim.frame, display);
        }
    } else {
        MakeWorkImage(capture, blur, work);
    }

    // The vision sees the picture and its background as drawn. The
    // background is one colour, so it is seen once and filled in that colour.
    canvas.SetMode(DrawMode::Default);
    Image& target = canvas.Target();
    const std::int64_t scale = settings.Scale();
    const Colour background =
        ApplyVisionToColour(BackgroundColour(sim.frame, settings.FiltersOff()), vision);
    if (work.Empty()) {
        // Nothing was captured: show the background alone.
        canvas.FillBox(0, 0, target.Width(), target.Height(), background);
    } else if (scale >= kFullScale) {
        canvas.DrawImage(work, 0, 0);
        sim.seen.ApplyToArea(target, vision, 0, 0, work.Width(), work.Height());
    } else {
        const ShownSize shown = ShownSizeFor(scale, target.Width(), target.Height());
        const int left = (target.Width() - shown.width) / 2;
        const int top = (target.Height() - shown.height) / 2;
        canvas.FillBox(0, 0, target.Width(), target.Height(), background);
        canvas.DrawImageScaled(work, left, top, shown.width, shown.height, sim.resizer, sim.scaled);
        sim.seen.ApplyToArea(target, vision, left, top, shown.width, shown.height);
    }
    canvas.SetMode(DrawMode::Default);
}

}  // namespace glintra
