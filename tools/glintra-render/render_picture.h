// render_picture.h - the pictures glintra-render writes, made with the
// viewer's own frame composition.
//
//   Image out;
//   RenderPicture(capture, settings, OutputKind::Viewer, out);
//
//   RenderedPicture made;                        // with --compare, --report
//   RenderPicture(capture, settings, {OutputKind::Sheet, true}, made);
#pragma once

#include <string>

#include "display/colour.h"
#include "display/frame.h"
#include "display/image.h"
#include "display/light_settings.h"
#include "tools/glintra-render/picture_kind.h"

namespace glintra::render {

struct RenderedPicture {
    Image picture;          // what is written
    Image simulated;        // the input filtered with the settings, at full size (no
                            // reduction), before any colour vision
    Colour background = 0;  // the colour behind a reduced picture in this frame
};

// The working memory of RenderPicture, kept by a caller that renders many
// pictures so that each reuses the buffers of the one before: the display
// simulation and its tables, the viewer's canvas, the clip, and a sheet's
// working picture and tile.
struct PictureWork {
    DisplaySimulation sim;
    bool tablesBuilt = false;
    Image viewer;
    Image clip;
    Image work;
    Image tile;
};

// The picture as the viewer shows it: the input's size, the reduced picture
// centred on its background, no overlay.
void RenderViewer(const Image& capture, const LightSettings& settings, Image& out,
                  Vision vision = {});

// The picture as the clipboard copy exports it: the filtered picture alone,
// reduced to the shown size.
void RenderClip(const Image& capture, const LightSettings& settings, Image& out,
                Vision vision = {});

// The viewer's picture for every light and display mode, in one image of
// 4 x 2 tiles of the input's size.
void RenderSheet(const Image& capture, const LightSettings& settings, Image& out,
                 Vision vision = {});

// The viewer's picture through each colour vision at the severity of
// `vision`, in one row of kVisionKinds tiles of the input's size: none,
// protan, deutan, tritan, mono.
void RenderVisionSheet(const Image& capture, const LightSettings& settings, Image& out,
                       Vision vision = {});

// One of the four, as `kind` says.
void RenderPicture(const Image& capture, const LightSettings& settings, OutputKind kind, Image& out,
                   Vision vision = {});

// The picture of `kind`, with the input beside it when kind.compare is set:
// the input at the top left, kCompareGap columns of the background colour,
// then the picture (a clip centred in height; the picture is as high as the
// taller of the two). With kind.labels a sheet has a caption row under each
// row of tiles, and the input beside it is captioned kInputCaption. Also
// fills `made.simulated`
// and `made.background`.
void RenderPicture(const Image& capture, const LightSettings& settings, PictureKind kind,
                   RenderedPicture& made);
// The same with the working memory of `work` (and of `made`), reused.
void RenderPicture(const Image& capture, const LightSettings& settings, PictureKind kind,
                   RenderedPicture& made, PictureWork& work);

// The caption of a tile of --sheet: its light and display ("bright sun, MIP").
std::string TileCaption(const LightSettings& tile);

}  // namespace glintra::render
