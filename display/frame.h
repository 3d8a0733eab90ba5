// frame.h - composes one shown frame from a capture of the simulator.
//
// RenderFrame turns the capture into the working picture (a plain copy, or a
// 32-bit copy when the visibility blur is on), maps its colours to the
// simulated screen and blurs it while the filters are on, and draws it onto
// the canvas: at full size for scale 255, otherwise reduced to the shown size
// and centred on a background box. A colour vision, when one is chosen, is
// applied last to what was drawn, background included. The canvas pass is
// left open in the default mode, so the overlay is drawn on top in the same
// pass.
//
//   DisplaySimulation sim(platform.Halftone()); // nullptr: no halftone stretch
//   sim.Prepare(width, height);                 // once, for the capture size
//   ...
//   DrawPass pass(canvas, &fonts);              // per frame
//   RenderFrame(sim, capture, settings, work, pass);
//   DrawOverlay(pass, ...);
//
// `work` keeps the last frame's filtered picture at full size; the clipboard
// export copies it. The simulation owns every buffer and cache a frame
// needs, so a frame after the first allocates nothing; one simulation serves
// one thread at a time.
#pragma once

#include <cstdint>

#include "display/blur.h"
#include "display/draw.h"
#include "display/frame_tables.h"
#include "display/image.h"
#include "display/light_settings.h"
#include "display/palettes.h"
#include "display/resize.h"
#include "display/vision.h"

namespace glintra {

// The scale setting that shows the picture at full size, unreduced.
inline constexpr std::int64_t kFullScale = 255;

struct ShownSize {
    int width;
    int height;
    friend bool operator==(const ShownSize&, const ShownSize&) = default;
};

// A reduced picture is shown at (scale + kShownShareOffset) /
// kShownShareDivisor of its size: scale 0 at 15 %, 105 at 50 %.
inline constexpr std::int64_t kShownShareOffset = 45;
inline constexpr std::int64_t kShownShareDivisor = 300;

// The size at which a width x height picture is shown for `scale` 0..254:
// each side becomes side * (scale + 45) / 300, truncated, but 10 whenever
// side * (scale + 45) is not above 2999. A scale of 255 (or more) is full size.
ShownSize ShownSizeFor(std::int64_t scale, int width, int height);

// The colour behind a reduced picture: the colour MIP white is shown in this
// frame while the filters are on, plain white while they are off.
Colour BackgroundColour(const FrameTables& frame, bool filtersOff);

// Everything the display simulation keeps for a whole run.
struct DisplaySimulation {
    // `halftone` is the platform's halftone stretch for reduced pictures
    // (see resize.h), or nullptr for the cubic filter alone.
    explicit DisplaySimulation(HalftoneStretch halftone = nullptr) : resizer(halftone) {}

    ColourTables colours;  // constant screen and lighting tables
    FrameTables frame;     // per-frame palette and AMOLED levels (last frame's)
    BlurBuffers blur;      // working memory of the visibility blur
    Resizer resizer;       // the reduction to the shown size, with its working memory
    Image scaled;          // the reduced picture, its storage reused from frame to frame
    VisionMapper seen;     // the colour vision, with its cache of colours seen

    // Builds the constant tables and sizes the blur buffers for pictures of
    // width x height. Call once before the first frame.
    void Prepare(int width, int height);
};

// Composes the frame: makes `work` from `capture` (a copy of the same depth,
// or, when blur is not 0 and the capture is not 32 bits deep, a 32-bit copy
// with alpha 255; its storage is reused from frame to frame), maps and blurs
// it when the filters are on, and draws it onto the pass's target. Then
// `vision` maps the pass's whole target (the picture and its background; the
// overlay comes later). `work` stays without the vision: the clipboard export
// applies it to its own reduced copy. The pass is in the default mode
// afterwards.
void RenderFrame(DisplaySimulation& sim, const Image& capture, const LightSettings& settings,
                 Image& work, DrawPass& canvas, Vision vision = {});

}  // namespace glintra
