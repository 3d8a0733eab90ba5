// app.cpp - the main routine (see app.h).
#include "viewer/app.h"

#include <utility>

#include "capture/simulator.h"
#include "display/clip_image.h"
#include "display/draw.h"
#include "display/frame.h"
#include "display/glyph_cache.h"
#include "display/light_settings.h"
#include "display/png_codec.h"
#include "files/file_access.h"
#include "settings/preset_file.h"
#include "settings/shots.h"
#include "viewer/actions.h"
#include "viewer/aod_meter.h"
#include "viewer/badge_icon.h"
#include "viewer/commands.h"
#include "viewer/keys.h"
#include "viewer/loop_state.h"
#include "viewer/overlay.h"
#include "viewer/pointer.h"
#include "viewer/shortcuts.h"
#include "viewer/viewer_window.h"

namespace glintra {
namespace {

// Holds the state of one run: the captures, the presets, the canvas and the loop's flags. Start-up
// fills them, then each iteration lets one event change them and draws at most one frame from
// them. The command and pointer handlers get loop_ and presets_ directly and reach the window, the
// capture, the recording and the meter through the AppActions overrides. Handlers ask for a redraw
// by a request in loop_; drawing itself waits for the end of the iteration.
class App : public AppActions {
  public:
    App(Platform& platform, PrefStorage& presetStorage, const AppOptions& options)
        : platform_(platform),
          presetStorage_(presetStorage),
          options_(options),
          simulator_(platform.Windows(), options.match),
          viewer_(platform.Windows()),
          glyphs_(platform.Fonts()),
          sim_(platform.Halftone()) {}

    // Finish is reached only after a start-up that came back Ready, so a failed start never writes
    // the preset file.
    int Run() {
        switch (StartUp()) {
            case StartResult::NoSimulator:
                platform_.ShowMessageBox(kStartupFailureTitle, options_.noSimulatorText);
                return 0;
            case StartResult::CannotCapture:
                platform_.ShowMessageBox(kStartupFailureTitle, captureProblem_);
                return 0;
            case StartResult::NoWindow:
                return 0;
            case StartResult::Ready:
                break;
        }
        while (Iterate()) {
        }
        Finish();
        return 0;
    }

