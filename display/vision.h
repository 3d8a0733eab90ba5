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
//   VisionMapper mapper;              // for picture after picture (a viewer's frames)
//   mapper.ApplyToArea(canvas, v, left, top, width, height);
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
#include <memory>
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

// Maps pictures through a vision, keeping a cache of the colours it has
// mapped from one call to the next for as long as the vision stays the
// same: the frames a viewer shows one after another hold mostly the same
// colours, so a frame after the first maps few colours anew. The cache
// changes no byte. One mapper serves one thread at a time.
class VisionMapper {
  public:
    VisionMapper();
    ~VisionMapper();
    VisionMapper(VisionMapper&&) noexcept;
    VisionMapper& operator=(VisionMapper&&) noexcept;

    // Maps every pixel of a 24- or 32-bit image in place.
    void Apply(Image& image, Vision vision);

    // Maps the pixels of the area (left, top, width, height), picture rows
    // from the top, clipped to the image.
    void ApplyToArea(Image& image, Vision vision, int left, int top, int width, int height);

    struct Cache;  // the colours seen, and when the cache is worth using

  private:
    Cache& Colours();

    std::unique_ptr<Cache> cache_;  // made on first use
};

// VisionMapper().Apply for a single picture: its cache is given back at the end.
void ApplyVision(Image& image, Vision vision);

// VisionMapper().ApplyToArea for a single picture.
void ApplyVisionToArea(Image& image, Vision vision, int left, int top, int width, int height);

// What ApplyVision makes of a pixel of `colour` (alpha kept).
Colour ApplyVisionToColour(Colour colour, Vision vision);

}  // namespace glintra
