// test_images.h - pictures the tests are made of: plain fills, noise, and
// screenshot-like captures with some structure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>

#include "display/colour.h"
#include "display/image.h"

namespace glintra {

// An image whose every byte (padding and alpha included) is drawn from `rng`.
inline Image NoiseImage(int width, int height, int bitsPerPixel, std::mt19937& rng) {
    Image image(width, height, bitsPerPixel);
    for (std::size_t i = 0; i < image.SizeBytes(); ++i) image.Data()[i] = std::uint8_t(rng());
    return image;
}

// A `width` x `height` image of `bitsPerPixel` bits, every pixel `colour`.
inline Image Filled(int width, int height, int bitsPerPixel, Colour colour) {
    Image image(width, height, bitsPerPixel);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.SetPixel(x, y, colour);
    return image;
}

// A screenshot-like picture: a dark face with coloured bands, a white dial
// and a few pure colours, `w` x `h`.
inline Image Screenshot(int w, int h) {
    Image img(w, h, 24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int dx = x - w / 2, dy = y - h / 2;
            Colour c = ComposeColour(20, 20, 30);
            if (y < h / 4) c = ComposeColour(255 * x / w, 40, 255 - 255 * x / w);
            if (dx * dx + dy * dy < (h / 4) * (h / 4)) c = 0xFFFFFF;
            if (y > h - 8) c = x < w / 3 ? 0x0000FF : x < 2 * w / 3 ? 0x00FF00 : 0xFF0000;
            img.SetPixel(x, y, c);
        }
    return img;
}

// A capture with simpler structure: colour bands across, a white right half.
inline Image BandedScreenshot(int w, int h) {
    Image img(w, h, 24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.SetPixel(x, y,
                         x >= w / 2 ? 0xFFFFFF : ComposeColour(13 * x % 256, 7 * y % 256, 90));
    return img;
}

}  // namespace glintra
