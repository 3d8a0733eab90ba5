// vision_bench.cpp - the colour-vision stage at 454 x 454 (and the other
// frame sizes), 24 and 32 bits, deutan at 64 %, against an OpenCV chain that
// computes the same bytes: a lookup to float linear light, the 3 x 3
// transform, the clip to 0..1, the exact sRGB encode with pow, and the
// conversion back to rounded bytes. Also the whole frame of frame_bench.cpp
// with and without the vision.
#include <cstring>

#include "bench/bench_frames.h"
#include "display/draw.h"
#include "display/frame.h"
#include "display/vision.h"

#if GLINTRA_BENCH_OPENCV
#include <opencv2/core.hpp>
#endif

namespace glintra::bench {
namespace {

constexpr Vision kDeutan64{VisionKind::Deutan, 64};

void BM_Vision(benchmark::State& state, int bits) {
    const Image source = NoiseFrame(int(state.range(0)), int(state.range(1)), bits);
    Image frame = source;
    for (auto _ : state) {
        // The stage maps in place. Mapped again and again, noise would run
        // together into fewer and fewer colours (a few thousand after a hundred
        // rounds), so every round starts from the noise, outside the timing.
        state.PauseTiming();
        std::memcpy(frame.Data(), source.Data(), source.SizeBytes());
        state.ResumeTiming();
        ApplyVision(frame, kDeutan64);
        benchmark::DoNotOptimize(frame.Data());
        benchmark::ClobberMemory();
    }
    CountBytes(state, frame);
}
BENCHMARK_CAPTURE(BM_Vision, 24, 24)->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_Vision, 32, 32)->Apply(FrameSizes);

#if GLINTRA_BENCH_OPENCV
void BM_PeerVisionChain(benchmark::State& state, int bits) {
    cv::setNumThreads(1);
    const Image source = NoiseFrame(int(state.range(0)), int(state.range(1)), bits);
    Image frame = source;
    const int channels = bits / 8;
    cv::Mat mat(frame.Height(), frame.Width(), channels == 4 ? CV_8UC4 : CV_8UC3, frame.Data(),
                frame.Stride());
    cv::Mat lut(1, 256, CV_32F);
    for (int i = 0; i < 256; ++i) lut.at<float>(i) = float(SrgbToLinear(std::uint8_t(i)));
    // The pixels are blue, green, red (and alpha): the matrix in that order,
    // alpha passed through.
    const VisionMatrix vm = VisionMatrixFor(kDeutan64);
    cv::Mat m = cv::Mat::zeros(channels, channels, CV_32F);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m.at<float>(2 - i, 2 - j) = float(vm.m[i][j]);
    if (channels == 4) m.at<float>(3, 3) = 1.0f;
    cv::Mat linear, mixed, curve, low, lowMask, out;
    for (auto _ : state) {
        // From the same noise every round, as the stage above.
        state.PauseTiming();
        std::memcpy(frame.Data(), source.Data(), source.SizeBytes());
        state.ResumeTiming();
        cv::LUT(mat, lut, linear);
        cv::transform(linear, mixed, m);
        cv::min(mixed, 1.0, mixed);
        cv::max(mixed, 0.0, mixed);
        cv::pow(mixed, 1.0 / 2.4, curve);
        curve = curve * 1.055 - 0.055;
        low = mixed * 12.92;
        cv::compare(mixed, 0.0031308, lowMask, cv::CMP_LE);
        low.copyTo(curve, lowMask);
        curve.convertTo(mat, mat.type(), 255.0);
        benchmark::DoNotOptimize(frame.Data());
        benchmark::ClobberMemory();
    }
    CountBytes(state, frame);
}
BENCHMARK_CAPTURE(BM_PeerVisionChain, 24, 24)->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_PeerVisionChain, 32, 32)->Apply(FrameSizes);
#endif

// The heaviest frame of frame_bench.cpp, without a vision (0), with deutan
// at 64 % (1), and with deutan at 64 and 65 % in turn (2): the stage keeps
// the colours it has seen while the vision stays the same, so 2 shows the
// cost of a frame that finds none of its colours known.
void BM_WholeFrameVision(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    const Vision inTurn[2] = {kDeutan64, {VisionKind::Deutan, 65}};
    int frame = 0;
    const Image capture = NoiseFrame(width, height, 24);
    DisplaySimulation sim;
    sim.Prepare(width, height);
    const LightSettings settings = WholeFrameSettings();
    Image work;
    Image canvas(width, height, 24);
    for (auto _ : state) {
        const Vision vision = state.range(2) == 0 ? Vision{} : state.range(2) == 1 ? kDeutan64 : inTurn[frame++ & 1];
        DrawPass pass(canvas);
        RenderFrame(sim, capture, settings, work, pass, vision);
        benchmark::DoNotOptimize(canvas.Data());
        benchmark::ClobberMemory();
    }
    CountBytes(state, capture);
}
BENCHMARK(BM_WholeFrameVision)
    ->Args({454, 454, 0})
    ->Args({454, 454, 1})
    ->Args({454, 454, 2})
    ->Args({800, 480, 0})
    ->Args({800, 480, 1})
    ->Args({800, 480, 2});

}  // namespace
}  // namespace glintra::bench
