// stages_bench.cpp - each display-simulation stage on its own, with a
// memcpy of the same frame as the floor every stage is measured against.
#include <cstring>
#include <vector>

#include "bench/bench_frames.h"
#include "display/blur.h"
#include "display/frame_tables.h"
#include "display/palettes.h"
#include "display/pixel_map.h"
#include "display/resize.h"

namespace glintra::bench {
namespace {

// The source frame and the target buffer are made before the loop, so a round times the copy
// alone. DoNotOptimize and ClobberMemory make the compiler treat the copied bytes as used; without
// them it could drop a memcpy whose result nobody reads.
void BM_Memcpy(benchmark::State& state, int bits) {
    const Image frame = NoiseFrame(int(state.range(0)), int(state.range(1)), bits);
    std::vector<std::uint8_t> copy(frame.SizeBytes());
    for (auto _ : state) {
        std::memcpy(copy.data(), frame.Data(), frame.SizeBytes());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    CountBytes(state, frame);
}
// The first 24 only names the run, the second is passed as `bits`; width and height come from
// FrameSizes through range(0) and range(1).
BENCHMARK_CAPTURE(BM_Memcpy, 24, 24)->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_Memcpy, 32, 32)->Apply(FrameSizes);

// Times the palette and the level table together. The colour tables behind the palette are built
// once, before the loop, and no bytes are counted because no picture is involved.
void BM_Tables(benchmark::State& state) {
    ColourTables colours;
    BuildColourTables(colours);
    FrameTables frame;
    std::int64_t intensity = 0;
    for (auto _ : state) {
        BuildFramePalette(colours, Lighting::Cloudy, intensity, 3, frame);
        BuildLevelLut(3, frame);
        // Runs through 0 to 255 and wraps, as (255 + 1) & 255 is 0, so two rounds in a row never
        // build for the same intensity.
        intensity = (intensity + 1) & 255;
        benchmark::DoNotOptimize(frame.levelLut.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Tables);

FrameTables SampleTables() {
    ColourTables colours;
    BuildColourTables(colours);
    FrameTables frame;
    BuildFramePalette(colours, Lighting::BrightSun, 128, 0, frame);
    BuildLevelLut(0, frame);
    return frame;
}

// The tables are built once before the loop, which leaves only the filter in the timing.
// `displayMode` is cast to DisplayKind: the captures below pass 0 for MIP and 1 for AMOLED.
void BM_Map(benchmark::State& state, std::int64_t displayMode, int bits) {
    const FrameTables tables = SampleTables();
    const Image source = NoiseFrame(int(state.range(0)), int(state.range(1)), bits);
    Image frame = source;
    for (auto _ : state) {
        ApplyColourFilter(frame, tables, DisplayKind(displayMode));
        benchmark::DoNotOptimize(frame.Data());
        benchmark::ClobberMemory();
    }
    CountBytes(state, frame);
}
BENCHMARK_CAPTURE(BM_Map, MIP_24, 0, 24)->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_Map, MIP_32, 0, 32)->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_Map, AMOLED_24, 1, 24)->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_Map, AMOLED_32, 1, 32)->Apply(FrameSizes);

void BM_Blur(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    Image frame = NoiseFrame(width, height, 32);
    BlurBuffers buffers;
    buffers.Allocate(width, height);
    for (auto _ : state) {
        // The blur takes a third argument, range(2), so BlurSizes has to supply three values per
        // run.
        VisibilityBlur(frame, state.range(2), buffers);
        benchmark::DoNotOptimize(frame.Data());
        benchmark::ClobberMemory();
    }
    CountBytes(state, frame);
}
BENCHMARK(BM_Blur)->Apply(BlurSizes);

void BM_Mitchell(benchmark::State& state, int bits) {
    const int width = int(state.range(0)), height = int(state.range(1));
    const Image frame = NoiseFrame(width, height, bits);
    const ShownSize shown = ShownAt75(width, height);
    Image out;
    Resizer resizer;
    for (auto _ : state) {
        resizer.MitchellResize(frame, shown.width, shown.height, out);
        benchmark::DoNotOptimize(out.Data());
        benchmark::ClobberMemory();
    }
    // Counts the bytes of the source frame, not those of the resized `out`.
    CountBytes(state, frame);
}
BENCHMARK_CAPTURE(BM_Mitchell, 24, 24)->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_Mitchell, 32, 32)->Apply(FrameSizes);

}  // namespace
}  // namespace glintra::bench
