// frame_bench.cpp - one whole frame with the heaviest settings (AMOLED,
// blur 255, shown at scale 180) at every benchmark size, drawn onto a 24-bit
// canvas as the viewer's is; against a memcpy of the capture. With the
// always-on meter on, each frame's capture is also handed to the meter, as
// the viewer does once per capture, and its line taken after the frame is
// drawn (target: at most 10 % more than without). The meter counts on a
// worker thread of its own, so those cases run on wall time (the frame
// thread's time, waits for the worker included: "Time") and count the CPU
// of the whole process (frame thread and worker: "CPU").
#include <cstring>

#include "bench/bench_frames.h"
#include "display/draw.h"
#include "display/frame.h"
#include "viewer/aod_meter.h"

namespace glintra::bench {
namespace {

// An always-on frame: black but for every twelfth row of noise (8 % lit),
// those rows shifted by `shift`.
Image SparseFrame(int width, int height, int shift) {
    const Image noise = NoiseFrame(width, height, 24);
    Image image(width, height, 24);
    for (int y = shift; y < height; y += 12)
        std::memcpy(image.Row(y), noise.Row(y), std::size_t(width) * 3);
    return image;
}

// `image` with every byte inverted: another picture of the same size.
Image InvertedFrame(Image image) {
    for (std::size_t i = 0; i < image.SizeBytes(); ++i)
        image.Data()[i] = std::uint8_t(~image.Data()[i]);
    return image;
}

void BM_WholeFrame(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    const Image capture = NoiseFrame(width, height, 24);
    DisplaySimulation sim;
    sim.Prepare(width, height);
    const LightSettings settings = WholeFrameSettings();
    Image work;
    Image canvas(width, height, 24);
    for (auto _ : state) {
        DrawPass pass(canvas);
        RenderFrame(sim, capture, settings, work, pass);
        benchmark::DoNotOptimize(canvas.Data());
        benchmark::ClobberMemory();
    }
    CountBytes(state, capture);
}
BENCHMARK(BM_WholeFrame)->Apply(FrameSizes);

// changing 0: every capture the same, as an always-on face shows for a
// minute (the meter compares it with the one before); 1: every capture new,
// the most the meter can cost (each one goes through the per-pixel runs);
// 2: every capture a new always-on frame, mostly black.
void BM_WholeFrameWithMeter(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    const bool changing = state.range(2) != 0;
    const Image captures[2] = {
        state.range(2) == 2 ? SparseFrame(width, height, 0) : NoiseFrame(width, height, 24),
        state.range(2) == 2 ? SparseFrame(width, height, 6)
                            : InvertedFrame(NoiseFrame(width, height, 24))};
    std::size_t next = 0;
    DisplaySimulation sim;
    sim.Prepare(width, height);
    const LightSettings settings = WholeFrameSettings();
    Image work;
    Image canvas(width, height, 24);
    AodMeter meter;
    std::int64_t clockMs = 0;
    meter.Start(width, height, clockMs);
    for (auto _ : state) {
        clockMs += 250;  // the captures of auto update
        const Image& capture = captures[next];
        if (changing) next ^= 1;
        meter.AddCapture(capture, clockMs);
        DrawPass pass(canvas);
        RenderFrame(sim, capture, settings, work, pass);
        std::string line = meter.BarLine();
        benchmark::DoNotOptimize(line.data());
        benchmark::DoNotOptimize(canvas.Data());
        benchmark::ClobberMemory();
    }
    CountBytes(state, captures[0]);
}
BENCHMARK(BM_WholeFrameWithMeter)->Apply([](benchmark::internal::Benchmark* b) {
    b->UseRealTime()->MeasureProcessCPUTime();
    for (const int changing : {0, 1, 2})
        b->Args({260, 260, changing})
            ->Args({416, 416, changing})
            ->Args({454, 454, changing})
            ->Args({800, 480, changing});
});

// The meter alone on the captures of BM_WholeFrameWithMeter (the same three
// kinds), each capture handed over and its line waited for, so that its own
// cost shows beside the frame's: "CPU" is the meter's total per capture.
void BM_AodMeterCapture(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    const bool changing = state.range(2) != 0;
    const Image captures[2] = {
        state.range(2) == 2 ? SparseFrame(width, height, 0) : NoiseFrame(width, height, 24),
        state.range(2) == 2 ? SparseFrame(width, height, 6)
                            : InvertedFrame(NoiseFrame(width, height, 24))};
    std::size_t next = 0;
    AodMeter meter;
    std::int64_t clockMs = 0;
    meter.Start(width, height, clockMs);
    for (auto _ : state) {
        clockMs += 250;
        const Image& capture = captures[next];
        if (changing) next ^= 1;
        meter.AddCapture(capture, clockMs);
        std::string line = meter.BarLine();
        benchmark::DoNotOptimize(line.data());
        benchmark::ClobberMemory();
    }
    CountBytes(state, captures[0]);
}
BENCHMARK(BM_AodMeterCapture)->Apply([](benchmark::internal::Benchmark* b) {
    b->UseRealTime()->MeasureProcessCPUTime();
    for (const int changing : {0, 1, 2}) b->Args({454, 454, changing});
});

}  // namespace
}  // namespace glintra::bench
