// picture_kind.cpp - the shapes of glintra-render's pictures (see
// picture_kind.h).
#include "tools/glintra-render/picture_kind.h"

#include "tools/glintra-render/captions.h"

namespace glintra::render {
namespace {

bool IsSheet(PictureKind kind) {
    return kind.output == OutputKind::Sheet || kind.output == OutputKind::VisionSheet;
}

}  // namespace

int CellColumns(PictureKind kind) {
    const int columns = kind.output == OutputKind::Sheet         ? kSheetColumns
                        : kind.output == OutputKind::VisionSheet ? kVisionKinds
                                                                 : 1;
    // The input takes a column of its own, so a sheet with compare is 5 cells wide.
    return columns + (kind.compare ? 1 : 0);
}

int CellRows(PictureKind kind) {
    return kind.output == OutputKind::Sheet ? kSheetRows : 1;
}

int CaptionRows(PictureKind kind) {
    // labels has no effect on a single picture or a clip.
    return kind.labels && IsSheet(kind) ? CaptionRowHeight() : 0;
}

int PictureHeight(PictureKind kind, int height) {
    return CellRows(kind) * (height + CaptionRows(kind));
}

int MaxInputWidth(PictureKind kind) {
    // The gap is taken off before the division: a sheet with compare allows (8192 - 8) / 5 = 1636,
    // and 5 x 1636 + 8 = 8188 fits, while 1637 would give 8193.
    return (kMaxSide - (kind.compare ? kCompareGap : 0)) / CellColumns(kind);
}

int MaxInputHeight(PictureKind kind) {
    // PictureHeight solved for the input: each row of tiles gets an equal part of kMaxSide, 4096
    // for a sheet, and its caption comes out of that part.
    return kMaxSide / CellRows(kind) - CaptionRows(kind);
}

}  // namespace glintra::render
