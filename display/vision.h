// vision.h - how a picture looks to people who see colours differently.
//
// ApplyVision maps every pixel of an image through a colour-vision model: the
// red-weak (protan), green-weak (deutan) and blue-weak (tritan) models of
// Machado, Oliveira and Fernandes (2009) at a severity of 0 to 100 %, or no
// colour vision at all (mono). The viewer and glintra-render apply it last,
// to the simulated picture as it is shown, before the overlay.
//
//   Vision v{VisionKind::Deutan, 64};
//   ApplyVision(picture, v);          // in place; alpha is left as it was
//
// Kind none, or severity 0, leaves every byte as it was.
#pragma once

#include "display/image.h"

namespace glintra {

enum class VisionKind : int { None = 0, Protan = 1, Deutan = 2, Tritan = 3, Mono = 4 };

inline constexpr int kVisionKinds = 5;
inline constexpr int kMaxSeverity = 100;

struct Vision {
    VisionKind kind = VisionKind::None;
    int severity = kMaxSeverity;  // per cent, 0..100

    bool ChangesPixels() const { return kind != VisionKind::None && severity > 0; }
    friend bool operator==(const Vision&, const Vision&) = default;
};

// "none", "protan", "deutan", "tritan", "mono".
const char* VisionName(VisionKind kind);

// Maps every pixel of a 24- or 32-bit image in place.
void ApplyVision(Image& image, Vision vision);

}  // namespace glintra