    // AppActions, for the command and pointer handlers.
    bool IsKeyDown(int virtualKey) override { return platform_.IsKeyDown(virtualKey); }
    int MapKeyToChar(int virtualKey) override { return platform_.MapKeyToChar(virtualKey); }
    void FindSimulator() override { simulator_.FindSimulator(); }
    // The one way a new picture gets in: start-up, the timer, the refresh command and the starts
    // of a recording or the meter come through here. Recording and meter therefore see the same
    // captures, and each step returns at once while its feature is off. The picture must be in
    // capture_ before either runs.
    void CaptureSimulator() override {
        simulator_.CaptureSimulator(measure_.captureOffset.x, measure_.captureOffset.y,
                                    measure_.width, measure_.height, capture_);
        RecordCapture();
        MeterCapture();
    }
    void SyncWithSimulator() override {
        viewer_.SyncWithSimulator(simulator_.Window(), loop_.captionShown);
    }
    void ApplyOnTop(bool onTop) override { viewer_.ApplyOnTop(onTop); }
    void ToggleTitleBar() override { viewer_.ToggleTitleBar(loop_.captionShown); }
    ScreenPoint WindowPosition() override {
        Rect32 outer;
        platform_.Windows().WindowRect(viewer_.Window(), outer);
        return {outer.left, outer.top};
    }
    // The flag kSwpNoSize makes the two zeros for width and height count for nothing, so the
    // window moves and keeps its size.
    void MoveWindowTopmost(std::int64_t x, std::int64_t y) override {
        platform_.Windows().SetWindowPos(viewer_.Window(), ZOrder::Topmost, std::int32_t(x),
                                         std::int32_t(y), 0, 0, win::kSwpNoSize);
    }
    bool CopyToClipboard() override {
        Image clip;
        if (!MakeClipImage(sim_, work_, presets_.Current().Scale(), clip, loop_.vision)) {
            return false;
        }
        platform_.PlaceClipboardDib(PackDib(clip));
        return true;
    }
    bool SaveShot(std::string& status) override {
        Image clip;
        if (!MakeClipImage(sim_, work_, presets_.Current().Scale(), clip, loop_.vision)) {
            return false;
        }
        // The qualifier is needed: inside the class the plain name finds the member SaveShot,
        // which hides the function of the namespace.
        glintra::SaveShot(ShotsFolder(PathFromUtf8(kPresetFileName)), platform_.LocalTime(),
                          render::EncodePng(clip), status);
        return true;
    }
    // Saves the capture as it was taken, without scale, filters or color vision, unlike SaveShot.
    // An empty capture gives false, and the caller then shows no message.
    bool SaveRawShot(std::string& status) override {
        if (capture_.Empty()) return false;
        glintra::SaveShot(ShotsFolder(PathFromUtf8(kPresetFileName)), platform_.LocalTime(),
                          render::EncodePng(capture_), status, ShotKind::RawCapture);
        return true;
    }
    bool IsRecording() override { return recording_.Active(); }
    bool StartRecording(std::string& status) override {
        if (!recording_.Start(ShotsFolder(PathFromUtf8(kPresetFileName)), platform_.LocalTime(),
                              status)) {
            return false;
        }
        // Set before the first capture, because RecordCapture clears the flag again when that
        // frame cannot be saved; set afterwards, it would claim a recording that has already
        // stopped.
        loop_.recording = true;
        CaptureSimulator();  // the first frame: the picture at the start
        if (recording_.Active()) return true;
        status = loop_.statusText;  // why that frame could not be saved
        return false;
    }
    void StopRecording(std::string& status) override {
        status = recording_.Stop();
        loop_.recording = false;
    }
    bool IsMeterOn() override { return meter_.On(); }
    void StartMeter() override {
        // The meter has to be on before the capture below, or MeterCapture would leave that one
        // out. It gets the same width and height that CaptureSimulator asks for, since captures of
        // another size are not counted.
        meter_.Start(measure_.width, measure_.height, platform_.ClockMs());
        loop_.meter = true;
        CaptureSimulator();  // the first capture: the picture at the start
    }
    void StopMeter(std::string& status) override {
        status = meter_.Stop();
        loop_.meter = false;
        loop_.meterBroken = false;
        loop_.meterLine.clear();
    }
    void PostCommand(int command) override { platform_.PostCommand(command); }
    // Only sets the flag; Iterate looks at it once the handler has returned, so the command runs
    // to its end and Finish still writes the settings.
    void Leave() override { leaving_ = true; }

  private:
    enum class StartResult { Ready, NoSimulator, CannotCapture, NoWindow };
    StartResult StartUp();
    bool Iterate();
    void Dispatch(const Event& event);
    void TimerStep();
    void FinishIteration();
    void RenderFrame();
    void Finish();
    SliderTarget SampleSliderTarget();
    void RecordCapture();
    void MeterCapture();
    void ShowMeterFigures();

