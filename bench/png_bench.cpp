// png_bench.cpp - glintra-render's PNG reader and writer on a frame: a MIP
// picture (64 colours, written with a palette) and a picture of noise (RGB,
// the worst case for zlib). Built when glintra-render is (libspng found).
#include "bench/bench_frames.h"

#if GLINTRA_BENCH_PNG

#include <string>
#include <vector>

#include "display/png_codec.h"

namespace glintra::bench {
namespace {

// The frame as a MIP screen shows it: noise mapped to 64 colours.
Image MipFrame(int width, int height) {
    Image frame = NoiseFrame(width, height, 24);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* p = frame.Row(y);
        for (int x = 0; x < width * 3; ++x) p[x] = std::uint8_t((p[x] >> 6) * 85);
    }
    return frame;
}

Image FrameOfKind(benchmark::State& state, bool mip) {
    const int w = int(state.range(0)), h = int(state.range(1));
    return mip ? MipFrame(w, h) : NoiseFrame(w, h, 24);
}

void BM_EncodePng(benchmark::State& state, bool mip) {
    const Image frame = FrameOfKind(state, mip);
    std::size_t size = 0;
    for (auto _ : state) {
        const std::vector<std::uint8_t> png = render::EncodePng(frame);
        size = png.size();
        benchmark::DoNotOptimize(png.data());
    }
    state.counters["bytes"] = double(size);
    CountBytes(state, frame);
}
BENCHMARK_CAPTURE(BM_EncodePng, MIP, true)->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_EncodePng, noise, false)->Apply(FrameSizes);

void BM_DecodePng(benchmark::State& state, bool mip) {
    const Image frame = FrameOfKind(state, mip);
    const std::vector<std::uint8_t> png = render::EncodePng(frame);
    Image out;
    std::string error;
    for (auto _ : state) {
        if (!render::DecodePng(png, 8192, 8192, out, error)) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(out.Data());
    }
    CountBytes(state, frame);
}
BENCHMARK_CAPTURE(BM_DecodePng, MIP, true)->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_DecodePng, noise, false)->Apply(FrameSizes);

}  // namespace
}  // namespace glintra::bench

#endif
