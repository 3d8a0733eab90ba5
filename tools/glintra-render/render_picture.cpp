// render_picture.cpp - viewer, clip, sheet and side-by-side pictures (see
// render_picture.h).
#include "tools/glintra-render/render_picture.h"

#include <algorithm>
#include <string>

#include "display/clip_image.h"
#include "display/draw.h"
#include "display/frame.h"
#include "display/palettes.h"
#include "tools/glintra-render/captions.h"

namespace glintra::render {
namespace {

// Builds the simulation's constant tables. Its blur buffers are left to the
// first frame that blurs (the frame makes them when they do not fit), so that
// a picture without blur does not take four bytes a pixel more for them.
void PrepareTables(DisplaySimulation& sim) {
    BuildColourTables(sim.colours);
}

// Renders one frame onto `canvas` (the capture's size, 24 bits), leaving the
// filtered picture in `work`. The frame covers the whole canvas (the picture
// at full size, or the background with the reduced picture on it), so the
// canvas's old bytes are not cleared first.
void RenderOnto(DisplaySimulation& sim, const Image& capture, const LightSettings& settings,
                Image& work, Image& canvas, Vision vision) {
    canvas.ReshapeForOverwrite(capture.Width(), capture.Height(), 24);
    DrawPass pass(canvas);
    RenderFrame(sim, capture, settings, work, pass, vision);
}

void ClipOf(DisplaySimulation& sim, const Image& work, const LightSettings& settings, Image& out,
            Vision vision) {
    if (!MakeClipImage(sim, work, settings[kScale], out, vision)) out = Image();
}

bool IsSheet(PictureKind kind) {
    return kind.output == OutputKind::Sheet || kind.output == OutputKind::VisionSheet;
}

// The rows a caption adds under each row of tiles of a sheet.
int CaptionRows(PictureKind kind) {
    return kind.labels && IsSheet(kind) ? CaptionRowHeight() : 0;
}

// The caption of a tile of the vision sheet: its vision, with the severity
// where it matters ("deutan 64 %").
std::string VisionCaption(Vision vision) {
    if (vision.kind == VisionKind::None) return VisionName(vision.kind);
    return std::string(VisionName(vision.kind)) + " " + std::to_string(vision.severity) + " %";
}

// The 4 x 2 tiles of the sheet, drawn onto `out` from (left, 0), each with
// its caption under it when kind.labels is set.
void DrawSheet(DisplaySimulation& sim, const Image& capture, const LightSettings& settings,
               PictureKind kind, Image& out, int left) {
    const int width = capture.Width();
    const int height = capture.Height();
    const int pitch = height + CaptionRows(kind);
    Image work;
    Image tile;
    DrawPass sheet(out);
    for (int row = 0; row < kSheetRows; ++row) {
        for (int column = 0; column < kSheetColumns; ++column) {
            LightSettings cell = settings;
            cell[kDisplayMode] = row;
            cell[kFilterMode] = column;
            RenderOnto(sim, capture, cell, work, tile, kind.vision);
            sheet.DrawImage(tile, left + column * width, row * pitch);
            if (kind.labels) {
                std::string caption = TileCaption(cell);
                if (kind.vision.ChangesPixels()) caption += ", " + VisionCaption(kind.vision);
                DrawCaption(out, left + column * width, row * pitch + height, width, caption);
            }
        }
    }
}

// The kVisionKinds tiles of the vision sheet, drawn onto `out` from (left, 0),
// each with its caption under it when kind.labels is set.
void DrawVisionSheet(DisplaySimulation& sim, const Image& capture, const LightSettings& settings,
                     PictureKind kind, Image& out, int left) {
    Image work;
    Image tile;
    DrawPass sheet(out);
    for (int k = 0; k < kVisionKinds; ++k) {
        const Vision vision{VisionKind(k), kind.vision.severity};
        RenderOnto(sim, capture, settings, work, tile, vision);
        sheet.DrawImage(tile, left + k * capture.Width(), 0);
        if (kind.labels) {
            DrawCaption(out, left + k * capture.Width(), capture.Height(), capture.Width(),
                        VisionCaption(vision));
        }
    }
}

// The sheet of `kind` drawn onto `out` from (left, 0).
void DrawSheetOf(DisplaySimulation& sim, const Image& capture, const LightSettings& settings,
                 PictureKind kind, Image& out, int left) {
    if (kind.output == OutputKind::VisionSheet) {
        DrawVisionSheet(sim, capture, settings, kind, out, left);
    } else {
        DrawSheet(sim, capture, settings, kind, out, left);
    }
}

// Columns and rows of input-sized cells that a picture of `kind` takes.
int CellColumns(PictureKind kind) {
    const int columns = kind.output == OutputKind::Sheet         ? kSheetColumns
                        : kind.output == OutputKind::VisionSheet ? kVisionKinds
                                                                 : 1;
    return columns + (kind.compare ? 1 : 0);
}
int CellRows(PictureKind kind) {
    return kind.output == OutputKind::Sheet ? kSheetRows : 1;
}

// The height of the picture of `kind` made of an input `height` rows high
// (the input alone, for a clip: the clip's own height counts beside it).
int PictureHeight(PictureKind kind, int height) {
    return CellRows(kind) * (height + CaptionRows(kind));
}

}  // namespace

int MaxInputWidth(PictureKind kind) {
    return (kMaxSide - (kind.compare ? kCompareGap : 0)) / CellColumns(kind);
}

int MaxInputHeight(PictureKind kind) {
    return kMaxSide / CellRows(kind) - CaptionRows(kind);
}

void RenderViewer(const Image& capture, const LightSettings& settings, Image& out, Vision vision) {
    DisplaySimulation sim;
    sim.Prepare(capture.Width(), capture.Height());
    Image work;
    RenderOnto(sim, capture, settings, work, out, vision);
}

void RenderClip(const Image& capture, const LightSettings& settings, Image& out, Vision vision) {
    DisplaySimulation sim;
    sim.Prepare(capture.Width(), capture.Height());
    Image work;
    Image canvas;
    RenderOnto(sim, capture, settings, work, canvas, {});
    ClipOf(sim, work, settings, out, vision);
}

void RenderSheet(const Image& capture, const LightSettings& settings, Image& out, Vision vision) {
    const PictureKind kind{OutputKind::Sheet, false, false, vision};
    out.Reset(capture.Width() * kSheetColumns, PictureHeight(kind, capture.Height()), 24);
    DisplaySimulation sim;
    sim.Prepare(capture.Width(), capture.Height());
    DrawSheet(sim, capture, settings, kind, out, 0);
}

void RenderVisionSheet(const Image& capture, const LightSettings& settings, Image& out,
                       Vision vision) {
    const PictureKind kind{OutputKind::VisionSheet, false, false, vision};
    out.Reset(capture.Width() * kVisionKinds, PictureHeight(kind, capture.Height()), 24);
    DisplaySimulation sim;
    sim.Prepare(capture.Width(), capture.Height());
    DrawVisionSheet(sim, capture, settings, kind, out, 0);
}

void RenderPicture(const Image& capture, const LightSettings& settings, OutputKind kind, Image& out,
                   Vision vision) {
    switch (kind) {
        case OutputKind::Viewer:
            RenderViewer(capture, settings, out, vision);
            return;
        case OutputKind::Clip:
            RenderClip(capture, settings, out, vision);
            return;
        case OutputKind::Sheet:
            RenderSheet(capture, settings, out, vision);
            return;
        case OutputKind::VisionSheet:
            RenderVisionSheet(capture, settings, out, vision);
            return;
    }
}

void RenderPicture(const Image& capture, const LightSettings& settings, PictureKind kind,
                   RenderedPicture& made) {
    const int width = capture.Width();
    const int height = capture.Height();
    DisplaySimulation sim;
    PrepareTables(sim);

    // The frame with the settings as given: the viewer's picture, and the
    // filtered picture and background of every kind.
    Image viewer;
    RenderOnto(sim, capture, settings, made.simulated, viewer, kind.vision);
    made.background = BackgroundColour(sim.frame, settings[kFiltersOff]);

    Image clip;
    if (kind.output == OutputKind::Clip) ClipOf(sim, made.simulated, settings, clip, kind.vision);
    if (!kind.compare) {
        switch (kind.output) {
            case OutputKind::Viewer:
                made.picture = std::move(viewer);
                return;
            case OutputKind::Clip:
                made.picture = std::move(clip);
                return;
            case OutputKind::Sheet:
            case OutputKind::VisionSheet:
                made.picture.Reset(width * CellColumns(kind), PictureHeight(kind, height), 24);
                DrawSheetOf(sim, capture, settings, kind, made.picture, 0);
                return;
        }
        return;
    }

    // Side by side: the input at the top left, the gap, then the picture.
    // A clip sits centred in height; it is at least 10 pixels a side, so
    // beside an input lower than that the picture is as high as the clip.
    // The picture is no wider than it needs to be.
    const int left = width + kCompareGap;
    const int rightWidth =
        kind.output == OutputKind::Clip ? clip.Width() : width * (CellColumns(kind) - 1);
    const int rightHeight =
        kind.output == OutputKind::Clip ? clip.Height() : PictureHeight(kind, height);
    const int pictureHeight = std::max(height, rightHeight);
    made.picture.Reset(left + rightWidth, pictureHeight, 24);
    DrawPass pass(made.picture);
    pass.FillBox(0, 0, made.picture.Width(), made.picture.Height(), made.background);
    pass.DrawImage(capture, 0, 0);
    if (CaptionRows(kind) > 0) DrawCaption(made.picture, 0, height, width, kInputCaption);
    switch (kind.output) {
        case OutputKind::Viewer:
            pass.DrawImage(viewer, left, 0);
            return;
        case OutputKind::Clip:
            pass.DrawImage(clip, left, (pictureHeight - clip.Height()) / 2);
            return;
        case OutputKind::Sheet:
        case OutputKind::VisionSheet:
            DrawSheetOf(sim, capture, settings, kind, made.picture, left);
            return;
    }
}

}  // namespace glintra::render
