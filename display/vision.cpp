// vision.cpp - the colour-vision stage (see vision.h).
#include "display/vision.h"

namespace glintra {

const char* VisionName(VisionKind kind) {
    switch (kind) {
        case VisionKind::Protan: return "protan";
        case VisionKind::Deutan: return "deutan";
        case VisionKind::Tritan: return "tritan";
        case VisionKind::Mono: return "mono";
        case VisionKind::None: break;
    }
    return "none";
}

void ApplyVision(Image& image, Vision vision) {
    if (!vision.ChangesPixels() || image.Empty()) return;
    // The models themselves arrive with the colour-vision work.
}

}  // namespace glintra
