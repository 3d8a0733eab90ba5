// picture_kind.h - the shapes of the pictures glintra-render makes: the
// kinds of output, the grid of a sheet, the largest side, and how large an
// input may be for its picture to stay within it.
//
//   const PictureKind kind{OutputKind::Sheet, /*compare=*/true};
//   if (width > MaxInputWidth(kind)) ... the sheet would be too wide ...
#pragma once

#include "display/vision.h"

namespace glintra::render {

// The largest picture read or written, per side. An input must be small
// enough that the picture made from it (a sheet, a comparison) stays within
// the same bounds.
inline constexpr int kMaxSide = 8192;

// The sheet's grid: columns are the lights in filterMode order (bright sun,
// dawn, cloudy, icy), rows the display modes (MIP, then AMOLED).
inline constexpr int kSheetColumns = 4;
inline constexpr int kSheetRows = 2;

// The width of the gap between the input and its simulation in a
// side-by-side picture.
inline constexpr int kCompareGap = 8;

enum class OutputKind {
    Viewer,       // the picture as the viewer shows it, at the input's size
    Clip,         // the reduced picture alone, as the clipboard copy exports it
    Sheet,        // the picture under all four lights in both display modes
    VisionSheet,  // the viewer's picture through each colour vision, in one row
};

// What is made of one input.
struct PictureKind {
    OutputKind output = OutputKind::Viewer;
    bool compare = false;  // the input first, then the picture, side by side
    bool labels = false;   // a caption under each tile of a sheet (captions.h)
    Vision vision = {};    // the eyes every picture is seen with (the vision sheet
                           // takes only the severity: it shows every kind)
};

// Columns and rows of input-sized cells that a picture of `kind` takes.
int CellColumns(PictureKind kind);
int CellRows(PictureKind kind);

// The rows a caption adds under each row of tiles of a sheet.
int CaptionRows(PictureKind kind);

// The height of the picture of `kind` made of an input `height` rows high
// (the input alone, for a clip: the clip's own height counts beside it).
int PictureHeight(PictureKind kind, int height);

// The largest input (per side) whose picture of this kind stays within
// kMaxSide x kMaxSide.
int MaxInputWidth(PictureKind kind);
int MaxInputHeight(PictureKind kind);

}  // namespace glintra::render
