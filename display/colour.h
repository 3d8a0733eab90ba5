// colour.h - the colour value used everywhere in Glintra Light.
//
// A colour value is 32 bits written 0xAABBGGRR: red in byte 0, green in
// byte 1, blue in byte 2 and alpha in byte 3 (255 opaque, 0 transparent,
// where an operation uses it). ComposeColour(r, g, b) gives r + 256 g +
// 65536 b with alpha 0. Stored pixels (see image.h) keep their bytes in
// the order blue, green, red, alpha; Image::Pixel converts between the two.
#pragma once

#include <cstdint>

namespace glintra {

using Colour = std::uint32_t;

constexpr Colour ComposeColour(unsigned r, unsigned g, unsigned b) {
    return Colour(r) | (Colour(g) << 8) | (Colour(b) << 16);
}
constexpr Colour ComposeColour(unsigned r, unsigned g, unsigned b, unsigned a) {
    return ComposeColour(r, g, b) | (Colour(a) << 24);
}
constexpr unsigned RedOf(Colour c) {
    return c & 0xFFu;
}
constexpr unsigned GreenOf(Colour c) {
    return (c >> 8) & 0xFFu;
}
constexpr unsigned BlueOf(Colour c) {
    return (c >> 16) & 0xFFu;
}
constexpr unsigned AlphaOf(Colour c) {
    return c >> 24;
}
constexpr Colour WithoutAlpha(Colour c) {
    return c & 0x00FFFFFFu;
}

// Per-channel mix of a and b with weight w (0..255) for b: each channel is
// (b * w + a * (255 - w)) >> 8, alpha 0. The divisor is 256 on purpose, so
// mixing 255 with 255 gives 254.
constexpr Colour ChannelBlend(Colour a, Colour b, unsigned w) {
    const unsigned inv = 255u - w;
    return ComposeColour((RedOf(b) * w + RedOf(a) * inv) >> 8,
                         (GreenOf(b) * w + GreenOf(a) * inv) >> 8,
                         (BlueOf(b) * w + BlueOf(a) * inv) >> 8);
}

}  // namespace glintra
