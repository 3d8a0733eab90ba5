// test_images.h - pictures the display tests are made of.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>

#include "display/image.h"

namespace glintra {

// An image whose every byte (padding and alpha included) is drawn from `rng`.
inline Image NoiseImage(int width, int height, int bitsPerPixel, std::mt19937& rng) {
    Image image(width, height, bitsPerPixel);
    for (std::size_t i = 0; i < image.SizeBytes(); ++i) image.Data()[i] = std::uint8_t(rng());
    return image;
}

}  // namespace glintra
