// x11_frame_bench.cpp - one frame of the Linux viewer on a real X server.
//
// Times what the X11 layer adds to every frame at the simulator's size: the
// capture of a covered window (its Composite pixmap read through MIT-SHM, or
// GetImage where the server has no shared memory) and the present of the
// composed frame, and the whole frame with the heaviest filter chain in
// between. Runs on $DISPLAY; bench/x11-frame.sh starts a private Xvfb.
//
//   DISPLAY=:80 build/native/bench/glintra_x11_bench
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_frames.h"
#include "capture/simulator.h"
#include "display/draw.h"
#include "display/frame.h"
#include "platform/x11/connection.h"
#include "platform/x11/window_system_x11.h"

namespace glintra {
namespace {

using namespace bench;
using x11::X11Connection;
using x11::X11WindowSystem;

// A simulator stand-in: a window showing `picture`, and the viewer's window
// with its canvas, both mapped, the viewer on top covering it.
struct Scene {
    std::unique_ptr<X11Connection> x;
    std::unique_ptr<X11WindowSystem> windows;
    std::unique_ptr<X11WindowSystem> simulatorWindows;  // another program's, to the viewer
    WindowHandle simulator = kNoWindow;
    WindowHandle simulatorCanvas = kNoWindow;
    WindowHandle viewer = kNoWindow;
    WindowHandle canvas = kNoWindow;

    bool Open(int width, int height, std::string& error) {
        x = X11Connection::Open(error);
        if (!x) return false;
        windows = std::make_unique<X11WindowSystem>(*x);
        simulatorWindows = std::make_unique<X11WindowSystem>(*x);
        const Rect32 at{50, 50, 50 + width, 50 + height};
        simulator = simulatorWindows->OpenWindow(WindowRole::Viewer, u"bench simulator",
                                                 win::kWsCaption, at);
        simulatorCanvas = simulatorWindows->CreateCanvas(simulator, 0, 0, width, height);
        viewer = windows->OpenWindow(WindowRole::Viewer, u"bench viewer", win::kWsPopup, at);
        canvas = windows->CreateCanvas(viewer, 0, 0, width, height);
        simulatorWindows->ShowNormal(simulator);
        windows->ShowNormal(viewer);
        simulatorWindows->Present(simulatorCanvas, NoiseFrame(width, height, 24));
        std::free(xcb_get_input_focus_reply(x->Conn(), xcb_get_input_focus(x->Conn()), nullptr));
        return true;
    }
};

void BM_X11CaptureAndPresent(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    Scene scene;
    std::string error;
    if (!scene.Open(width, height, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    // The simulator is found by its class, as the viewer finds it.
    Simulator simulator(*scene.windows, {u"Glintra", u"bench simulator"});
    if (simulator.FindSimulator() == kNoWindow) {
        state.SkipWithError("the simulator's window was not found");
        return;
    }
    Image capture;
    const Image frame = NoiseFrame(width, height, 24);
    for (auto _ : state) {
        simulator.CaptureSimulator(0, 0, width, height, capture);
        scene.windows->Present(scene.canvas, frame);
        benchmark::DoNotOptimize(capture.Data());
    }
    state.SetLabel(scene.x->HasShm() ? "MIT-SHM" : "plain GetImage/PutImage");
    CountBytes(state, frame);
}

void BM_X11WholeFrame(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    Scene scene;
    std::string error;
    if (!scene.Open(width, height, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    Simulator simulator(*scene.windows, {u"Glintra", u"bench simulator"});
    if (simulator.FindSimulator() == kNoWindow) {
        state.SkipWithError("the simulator's window was not found");
        return;
    }
    DisplaySimulation sim;
    sim.Prepare(width, height);
    const LightSettings settings = WholeFrameSettings();
    Image capture;
    Image work;
    Image canvas(width, height, 24);
    for (auto _ : state) {
        simulator.CaptureSimulator(0, 0, width, height, capture);
        DrawPass pass(canvas);
        RenderFrame(sim, capture, settings, work, pass);
        scene.windows->Present(scene.canvas, canvas);
    }
    state.SetLabel(scene.x->HasShm() ? "MIT-SHM" : "plain GetImage/PutImage");
    CountBytes(state, canvas);
}

}  // namespace

BENCHMARK(BM_X11CaptureAndPresent)
    ->Args({454, 454})
    ->Args({416, 416})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_X11WholeFrame)->Args({454, 454})->Unit(benchmark::kMicrosecond);

}  // namespace glintra
