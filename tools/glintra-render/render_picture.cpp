// render_picture.cpp - viewer, clip, sheet and side-by-side pictures (see
// render_picture.h).
#include "tools/glintra-render/render_picture.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>

#include "display/clip_image.h"
#include "display/draw.h"
#include "display/frame.h"
#include "display/palettes.h"
#include "tools/glintra-render/captions.h"
#include "tools/glintra-render/render_options.h"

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

bool IsSheetKind(PictureKind kind) {
    return kind.output == OutputKind::Sheet || kind.output == OutputKind::VisionSheet;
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
               PictureKind kind, Image& out, int left, Image& work, Image& tile) {
    const int width = capture.Width();
    const int height = capture.Height();
    const int pitch = height + CaptionRows(kind);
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
                     PictureKind kind, Image& out, int left, Image& work, Image& tile) {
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
void DrawSheetOf(PictureWork& w, const Image& capture, const LightSettings& settings,
                 PictureKind kind, Image& out, int left) {
    if (kind.output == OutputKind::VisionSheet) {
        DrawVisionSheet(w.sim, capture, settings, kind, out, left, w.work, w.tile);
    } else {
        DrawSheet(w.sim, capture, settings, kind, out, left, w.work, w.tile);
    }
}

}  // namespace

std::string TileCaption(const LightSettings& tile) {
    std::string light = LightName(tile[kFilterMode]);
    std::replace(light.begin(), light.end(), '-', ' ');
    std::string display = DisplayName(tile[kDisplayMode]);
    for (char& ch : display) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    return light + ", " + display;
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
    // The tiles cover the whole sheet.
    out.ReshapeForOverwrite(capture.Width() * kSheetColumns, PictureHeight(kind, capture.Height()),
                            24);
    DisplaySimulation sim;
    sim.Prepare(capture.Width(), capture.Height());
    Image work;
    Image tile;
    DrawSheet(sim, capture, settings, kind, out, 0, work, tile);
}

void RenderVisionSheet(const Image& capture, const LightSettings& settings, Image& out,
                       Vision vision) {
    const PictureKind kind{OutputKind::VisionSheet, false, false, vision};
    // The tiles cover the whole sheet.
    out.ReshapeForOverwrite(capture.Width() * kVisionKinds, PictureHeight(kind, capture.Height()),
                            24);
    DisplaySimulation sim;
    sim.Prepare(capture.Width(), capture.Height());
    Image work;
    Image tile;
    DrawVisionSheet(sim, capture, settings, kind, out, 0, work, tile);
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
    PictureWork work;
    RenderPicture(capture, settings, kind, made, work);
}

void RenderPicture(const Image& capture, const LightSettings& settings, PictureKind kind,
                   RenderedPicture& made, PictureWork& w) {
    const int width = capture.Width();
    const int height = capture.Height();
    if (!w.tablesBuilt) {
        PrepareTables(w.sim);
        w.tablesBuilt = true;
    }

    // The frame with the settings as given: the viewer's picture, and the
    // filtered picture and background of every kind. The viewer's picture
    // alone is drawn straight into what is written, a clip made straight
    // into it.
    const bool viewerAlone = kind.output == OutputKind::Viewer && !kind.compare;
    Image& viewer = viewerAlone ? made.picture : w.viewer;
    RenderOnto(w.sim, capture, settings, made.simulated, viewer, kind.vision);
    made.background = BackgroundColour(w.sim.frame, settings[kFiltersOff]);

    Image& clip = kind.compare ? w.clip : made.picture;
    if (kind.output == OutputKind::Clip) ClipOf(w.sim, made.simulated, settings, clip, kind.vision);
    if (!kind.compare) {
        if (IsSheetKind(kind)) {
            // The tiles (and their captions) cover the whole sheet.
            made.picture.ReshapeForOverwrite(width * CellColumns(kind), PictureHeight(kind, height),
                                             24);
            DrawSheetOf(w, capture, settings, kind, made.picture, 0);
        }
        return;
    }

    // Side by side: the input at the top left, the gap, then the picture.
    // A clip sits centred in height; it is at least 10 pixels a side, so
    // beside an input lower than that the picture is as high as the clip.
    // The picture is no wider than it needs to be. The background box covers
    // it all before anything is drawn.
    const int left = width + kCompareGap;
    const int rightWidth =
        kind.output == OutputKind::Clip ? clip.Width() : width * (CellColumns(kind) - 1);
    const int rightHeight =
        kind.output == OutputKind::Clip ? clip.Height() : PictureHeight(kind, height);
    const int pictureHeight = std::max(height, rightHeight);
    made.picture.ReshapeForOverwrite(left + rightWidth, pictureHeight, 24);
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
            DrawSheetOf(w, capture, settings, kind, made.picture, left);
            return;
    }
}

}  // namespace glintra::render
