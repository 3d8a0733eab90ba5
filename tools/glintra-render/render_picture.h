// render_picture.h - the pictures glintra-render writes, made with the
// viewer's own frame composition.
//
//   Image out;
//   RenderPicture(capture, settings, OutputKind::Viewer, out);
#pragma once

#include "display/image.h"
#include "settings/light_settings.h"
#include "tools/glintra-render/render_options.h"

namespace glintra::render {

// The picture as the viewer shows it: the input's size, the reduced picture
// centred on its background, no overlay.
void RenderViewer(const Image& capture, const LightSettings& settings, Image& out);

// The picture as the clipboard copy exports it: the filtered picture alone,
// reduced to the shown size.
void RenderClip(const Image& capture, const LightSettings& settings, Image& out);

// The viewer's picture for every light and display mode, in one image of
// 4 x 2 tiles of the input's size.
void RenderSheet(const Image& capture, const LightSettings& settings, Image& out);

// One of the three, as `kind` says.
void RenderPicture(const Image& capture, const LightSettings& settings, OutputKind kind,
                   Image& out);

}  // namespace glintra::render
