// frame_bench.cpp - one whole frame: the heaviest settings on a 454x454
// capture (AMOLED, blur 255, shown at scale 180), against a memcpy of the
// capture.
#include "bench/bench_frames.h"
#include "display/draw.h"
#include "display/frame.h"

namespace glintra::bench {
namespace {

void BM_WholeFrame(benchmark::State& state) {
    const int side = 454;
    const Image capture = NoiseFrame(side, side, 24);
    DisplaySimulation sim;
    sim.Prepare(side, side);
    LightSettings settings;
    settings[kFilterMode] = 1;
    settings[kIntensity] = 128;
    settings[kScale] = 180;
    settings[kBlur] = 255;
    settings[kDisplayMode] = 1;
    settings[kBlueFilter] = 2;
    Image work;
    Image canvas(side, side, 32);
    for (auto _ : state) {
        DrawPass pass(canvas);
        RenderFrame(sim, capture, settings, work, pass);
        benchmark::DoNotOptimize(canvas.Data());
        benchmark::ClobberMemory();
    }
    CountBytes(state, capture);
}
BENCHMARK(BM_WholeFrame);

}  // namespace
}  // namespace glintra::bench