    Platform& platform_;
    PrefStorage& presetStorage_;
    // Kept by reference: the caller's options must last as long as Run does.
    const AppOptions& options_;
    std::u16string captureProblem_;
    Simulator simulator_;
    ViewerWindow viewer_;
    GlyphCache glyphs_;  // the texts of one frame come back in the next
    PresetTable presets_;
    DisplaySimulation sim_;  // with the platform's halftone stretch
    Image badgeIcon_;
    // Measured once in StartUp. The canvas, the geometry, the meter and every later capture rely
    // on this size, so a new measurement would have to renew them together.
    SimulatorMeasure measure_;
    Image capture_;
    Image work_;
    Image canvas_;
    CanvasGeometry geometry_;
    LoopState loop_;
    ShotRecording recording_;
    AodMeter meter_;
    // The picture of the heat map, kept between frames; the switch that shows it is
    // loop_.meterHeatmap.
    Image meterHeatmap_;
    bool meterCounting_ = false;  // a capture handed to the meter, its figures not yet shown
    bool leaving_ = false;
};

// While a recording runs, every capture that differs from the frame before
// is saved; a frame that cannot be saved stops the recording and says why.
void App::RecordCapture() {
    if (!recording_.Active()) return;
    std::string status;
    const PngEncoder encode = [](const Image& picture) { return render::EncodePng(picture); };
    if (!recording_.Record(capture_, platform_.ClockMs(), encode, status)) {
        loop_.recording = false;
        loop_.SetStatus(std::move(status));
    }
}

// While the meter runs, every capture is handed to it; its worker counts
// the capture while the frame is drawn, and the bar's line takes the
// figures just before the overlay.
void App::MeterCapture() {
    if (!meter_.On()) return;
    meter_.AddCapture(capture_, platform_.ClockMs());
    meterCounting_ = true;
}

void App::ShowMeterFigures() {
    // A frame without a new capture keeps the line it has and waits for nothing. The second test
    // covers a meter stopped after its last capture but before this frame, which would otherwise
    // bring back the line StopMeter cleared.
    if (!meterCounting_ || !meter_.On()) return;
    meterCounting_ = false;
    loop_.meterLine = meter_.BarLine();
    loop_.meterBroken = meter_.Broken();
}

// Each step needs the ones before it, and the first that fails ends the start-up.
App::StartResult App::StartUp() {
    const bool user32Opened = platform_.OpenUser32();
    presets_ = PresetTable{};
    badgeIcon_ = MakeBadgeIcon();
    if (!user32Opened || simulator_.FindSimulator() == kNoWindow) return StartResult::NoSimulator;
    const std::string problem = platform_.Windows().CaptureProblem(simulator_.Window());
    if (!problem.empty()) {
        // Widens the text one char at a time without decoding it, so the problem text has to be
        // ASCII.
        captureProblem_.assign(problem.begin(), problem.end());
        return StartResult::CannotCapture;
    }

    // From here on the viewer works in the simulator's pixels: it measures,
    // captures and opens its windows with the simulator's DPI awareness. A
    // later search keeps this awareness, as it keeps the start-up size.
    platform_.Windows().AdoptDpiAwareness(simulator_.Window());
    measure_ = simulator_.MeasureSimulator();
    // An empty measurement counts as no simulator and must be caught here, before the sizes reach
    // Prepare, the capture and the canvas.
    if (measure_.width <= 0 || measure_.height <= 0) return StartResult::NoSimulator;
    sim_.Prepare(measure_.width, measure_.height);
    CaptureSimulator();

    platform_.CreateFonts();
    // Without its window the viewer cannot show anything; it ends quietly,
    // before the preset file is read, so nothing is lost.
    if (!viewer_.OpenViewerWindow(measure_.viewerOrigin, measure_.width, measure_.height)) {
        return StartResult::NoWindow;
    }
    platform_.RegisterShortcuts(viewer_.Window(), ShortcutTable());

    // The start values come first; set after the reading, they would replace what the file gave.
    presets_.SetStartValues();
    Vision vision;
    ReadPresetFile(presets_, vision, presetStorage_, kPresetFileName);

    geometry_ = CanvasGeometry::For(measure_.width, measure_.height);
    canvas_.Reset(measure_.width, measure_.height, 24);
    loop_ = LoopState{};
    // Resetting loop_ sets every field back, so the color vision read from the file waits in a
    // local until that is done.
    loop_.vision = vision;
    return StartResult::Ready;
}

// The order of the tests decides between combinations: Control+Alt+Shift gives Blur, Alt+Shift
// gives Severity, and Shift or Control alone stays at Intensity.
SliderTarget App::SampleSliderTarget() {
    const bool control = platform_.IsKeyDownAsync(vk::kControl);
    const bool shift = platform_.IsKeyDownAsync(vk::kShift);
    const bool alt = platform_.IsKeyDownAsync(vk::kAlt);
    if (control && alt) return SliderTarget::Blur;
    if (alt) return SliderTarget::Severity;
    if (control && shift) return SliderTarget::Scale;
    return SliderTarget::Intensity;
}

bool App::Iterate() {
    loop_.sliderTarget = SampleSliderTarget();
    // Pressing or releasing a modifier may raise no event handled here, so the change itself asks
    // for a frame. FinishIteration then stores the new target, and holding the key asks for no
    // more.
    if (loop_.sliderTarget != loop_.lastSliderTarget) loop_.Request(Redraw::Render);
    Dispatch(platform_.WaitEvent(kEventWaitMs));
    if (leaving_) return false;
    FinishIteration();
    return true;
}

void App::Dispatch(const Event& event) {
    CommandContext commands{loop_, presets_, *this};
    switch (event.kind) {
        case EventKind::RawKeyDown:
            HandleRawKeyDown(event.keyCode, commands);
            break;
        case EventKind::Canvas: {
            PointerContext pointer{loop_, presets_, geometry_, *this};
            HandleCanvasEvent(event, pointer);
            break;
        }
        case EventKind::Command:
            HandleCommand(event.command, commands);
            break;
        case EventKind::Timer:
            TimerStep();
            break;
        case EventKind::CloseRequest:
            leaving_ = true;
            break;
        default:
            break;
    }
}

// With auto update off the timer takes no captures, so a running recording or meter gets none from
// it. The countdown is in timer ticks: from 2, the second tick reaches 0 and asks once for the
// panel to close; at 0 it rests.
void App::TimerStep() {
    if (presets_.Current().AutoUpdate()) {
        CaptureSimulator();
        loop_.Request(Redraw::Render);
    }
    if (loop_.statusCountdown > 0) {
        --loop_.statusCountdown;
        if (loop_.statusCountdown == 0) loop_.Request(Redraw::ClosePanel);
    }
}

void App::FinishIteration() {
    if (loop_.redrawRequest != Redraw::None) {
        // Cleared before drawing, so that this very frame is the one without the panel.
        if (loop_.redrawRequest == Redraw::ClosePanel) loop_.panelVisible = false;
        RenderFrame();
        // The request is tested again after the drawing, so the window first appears with its
        // picture already presented; for that reason it is reset only below.
        if (loop_.redrawRequest == Redraw::FirstFrame) {
            platform_.Windows().ShowNormal(viewer_.Window());
        }
        loop_.redrawRequest = Redraw::None;
    }
    loop_.lastSliderTarget = loop_.sliderTarget;
}

void App::RenderFrame() {
    DrawPass pass(canvas_, &glyphs_);
    // Draws the simulated display into the canvas; what follows is painted over it, so the order
    // of the steps is the order of the layers.
    glintra::RenderFrame(sim_, capture_, presets_.Current(), work_, pass, loop_.vision);
    if (loop_.meterHeatmap && meter_.On()) {
        // The heat map covers the picture pixel for pixel, over the
        // simulator's display, as the captures were taken.
        meter_.DrawHeatmap(meterHeatmap_);
        pass.SetMode(DrawMode::Default);
        pass.DrawImage(meterHeatmap_, 0, 0);
    }
    // As late as possible, to give the worker the drawing time to count in, but before
    // DrawOverlay, which takes the line and the red state from loop_.
    ShowMeterFigures();
    DrawOverlay(pass, geometry_, loop_, presets_.Current(), badgeIcon_);
    platform_.Present(viewer_.Canvas(), canvas_);
}

// Iterate returns without drawing once the user leaves, so a redraw asked for by the last event is
// still open here. The status Stop returns is dropped, as no further frame would show it.
void App::Finish() {
    // A frame still pending is shown before the settings are written.
    FinishIteration();
    if (recording_.Active()) recording_.Stop();  // its frames are all saved already
    WritePresetFile(presets_, loop_.vision, presetStorage_, kPresetFileName);
}

}  // namespace

int RunApp(Platform& platform, PrefStorage& presetStorage, const AppOptions& options) {
    App app(platform, presetStorage, options);
    return app.Run();
}

}  // namespace glintra
