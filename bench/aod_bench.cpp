// aod_bench.cpp - the always-on check's step for one frame of a recorded
// sequence: decode the PNG file's bytes, add the frame to the per-pixel runs,
// and with a report also measure it as shown on the AMOLED screen. The
// frames are always-on faces of 454 x 454 (about 6 % lit, anti-aliased
// edges, moving from frame to frame) as the PNG writer stores them. The
// target is at least 100 frames a second on one core (items_per_second).
#include "bench/bench_frames.h"

#if GLINTRA_BENCH_PNG

#include <cmath>
#include <string>
#include <vector>

#include "display/png_codec.h"
#include "tools/glintra-render/aod_run.h"
#include "tools/glintra-render/render_options.h"

namespace glintra::bench {
namespace {

// A low-power face at `minute`: twelve ticks, two hands, a small dot; grey
// levels fall off over one pixel at every edge.
Image AlwaysOnFace(int side, int minute) {
    Image face(side, side, 24);
    const double c = side / 2.0;
    const double pi = std::acos(-1.0);
    const auto handDistance = [&](double x, double y, double angle, double length) {
        const double dx = std::sin(angle), dy = -std::cos(angle);
        const double along = std::clamp((x - c) * dx + (y - c) * dy, 0.0, length);
        return std::hypot(x - c - along * dx, y - c - along * dy);
    };
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const double r = std::hypot(x - c, y - c);
            const double a = std::atan2(x - c, c - y);
            double d = 1e9;
            const double tick = std::remainder(a, pi / 6) * r;
            if (r > c * 0.82 && r < c * 0.95) d = std::abs(tick) - 2.5;
            d = std::min(d, handDistance(x, y, minute * pi / 30, c * 0.8) - 2.0);
            d = std::min(d, handDistance(x, y, minute * pi / 360, c * 0.5) - 4.0);
            const double level = std::clamp(1.0 - d, 0.0, 1.0);
            const auto v = unsigned(std::lround(level * 230));
            face.SetPixel(x, y, ComposeColour(v, v, v));
        }
    return face;
}

void BM_AodCheckFrame(benchmark::State& state) {
    const int side = int(state.range(0));
    const bool report = state.range(1) != 0;
    std::vector<std::vector<std::uint8_t>> files;
    for (int minute = 0; minute < 8; ++minute)
        files.push_back(render::EncodePng(AlwaysOnFace(side, minute * 7)));
    render::RenderOptions options;
    options.settings = render::DefaultRenderSettings();
    options.settings.SetDisplay(DisplayKind::Amoled);
    options.inputs = {"0000000.png"};
    render::AodFrames frames(options, report);
    std::string error;
    std::size_t next = 0;
    for (auto _ : state) {
        if (!frames.Add(files[next], 1, error)) state.SkipWithError(error.c_str());
        next = (next + 1) % files.size();
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()));
    state.counters["png_bytes"] = double(files.front().size());
}
BENCHMARK(BM_AodCheckFrame)
    ->ArgNames({"side", "report"})
    ->Args({454, 0})
    ->Args({454, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace glintra::bench

#endif
