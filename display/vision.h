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
//
// The arithmetic: each 8-bit channel is decoded with the exact sRGB curve,
// the 3 x 3 matrix of the kind and severity is applied to the linear values,
// the result is clipped to 0..1, encoded with the exact sRGB curve and
// rounded to the nearest byte. SeeColour does this literally in double
// precision for one colour; ApplyVision gives the same bytes through tables.
#pragma once

#include <cstdint>
#include <string_view>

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
// Inline, so that the settings file can name a vision without the stage.
inline const char* VisionName(VisionKind kind) {
    switch (kind) {
        case VisionKind::Protan:
            return "protan";
        case VisionKind::Deutan:
            return "deutan";
        case VisionKind::Tritan:
            return "tritan";
        case VisionKind::Mono:
            return "mono";
        case VisionKind::None:
            break;
    }
    return "none";
}

// The kind that VisionName gives `name`; false for any other text.
bool ParseVisionKind(std::string_view name, VisionKind& kind);

// The linear-light matrix of a vision: rows are the output red, green and
// blue, columns the input red, green and blue. The identity for none or
// severity 0; a severity outside 0..100 is clamped.
struct VisionMatrix {
    double m[3][3];
};
VisionMatrix VisionMatrixFor(Vision vision);

// The exact sRGB curves: a byte to linear light (0..1), and linear light,
// clipped to 0..1, back to the nearest byte.
double SrgbToLinear(std::uint8_t byte);
std::uint8_t LinearToSrgb(double linear);

// One colour (0xAABBGGRR, alpha kept) as `vision` sees it, computed
// literally in double precision.
Colour SeeColour(Colour colour, Vision vision);

// Maps every pixel of a 24- or 32-bit image in place.
void ApplyVision(Image& image, Vision vision);

// What ApplyVision makes of a pixel of `colour` (alpha kept).
Colour ApplyVisionToColour(Colour colour, Vision vision);

// Maps the pixels of the area (left, top, width, height), picture rows
// from the top, clipped to the image.
void ApplyVisionToArea(Image& image, Vision vision, int left, int top, int width, int height);

}  // namespace glintra
