// bench_frames.h - the frames every benchmark runs on.
//
// Each stage is timed on the display sizes of the devices people simulate
// most: 260x260, 416x416, 454x454 round screens and an 800x480 rectangle.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>

#include "display/frame.h"
#include "display/image.h"

namespace glintra::bench {

// Registers width, height for every benchmark size.
inline void FrameSizes(benchmark::internal::Benchmark* b) {
    b->Args({260, 260})->Args({416, 416})->Args({454, 454})->Args({800, 480});
}

// Registers width, height, blur: every benchmark size at blur 1 (the
// smallest box) and at the blurs of the three reduced-visibility commands.
inline void BlurSizes(benchmark::internal::Benchmark* b) {
    for (int blur : {1, 85, 170, 255}) {
        b->Args({260, 260, blur})->Args({416, 416, blur})->Args({454, 454, blur});
        b->Args({800, 480, blur});
    }
}

// A picture of noise, so no stage profits from uniform input.
inline Image NoiseFrame(int width, int height, int bits) {
    Image image(width, height, bits);
    std::mt19937 rng(1234);
    for (std::size_t i = 0; i < image.SizeBytes(); ++i) image.Data()[i] = std::uint8_t(rng());
    return image;
}

// The reduced size that scale 180 (the 75 % command) shows a frame at.
// The settings of the whole-frame benchmarks: AMOLED under dawn, blur 255,
// the picture reduced to scale 180, blue filter 2.
inline LightSettings WholeFrameSettings() {
    LightSettings settings;
    settings.SetLight(Lighting::Dawn);
    settings.SetIntensity(128);
    settings.SetScale(180);
    settings.SetBlur(255);
    settings.SetDisplay(DisplayKind::Amoled);
    settings.SetBlueFilter(2);
    return settings;
}

inline ShownSize ShownAt75(int width, int height) {
    return ShownSizeFor(180, width, height);
}

inline void CountBytes(benchmark::State& state, const Image& frame) {
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(frame.SizeBytes()));
}

}  // namespace glintra::bench
