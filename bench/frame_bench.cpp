// frame_bench.cpp - one whole frame with the heaviest settings (AMOLED,
// blur 255, shown at scale 180) at every benchmark size, drawn onto a 24-bit
// canvas as the viewer's is; against a memcpy of the capture.
#include "bench/bench_frames.h"
#include "display/draw.h"
#include "display/frame.h"

namespace glintra::bench {
namespace {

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

}  // namespace
}  // namespace glintra::bench
