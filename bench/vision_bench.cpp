// vision_bench.cpp - the colour-vision stage at 454 x 454 (and the other
// frame sizes), 24 and 32 bits, deutan at 64 %, against an OpenCV chain that
// computes the same bytes (opencv_vision_chain.h). Also the whole frame of frame_bench.cpp
// with and without the vision.
#include <cstring>

#include "bench/bench_frames.h"
#include "display/draw.h"
#include "display/frame.h"
#include "display/vision.h"

#if GLINTRA_BENCH_OPENCV
#include "bench/opencv_vision_chain.h"
#endif

namespace glintra::bench {
namespace {

constexpr Vision kDeutan64{VisionKind::Deutan, 64};

void BM_Vision(benchmark::State& state, int bits) {
    const Image source = NoiseFrame(int(state.range(0)), int(state.range(1)), bits);
    Image frame = source;
    VisionMapper mapper;
    for (auto _ : state) {
        // The stage maps in place. Mapped again and again, noise would run
        // together into fewer and fewer colours (a few thousand after a hundred
        // rounds), so every round starts from the noise, outside the timing.
        state.PauseTiming();
        std::memcpy(frame.Data(), source.Data(), source.SizeBytes());
        state.ResumeTiming();
        mapper.Apply(frame, kDeutan64);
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
    OpenCvVisionChain chain(kDeutan64, channels);
    for (auto _ : state) {
        // From the same noise every round, as the stage above.
        state.PauseTiming();
        std::memcpy(frame.Data(), source.Data(), source.SizeBytes());
        state.ResumeTiming();
        chain.Apply(mat);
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
        const Vision vision = state.range(2) == 0   ? Vision{}
                              : state.range(2) == 1 ? kDeutan64
                                                    : inTurn[frame++ & 1];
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
