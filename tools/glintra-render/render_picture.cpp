// render_picture.cpp - viewer, clip and sheet pictures (see render_picture.h).
#include "tools/glintra-render/render_picture.h"

#include "display/draw.h"
#include "display/frame.h"
#include "settings/clipboard.h"

namespace glintra::render {
namespace {

// Renders one frame onto `canvas` (the capture's size, 24 bits), leaving the
// filtered picture in `work`.
void RenderOnto(DisplaySimulation& sim, const Image& capture, const LightSettings& settings,
                Image& work, Image& canvas) {
    canvas.Reset(capture.Width(), capture.Height(), 24);
    DrawPass pass(canvas);
    RenderFrame(sim, capture, settings, work, pass);
}

}  // namespace

void RenderViewer(const Image& capture, const LightSettings& settings, Image& out) {
    DisplaySimulation sim;
    sim.Prepare(capture.Width(), capture.Height());
    Image work;
    RenderOnto(sim, capture, settings, work, out);
}

void RenderClip(const Image& capture, const LightSettings& settings, Image& out) {
    DisplaySimulation sim;
    sim.Prepare(capture.Width(), capture.Height());
    Image work;
    Image canvas;
    RenderOnto(sim, capture, settings, work, canvas);
    if (!MakeClipImage(work, settings[kScale], out)) out = Image();
}

void RenderSheet(const Image& capture, const LightSettings& settings, Image& out) {
    const int width = capture.Width();
    const int height = capture.Height();
    out.Reset(width * kSheetColumns, height * kSheetRows, 24);
    DisplaySimulation sim;
    sim.Prepare(width, height);
    Image work;
    Image tile;
    DrawPass sheet(out);
    for (int row = 0; row < kSheetRows; ++row) {
        for (int column = 0; column < kSheetColumns; ++column) {
            LightSettings cell = settings;
            cell[kDisplayMode] = row;
            cell[kFilterMode] = column;
            RenderOnto(sim, capture, cell, work, tile);
            sheet.DrawImage(tile, column * width, row * height);
        }
    }
}

void RenderPicture(const Image& capture, const LightSettings& settings, OutputKind kind,
                   Image& out) {
    switch (kind) {
        case OutputKind::Viewer:
            RenderViewer(capture, settings, out);
            return;
        case OutputKind::Clip:
            RenderClip(capture, settings, out);
            return;
        case OutputKind::Sheet:
            RenderSheet(capture, settings, out);
            return;
    }
}

}  // namespace glintra::render
