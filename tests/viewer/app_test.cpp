// Tests of the main routine: start-up, the loop's redraw rules, the timer and
// leaving, driven through a scripted platform over a fake desktop.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "display/clip_image.h"
#include "display/heat_colours.h"
#include "display/png_codec.h"
#include "tests/support/child_process.h"
#include "tests/support/fake_font.h"
#include "tests/support/fake_pref_storage.h"
#include "tests/support/fake_window_system.h"
#include "viewer/app.h"
#include "viewer/commands.h"
#include "viewer/keys.h"

namespace glintra {
namespace {

using test_support::FakePrefStorage;
using test_support::FakeWindowSystem;

constexpr int kW = 200;
constexpr int kH = 200;
constexpr int kBarTop = kH - 50;

class ScriptedPlatform;

// One scripted event, the modifier keys held while its iteration samples
// them, and what changes on the desktop just before the event arrives.
struct Step {
    Event event;
    std::set<int> held;
    std::function<void(ScriptedPlatform&)> before;
};

Step Command(int command, std::set<int> held = {}) {
    Step s;
    s.event.kind = EventKind::Command;
    s.event.command = command;
    s.held = std::move(held);
    return s;
}
Step Kind(EventKind kind, std::set<int> held = {}) {
    Step s;
    s.event.kind = kind;
    s.held = std::move(held);
    return s;
}
Step Tick() {
    return Kind(EventKind::Timer);
}
Step Nothing(std::set<int> held = {}) {
    return Kind(EventKind::None, std::move(held));
}
Step Key(int virtualKey) {
    Step s = Kind(EventKind::RawKeyDown);
    s.event.keyCode = virtualKey;
    return s;
}
Step Pointer(CanvasEventKind kind, int x, int y) {
    Step s = Kind(EventKind::Canvas);
    s.event.canvas = kind;
    s.event.x = x;
    s.event.y = y;
    return s;
}

// Storage that notes every open and create in the shared log.
class LoggingStorage : public PrefStorage {
  public:
    LoggingStorage(FakePrefStorage& inner, std::vector<std::string>& log)
        : inner_(inner), log_(log) {}
    std::unique_ptr<PrefFileHandle> Open(const std::string& path, PrefAccess access,
                                         bool& readOnly) override {
        log_.push_back("Open " + path);
        return inner_.Open(path, access, readOnly);
    }
    std::unique_ptr<PrefFileHandle> Create(const std::string& path) override {
        log_.push_back("Create " + path);
        return inner_.Create(path);
    }

  private:
    FakePrefStorage& inner_;
    std::vector<std::string>& log_;
};

class ScriptedPlatform : public Platform {
  public:
    FakeWindowSystem windows;
    std::vector<std::string>& log = windows.calls;  // one log for both
    std::deque<Step> script;
    std::deque<int> posted;
    std::vector<Image> frames;  // every presented frame
    std::vector<int> waits;     // the time-out of every wait
    std::vector<std::vector<std::uint8_t>> clipboard;
    bool user32Opens = true;
    HalftoneStretch halftone = nullptr;
    WindowHandle simulator = kNoWindow;
    std::set<int> keysDown;  // the thread's key state (GetKeyState)

    ScriptedPlatform() {
        // Every character 6 x 10 pixels, every glyph pixel fully covered.
        fonts_.charWidth.fill(6);
        fonts_.height.fill(10);
        simulator =
            windows.Add(u"wxWindowNR", u"Garmin IQ", {100, 100, 100 + kW + 8, 100 + kH + 27});
    }

    Event WaitEvent(int maxMs) override {
        waits.push_back(maxMs);
        Event event;
        if (!posted.empty()) {
            event.kind = EventKind::Command;
            event.command = posted.front();
            posted.pop_front();
            return event;
        }
        if (script.empty() || waits.size() > 10000) {
            event.kind = EventKind::CloseRequest;  // the script is over: leave
            return event;
        }
        const Step step = script.front();
        script.pop_front();
        if (step.before) step.before(*this);
        return step.event;
    }
    void PostCommand(int command) override { posted.push_back(command); }
    bool IsKeyDownAsync(int virtualKey) override {
        // The loop samples the keys just before it waits for the next step.
        return !script.empty() && posted.empty() && script.front().held.count(virtualKey) != 0;
    }
    bool IsKeyDown(int virtualKey) override { return keysDown.count(virtualKey) != 0; }
    int MapKeyToChar(int virtualKey) override {
        if (virtualKey == vk::kAdd) return '+';
        if (virtualKey == vk::kSubtract) return '-';
        return virtualKey >= 'A' && virtualKey <= 'Z' ? virtualKey : 0;
    }
    bool OpenUser32() override {
        log.push_back("OpenUser32");
        return user32Opens;
    }
    WindowSystem& Windows() override { return windows; }
    void CreateFonts() override { log.push_back("CreateFonts"); }
    FontSource& Fonts() override { return fonts_; }
    HalftoneStretch Halftone() override { return halftone; }
    void RegisterShortcuts(WindowHandle viewer, std::span<const Shortcut> rows) override {
        log.push_back("RegisterShortcuts " + std::to_string(viewer) + " " +
                      std::to_string(rows.size()));
    }
    void Present(WindowHandle, const Image& frame) override {
        log.push_back("Present");
        frames.push_back(frame);
    }
    bool PlaceClipboardDib(const std::vector<std::uint8_t>& dib) override {
        log.push_back("Clipboard");
        clipboard.push_back(dib);
        return true;
    }
    void ShowMessageBox(std::u16string_view title, std::u16string_view text) override {
        log.push_back("MessageBox " + std::string(title.begin(), title.end()) + " | " +
                      std::string(text.begin(), text.end()));
    }
    ShotTime LocalTime() override { return {2026, 12, 30, 17, 5, 9, 123}; }
    // Every wait takes a quarter of a second.
    std::int64_t ClockMs() override { return 250 * std::int64_t(waits.size()); }
    test_support::FakeFont& Font() { return fonts_; }

  private:
    test_support::FakeFont fonts_;
};

class AppTest : public ::testing::Test {
  protected:
    int Run() {
        LoggingStorage storage(files, platform.log);
        return RunApp(platform, storage);
    }
    int CountOf(const std::string& prefix) const {
        return int(std::count_if(platform.log.begin(), platform.log.end(),
                                 [&](const std::string& s) { return s.rfind(prefix, 0) == 0; }));
    }
    // The log from `from` on, keeping only entries that begin with one of the prefixes.
    std::vector<std::string> Filtered(const std::vector<std::string>& prefixes,
                                      std::size_t from = 0) const {
        std::vector<std::string> kept;
        for (std::size_t i = from; i < platform.log.size(); ++i) {
            for (const std::string& p : prefixes) {
                if (platform.log[i].rfind(p, 0) == 0) {
                    kept.push_back(platform.log[i]);
                    break;
                }
            }
        }
        return kept;
    }
    std::string DefaultLine() {
        const std::string& text = files.files["Glintra.ini"];
        const std::size_t at = text.find("Default = ");
        return at == std::string::npos ? "" : text.substr(at, text.find('\r', at) - at);
    }
    void Script(std::vector<Step> steps) { platform.script.assign(steps.begin(), steps.end()); }

    ScriptedPlatform platform;
    FakePrefStorage files;
};

// What the overlay shows in a frame: the status strip darkens the rows just
// above the bar, the shortcut panel draws a grey frame starting at (40, 40).
bool StatusShown(const Image& frame) {
    return frame.Pixel(5, kBarTop - 20) != frame.Pixel(5, 60);
}
bool PanelShown(const Image& frame) {
    return WithoutAlpha(frame.Pixel(40, 100)) == 0x808080;
}
// The recording mark: a red dot centred at (60, 14 rows below the bar's top);
// paused, two red bars on either side of that centre.
bool RecordingMarkShown(const Image& frame) {
    return WithoutAlpha(frame.Pixel(60, kBarTop + 14)) == 0x0000FF;
}
bool PausedMarkShown(const Image& frame) {
    return !RecordingMarkShown(frame) && WithoutAlpha(frame.Pixel(56, kBarTop + 14)) == 0x0000FF &&
           WithoutAlpha(frame.Pixel(64, kBarTop + 14)) == 0x0000FF;
}

TEST_F(AppTest, StartsUpInOrderAndTheFirstFrameShowsTheWindow) {
    EXPECT_EQ(Run(), 0);
    const std::string viewer =
        std::to_string(platform.simulator + 2);  // after the measuring window
    const std::string sim = std::to_string(platform.simulator);
    const std::vector<std::string> expected = {
        "OpenUser32",
        "ShowNoActivate " + sim,
        "AdoptDpiAwareness " + sim,  // before anything is measured or opened
        "PrintWindow " + sim,
        "CreateFonts",
        "OpenWindow viewer at 104,123 size 208x227",
        "AddTimer " + viewer + " 0 250",
        "RegisterShortcuts " + viewer + " " + std::to_string(ShortcutTable().size()),
        "Open Glintra.ini",
        "Present",
        "ShowNormal " + viewer,
        "Open Glintra.ini",
        "Create Glintra.ini",
    };
    EXPECT_EQ(Filtered({"OpenUser32", "ShowNoActivate", "AdoptDpiAwareness", "PrintWindow",
                        "CreateFonts", "OpenWindow viewer", "AddTimer", "RegisterShortcuts",
                        "Open ", "Create ", "Present", "ShowNormal", "MessageBox"}),
              expected);
    ASSERT_EQ(platform.frames.size(), 1u);
    EXPECT_EQ(platform.frames[0].Width(), kW);
    EXPECT_EQ(platform.frames[0].Height(), kH);
    // The first start shows the picture small on the colour white takes under
    // bright sun at intensity 128: the colour tables were built before it.
    EXPECT_EQ(WithoutAlpha(platform.frames[0].Pixel(5, 5)), 0xDBDDEBu);
}

TEST_F(AppTest, TheSimulatorsDpiAwarenessIsTakenBeforeItIsMeasured) {
    // Read without its awareness the simulator's rectangles would come out
    // half as big again; taken first, the viewer lies on its real client area.
    platform.windows.Get(platform.simulator).foreignDpiPercent = 150;
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(CountOf("AdoptDpiAwareness"), 1);
    EXPECT_EQ(Filtered({"OpenWindow viewer"}),
              std::vector<std::string>{"OpenWindow viewer at 104,123 size 208x227"});
    ASSERT_EQ(platform.frames.size(), 1u);
    EXPECT_EQ(platform.frames[0].Width(), kW);
    EXPECT_EQ(platform.frames[0].Height(), kH);
}

TEST_F(AppTest, ASimulatorFoundLaterKeepsTheStartUpAwarenessAndSize) {
    // Shift+R finds a second simulator whose rectangles read differently
    // (another DPI awareness): the viewer keeps what it took at start-up.
    Step refind = Command(kCmdRefresh);
    refind.before = [](ScriptedPlatform& p) {
        p.keysDown = {vk::kShift};
        const WindowHandle other =
            p.windows.Add(u"wxWindowNR", u"Other", {300, 40, 300 + 400 + 8, 40 + 300 + 27});
        p.windows.Get(other).foreignDpiPercent = 150;
    };
    Script({Nothing(), refind});
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(CountOf("AdoptDpiAwareness"), 1);
    EXPECT_EQ(CountOf("ShowNoActivate"), 2);  // the second simulator was found
    ASSERT_EQ(platform.frames.size(), 2u);
    EXPECT_EQ(platform.frames[1].Width(), kW);
    EXPECT_EQ(platform.frames[1].Height(), kH);
}

TEST_F(AppTest, StartUpFailureShowsTheMessageBoxAndTouchesNothing) {
    struct Case {
        const char* name;
        bool user32Opens;
        bool simulatorThere;
        Rect32 simulatorRect;
    };
    const Rect32 normal{100, 100, 100 + kW + 8, 100 + kH + 27};
    const std::vector<Case> cases = {
        {"no simulator window", true, false, normal},
        {"user32 does not open", false, true, normal},
        {"client width 0", true, true, {100, 100, 108, 100 + kH + 27}},
        {"client height 0", true, true, {100, 100, 100 + kW + 8, 127}},
        {"client smaller than nothing", true, true, {100, 100, 104, 110}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPlatform p;
        p.user32Opens = c.user32Opens;
        p.windows.Get(p.simulator).rect = c.simulatorRect;
        if (!c.simulatorThere) p.windows.DestroyWindow(p.simulator);
        p.script = {Tick(), Command(kCmdToggleFilters)};
        FakePrefStorage store;
        store.files["Glintra.ini"] = "\xEF\xBB\xBF\r\n[Light]\r\nDefault = 1,0,0,0,0,0,0,0\r\n";
        const std::string before = store.files["Glintra.ini"];
        LoggingStorage storage(store, p.log);

        EXPECT_EQ(RunApp(p, storage), 0);
        EXPECT_EQ(p.log.back(),
                  "MessageBox Fennimoros Simulator Coloring | "
                  "No active Garmin IQ simulator window found.");
        for (const std::string& entry : p.log) {
            EXPECT_NE(entry.rfind("Open ", 0), 0u) << entry;
            EXPECT_NE(entry.rfind("Create ", 0), 0u) << entry;
            EXPECT_NE(entry.rfind("OpenWindow", 0), 0u) << entry;
            EXPECT_NE(entry.rfind("ShowNormal", 0), 0u) << entry;
        }
        EXPECT_TRUE(p.frames.empty());
        EXPECT_TRUE(p.waits.empty());  // the loop never ran
        EXPECT_EQ(store.files["Glintra.ini"], before);
    }
}

TEST_F(AppTest, AViewerWindowThatCannotOpenEndsQuietlyWithExitCodeZero) {
    platform.windows.failOpen = true;
    Script({Tick()});
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(CountOf("Open "), 0);  // the preset file is neither read nor written
    EXPECT_EQ(CountOf("Create "), 0);
    EXPECT_EQ(CountOf("MessageBox"), 0);
    EXPECT_TRUE(platform.frames.empty());
}

TEST_F(AppTest, TheFirstFrameShowsTheWindowAlsoWithModifiersHeldAtStart) {
    for (const std::set<int>& held :
         {std::set<int>{vk::kControl, vk::kShift}, std::set<int>{vk::kControl, vk::kAlt}}) {
        ScriptedPlatform p;
        p.script = {Nothing(held), Nothing(held), Nothing()};
        FakePrefStorage store;
        LoggingStorage storage(store, p.log);
        RunApp(p, storage);
        // The first iteration renders and shows; the target's return to 0 renders once more.
        const std::string viewer = std::to_string(p.simulator + 2);
        std::vector<std::string> shown;
        for (const std::string& e : p.log) {
            if (e == "Present" || e.rfind("ShowNormal", 0) == 0) shown.push_back(e);
        }
        EXPECT_EQ(shown, (std::vector<std::string>{"Present", "ShowNormal " + viewer, "Present"}));
    }
}

TEST_F(AppTest, RendersOnlyWhatTheIterationAskedForAndAtMostOnce) {
    Script({
        Nothing(),                                               // first frame (2)
        Nothing(), Tick(),                                       // 0: nothing asked, nothing drawn
        Key(vk::kAdd),                                           // 1: intensity steps up
        Key('Q'),                                                // not '+' or '-': 0
        Command(kCmdToggleFilters, {vk::kControl, vk::kShift}),  // target change and 9: one render
        Nothing({vk::kControl, vk::kShift}),                     // target unchanged: 0
        Nothing(),                                               // target back to 0: 1
    });
    Run();
    EXPECT_EQ(CountOf("Present"), 4);
    EXPECT_EQ(CountOf("ShowNormal"), 1);
    for (int wait : platform.waits) EXPECT_EQ(wait, 5);
    EXPECT_EQ(DefaultLine(), "Default = 0,1,0,129,0,0,0,0");
}

TEST_F(AppTest, AStatusCommandClosesThePanelAndTheStatusExpiresAfterSixTicks) {
    Script({
        Nothing(),
        Command(kCmdTogglePanel),    // panel opens, render 1
        Command(kCmdToggleFilters),  // status command: panel closed, status shown
        Command(kCmdTogglePanel),    // panel open again under the status line
        Tick(), Tick(), Tick(), Tick(), Tick(),
        Tick(),  // sixth tick: render without status and panel
        Tick(), Tick(),
        Key(vk::kAdd),  // a later frame: the status line stays away
    });
    Run();
    ASSERT_EQ(platform.frames.size(), 6u);
    EXPECT_TRUE(PanelShown(platform.frames[1]));
    EXPECT_FALSE(StatusShown(platform.frames[1]));
    EXPECT_FALSE(PanelShown(platform.frames[2]));
    EXPECT_TRUE(StatusShown(platform.frames[2]));
    EXPECT_TRUE(PanelShown(platform.frames[3]));
    EXPECT_TRUE(StatusShown(platform.frames[3]));
    EXPECT_FALSE(PanelShown(platform.frames[4]));
    EXPECT_FALSE(StatusShown(platform.frames[4]));
    EXPECT_FALSE(StatusShown(platform.frames[5]));
}

TEST_F(AppTest, TicksWithoutAStatusLineNeverBringOneUp) {
    Script({Nothing(), Tick(), Tick(), Key(vk::kAdd)});
    Run();
    ASSERT_EQ(platform.frames.size(), 2u);
    EXPECT_FALSE(StatusShown(platform.frames[1]));
}

// The slider target comes from the modifiers held when the iteration begins:
// Control and Alt give the blur (Shift or not), Control and Shift without
// Alt the size, anything else the intensity. '+' shows which one it is.
TEST_F(AppTest, TheModifiersHeldChooseWhatPlusSteps) {
    using vk::kAlt, vk::kControl, vk::kShift;
    struct Case {
        std::set<int> held;
        const char* line;
    };
    const Case cases[] = {
        {{}, "Default = 0,0,0,129,0,0,0,0"},
        {{kControl}, "Default = 0,0,0,129,0,0,0,0"},
        {{kShift}, "Default = 0,0,0,129,0,0,0,0"},
        // Alt without Control steps the colour vision's severity, already at 100.
        {{kAlt}, "Default = 0,0,0,128,0,0,0,0"},
        {{kShift, kAlt}, "Default = 0,0,0,128,0,0,0,0"},
        {{kControl, kShift}, "Default = 0,0,0,128,1,0,0,0"},
        {{kControl, kAlt}, "Default = 0,0,0,128,0,1,0,0"},
        {{kControl, kShift, kAlt}, "Default = 0,0,0,128,0,1,0,0"},
    };
    for (const Case& c : cases) {
        ScriptedPlatform p;
        Step plus = Key(vk::kAdd);
        plus.held = c.held;
        p.script = {Nothing(), plus};
        FakePrefStorage store;
        LoggingStorage storage(store, p.log);
        RunApp(p, storage);
        const std::string& text = store.files["Glintra.ini"];
        const std::size_t at = text.find("Default = ");
        ASSERT_NE(at, std::string::npos);
        EXPECT_EQ(text.substr(at, text.find('\r', at) - at), c.line)
            << c.held.size() << " keys, control " << c.held.count(kControl) << " shift "
            << c.held.count(kShift) << " alt " << c.held.count(kAlt);
    }
}

// The colour vision: V chooses it, Alt with '-' steps its severity; frames
// and Glintra.ini follow, and the slots do not.
TEST_F(AppTest, TheColourVisionIsShownAndKeptBesideTheSlots) {
    files.files["Glintra.ini"] =
        "\xEF\xBB\xBF\r\n[Light]\r\nDefault = 0,1,0,128,255,0,0,0\r\nPreset1 = "
        "1,1,0,0,255,0,0,0\r\n";
    Step minus = Key(vk::kSubtract);
    minus.held = {vk::kAlt};
    Script({Nothing(), Command(kCmdVision), Command(kCmdVision), minus, minus,
            Command(kCmdLoadPresetBase + 1)});
    Run();
    // Filters off, full size: the first frame is the capture, the later ones
    // are seen as a green-weak eye sees them.
    ASSERT_GE(platform.frames.size(), 4u);
    const Colour plain = test_support::ClientPixel(10, 20);
    EXPECT_EQ(WithoutAlpha(platform.frames[0].Pixel(10, 20)), plain);
    Image deutan(1, 1, 24);
    deutan.SetPixel(0, 0, plain);
    ApplyVision(deutan, {VisionKind::Deutan, 80});
    EXPECT_EQ(WithoutAlpha(platform.frames.back().Pixel(10, 20)), deutan.Pixel(0, 0) & 0xFFFFFF);
    const std::string& text = files.files["Glintra.ini"];
    EXPECT_NE(text.find("\r\nDefault = 1,1,0,0,255,0,0,0\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\nVision = deutan,80\r\n"), std::string::npos) << text;
}

TEST_F(AppTest, ANewStatusRestartsTheCountOfSixTicks) {
    Script({Nothing(), Command(kCmdToggleFilters), Tick(), Tick(), Tick(), Tick(),
            Command(kCmdToggleFilters), Tick(), Tick(), Tick(), Tick(), Tick(), Tick()});
    Run();
    // First frame, two status frames, and one expiry six ticks after the second.
    ASSERT_EQ(platform.frames.size(), 4u);
    EXPECT_TRUE(StatusShown(platform.frames[2]));
    EXPECT_FALSE(StatusShown(platform.frames[3]));
}

TEST_F(AppTest, TimerTicksCaptureAndRenderOnlyWithAutoUpdateOn) {
    const std::string print = "PrintWindow " + std::to_string(platform.simulator);
    Script({Nothing(), Tick(), Tick()});
    Run();
    EXPECT_EQ(CountOf(print), 1);  // the start-up capture alone
    EXPECT_EQ(CountOf("Present"), 1);

    ScriptedPlatform p;
    files.files["Glintra.ini"] = "\xEF\xBB\xBF\r\n[Light]\r\nDefault = 0,0,1,128,255,0,0,0\r\n";
    p.script = {Nothing(), Tick(), Tick(), Tick()};
    LoggingStorage storage(files, p.log);
    RunApp(p, storage);
    EXPECT_EQ(std::count(p.log.begin(), p.log.end(), print), 4);
    EXPECT_EQ(std::count(p.log.begin(), p.log.end(), "Present"), 4);
}

TEST_F(AppTest, AnAutomaticCaptureShowsTheSimulatorsNewPicture) {
    // Filters off and full size: the frame is the capture itself.
    files.files["Glintra.ini"] = "\xEF\xBB\xBF\r\n[Light]\r\nDefault = 0,1,1,128,255,0,0,0\r\n";
    Step stop = Tick();
    stop.before = [](ScriptedPlatform& p) { p.windows.Get(p.simulator).paints = false; };
    Script({Nothing(), stop});
    Run();
    ASSERT_EQ(platform.frames.size(), 2u);
    EXPECT_EQ(WithoutAlpha(platform.frames[0].Pixel(10, 20)), test_support::ClientPixel(10, 20));
    EXPECT_EQ(WithoutAlpha(platform.frames[1].Pixel(10, 20)), 0u);
}

TEST_F(AppTest, LeavingRendersThePendingFrameBeforeWritingThePresets) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
        int frames;
        int shows;
    };
    const std::vector<Case> cases = {
        {"close request before the first frame", {Kind(EventKind::CloseRequest)}, 1, 1},
        {"Escape with the slider target just changed",
         {Nothing(), Command(kCmdLeave, {vk::kControl, vk::kShift})},
         2,
         1},
        {"close request with nothing pending", {Nothing(), Kind(EventKind::CloseRequest)}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPlatform p;
        p.script.assign(c.steps.begin(), c.steps.end());
        FakePrefStorage store;
        LoggingStorage storage(store, p.log);
        EXPECT_EQ(RunApp(p, storage), 0);
        EXPECT_EQ(int(p.frames.size()), c.frames);
        EXPECT_TRUE(p.script.empty());
        // The last render comes before the file is opened for writing.
        const auto lastPresent = std::find(p.log.rbegin(), p.log.rend(), "Present");
        const auto write = std::find(p.log.rbegin(), p.log.rend(), "Open Glintra.ini");
        EXPECT_LT(write, lastPresent);
        EXPECT_EQ(std::count_if(p.log.begin(), p.log.end(),
                                [](const std::string& e) { return e.rfind("ShowNormal", 0) == 0; }),
                  c.shows);
        EXPECT_EQ(store.files["Glintra.ini"],
                  "\xEF\xBB\xBF\r\n[Light]\r\nDefault = 0,0,0,128,0,0,0,0\r\n"
                  "Preset1 = 0,0,0,0,0,0,0,0\r\nPreset2 = 0,0,0,0,0,0,0,0\r\n"
                  "Preset3 = 0,0,0,0,0,0,0,0\r\nPreset4 = 0,0,0,0,0,0,0,0\r\n"
                  "Preset5 = 0,0,0,0,0,0,0,0\r\nPreset6 = 0,0,0,0,0,0,0,0\r\n"
                  "Preset7 = 0,0,0,0,0,0,0,0\r\nPreset8 = 0,0,0,0,0,0,0,0\r\n"
                  "Preset9 = 0,0,0,0,0,0,0,0\r\n");
    }
}

TEST_F(AppTest, ASecondRunStartsWithTheValuesTheFirstWrote) {
    Script({Nothing(), Command(kCmdDisplayMode), Command(kCmdSavePresetBase + 3),
            Command(kCmdBlur66), Command(kCmdLoadPresetBase + 3), Command(kCmdBlueFilter)});
    Run();
    const std::string first = files.files["Glintra.ini"];
    EXPECT_NE(first.find("Default = 0,0,0,128,0,0,1,5\r\n"), std::string::npos);
    EXPECT_NE(first.find("Preset3 = 0,0,0,128,0,0,1,0\r\n"), std::string::npos);

    ScriptedPlatform second;
    second.script = {Nothing()};
    LoggingStorage storage(files, second.log);
    RunApp(second, storage);
    EXPECT_EQ(files.files["Glintra.ini"], first);
}

TEST_F(AppTest, PointerEventsReachTheBarAndTheCloseCross) {
    const int modeDotY = kBarTop + 25;
    Script({
        Nothing(),
        Pointer(CanvasEventKind::LeftPressed, 30, modeDotY),   // press on the mode dot
        Pointer(CanvasEventKind::LeftReleased, 30, modeDotY),  // posts command 6
        Pointer(CanvasEventKind::LeftClick, 30, modeDotY),
        Nothing(),
        Pointer(CanvasEventKind::LeftPressed, kW - 20, 20),   // the close cross
        Pointer(CanvasEventKind::LeftReleased, kW - 20, 20),  // leaves
        Tick(),
    });
    Run();
    EXPECT_EQ(platform.script.size(), 1u);  // the tick after leaving is never read
    EXPECT_EQ(DefaultLine(), "Default = 1,0,0,128,0,0,0,0");
}

// A press outside the bar's zones drags the window: each move asks for the
// window's outer corner moved by the pointer's offset from the press, made
// top-most, with no size (SetWindowPos HWND_TOPMOST, x, y, 0, 0, SWP_NOSIZE),
// even after keep-on-top was switched off.
TEST_F(AppTest, AWindowDragPlacesTheViewerTopmostByThePointersOffset) {
    Step press = Pointer(CanvasEventKind::LeftPressed, 100, 100);
    press.before = [](ScriptedPlatform& p) { p.windows.placements.clear(); };
    Script({
        Nothing(),
        Command(kCmdToggleOnTop),  // keep-on-top off
        press, Pointer(CanvasEventKind::PointerMoved, 110, 95),
        Pointer(CanvasEventKind::PointerMoved, 100, 100),  // back on the anchor: no call
        Pointer(CanvasEventKind::PointerMoved, 97, 104),
        Pointer(CanvasEventKind::LeftReleased, 97, 104),
        Pointer(CanvasEventKind::PointerMoved, 120, 120),  // after the release: no call
    });
    Run();
    const WindowHandle viewer = platform.simulator + 2;
    using test_support::SetWindowPosCall;
    // The viewer starts with its outer corner on the simulator's client origin (104, 123).
    EXPECT_EQ(platform.windows.placements,
              (std::vector<SetWindowPosCall>{
                  {viewer, ZOrder::Topmost, 114, 118, 0, 0, win::kSwpNoSize},
                  {viewer, ZOrder::Topmost, 111, 122, 0, 0, win::kSwpNoSize},
              }));
    EXPECT_NE(platform.windows.Get(viewer).exStyle & win::kWsExTopmost, 0u);
}

// Before the first frame there is no picture to copy: Control+C does
// nothing, and the first frame shows no status line.
TEST_F(AppTest, ACopyBeforeTheFirstFrameDoesNothing) {
    Script({Command(kCmdCopy), Nothing()});
    Run();
    EXPECT_TRUE(platform.clipboard.empty());
    ASSERT_EQ(platform.frames.size(), 1u);
    EXPECT_FALSE(StatusShown(platform.frames[0]));
    EXPECT_EQ(CountOf("ShowNormal"), 1);
}

// Space, Control+Shift+T and Control+Shift+W reach the viewer window.
TEST_F(AppTest, TheWindowCommandsPlaceTheViewer) {
    const WindowHandle viewer = platform.simulator + 2;
    Step moved = Command(kCmdSync);
    moved.before = [](ScriptedPlatform& p) {
        p.windows.Get(p.simulator).rect = {300, 200, 300 + kW + 8, 200 + kH + 27};
    };
    Script({Nothing(), moved});
    Run();
    EXPECT_EQ(platform.windows.ScreenClient(viewer), (Rect32{304, 223, 304 + kW, 223 + kH}));

    ScriptedPlatform p;
    p.script = {Nothing(), Command(kCmdToggleOnTop), Command(kCmdToggleTitleBar)};
    FakePrefStorage store;
    LoggingStorage storage(store, p.log);
    RunApp(p, storage);
    EXPECT_EQ(p.windows.Get(viewer).exStyle & win::kWsExTopmost, 0u);
    EXPECT_EQ(p.windows.Get(viewer).style & win::kWsCaption, win::kWsCaption);
    // The client area stays on the simulator's, with the frame around it.
    EXPECT_EQ(p.windows.ScreenClient(viewer), (Rect32{104, 123, 104 + kW, 123 + kH}));
    EXPECT_EQ(p.windows.Get(viewer).rect, (Rect32{100, 100, 108 + kW, 127 + kH}));
}

TEST_F(AppTest, CopyPutsTheLastFramesPictureOnTheClipboardAtItsShownSize) {
    Script({Nothing(), Command(kCmdCopy)});
    Run();
    ASSERT_EQ(platform.clipboard.size(), 1u);
    const std::vector<std::uint8_t>& dib = platform.clipboard[0];
    ASSERT_GE(dib.size(), 40u);
    auto le32 = [&](std::size_t at) {
        return int(dib[at] | dib[at + 1] << 8 | dib[at + 2] << 16 | dib[at + 3] << 24);
    };
    // scale 0 shows 200 x 200 at 45/300: 30 x 30.
    EXPECT_EQ(le32(4), 30);
    EXPECT_EQ(le32(8), 30);
    ASSERT_EQ(platform.frames.size(), 2u);
    EXPECT_TRUE(StatusShown(platform.frames[1]));  // "Screen copied to clipboard"
}

// The platform's halftone stretch (GDI's on Windows) is what reduces the picture.
int g_stretches = 0;
bool CountingStretch(const Image& source, Image& out, int width, int height) {
    ++g_stretches;
    MitchellResize(source, width, height, out);
    return true;
}

// Saving and recording write into "Glintra shots" in the working folder: a
// fresh temporary folder for each test.
class AppShotsTest : public AppTest {
  protected:
    void SetUp() override {
        char name[] = "/tmp/glintra-app-shots-XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        dir_ = name;
        home_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
    }
    void TearDown() override {
        std::filesystem::current_path(home_);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    static std::vector<std::uint8_t> Bytes(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // A saved PNG file as CF_DIB bytes, to compare with the clipboard's;
    // empty when the file is not a PNG that decodes.
    static std::vector<std::uint8_t> SavedDib(const std::filesystem::path& p) {
        Image picture;
        std::string error;
        if (!render::DecodePng(Bytes(p), 4096, 4096, picture, error)) return {};
        return PackDib(picture);
    }
    static std::vector<std::string> Names(const std::filesystem::path& folder) {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
            names.push_back(e.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    // The colour of picture pixel (x, y) of a 24-bit CF_DIB block.
    static Colour DibPixel(const std::vector<std::uint8_t>& dib, int x, int y) {
        const int width = dib[4] | dib[5] << 8;
        const int height = dib[8] | dib[9] << 8;
        const std::size_t stride = (std::size_t(width) * 3 + 3) / 4 * 4;
        const std::uint8_t* p = dib.data() + 40 + stride * std::size_t(height - 1 - y) + 3 * x;
        return ComposeColour(p[2], p[1], p[0]);
    }
    std::filesystem::path dir_;
    std::filesystem::path home_;
};

TEST_F(AppShotsTest, ControlSSavesExactlyThePictureControlCCopies) {
    files.files["Glintra.ini"] = "\xEF\xBB\xBF\r\n[Light]\r\nDefault = 0,0,0,128,180,0,0,0\r\n";
    Script({Nothing(), Command(kCmdCopy), Command(kCmdSaveShot), Command(kCmdSaveShot)});
    Run();
    ASSERT_EQ(platform.clipboard.size(), 1u);
    const std::filesystem::path shots = dir_ / "Glintra shots";
    EXPECT_EQ(Names(shots), (std::vector<std::string>{"Glintra 2026-12-30 17-05-09.123 (2).png",
                                                      "Glintra 2026-12-30 17-05-09.123.png"}));
    EXPECT_EQ(SavedDib(shots / "Glintra 2026-12-30 17-05-09.123.png"), platform.clipboard[0]);
    ASSERT_EQ(platform.frames.size(), 4u);
    EXPECT_TRUE(StatusShown(platform.frames[3]));
}

// Control+Alt+S keeps the capture as the simulator drew it: full size and
// unfiltered, whatever the settings show.
TEST_F(AppShotsTest, ControlAltSSavesTheCaptureBeforeAnyFilter) {
    files.files["Glintra.ini"] = "\xEF\xBB\xBF\r\n[Light]\r\nDefault = 1,0,0,200,105,85,1,3\r\n";
    Script({Nothing(), Command(kCmdSaveRawShot)});
    Run();
    const std::filesystem::path file =
        dir_ / "Glintra shots" / "Glintra 2026-12-30 17-05-09.123.png";
    const std::vector<std::uint8_t> dib = SavedDib(file);
    ASSERT_GT(dib.size(), 40u);
    EXPECT_EQ(dib[4] | dib[5] << 8, kW);
    EXPECT_EQ(dib[8] | dib[9] << 8, kH);
    for (const auto& [x, y] :
         {std::pair{10, 20}, std::pair{kW / 2, kH / 2}, std::pair{kW - 1, kH - 1}}) {
        EXPECT_EQ(DibPixel(dib, x, y), test_support::ClientPixel(x, y)) << x << "," << y;
    }
    ASSERT_EQ(platform.frames.size(), 2u);
    EXPECT_TRUE(StatusShown(platform.frames[1]));
}

TEST_F(AppShotsTest, ARecordingSavesEachChangedCaptureAndTurnsAutoUpdateOn) {
    // Filters on, auto update off: the recording turns it on, and what it
    // keeps is the capture, not the simulated picture.
    Step dark = Tick();
    dark.before = [](ScriptedPlatform& p) { p.windows.Get(p.simulator).paints = false; };
    Script({Nothing(), Command(kCmdToggleRecording), Tick(), dark, Tick(),
            Command(kCmdToggleRecording), Tick()});
    Run();
    const std::filesystem::path folder = dir_ / "Glintra shots" / "2026-12-30 17-05-09.123";
    // Started at the second wait (500 ms); the picture went dark at the fourth.
    ASSERT_EQ(Names(folder), (std::vector<std::string>{"000000000.png", "000000500.png"}));
    const std::vector<std::uint8_t> first = SavedDib(folder / "000000000.png");
    const std::vector<std::uint8_t> second = SavedDib(folder / "000000500.png");
    ASSERT_GT(first.size(), 40u);
    ASSERT_GT(second.size(), 40u);
    EXPECT_EQ(DibPixel(first, 10, 20), test_support::ClientPixel(10, 20));
    EXPECT_EQ(DibPixel(first, kW - 1, kH - 1), test_support::ClientPixel(kW - 1, kH - 1));
    EXPECT_EQ(DibPixel(second, 10, 20), 0u);
    EXPECT_EQ(DefaultLine(), "Default = 0,0,1,128,0,0,0,0");
}

// The bar's mark shows while the recording runs; a frame that cannot be
// written ends the recording, says why, and takes the mark away.
TEST_F(AppShotsTest, AWriteErrorEndsTheRecordingAndItsMark) {
    Step blocked = Tick();
    blocked.before = [this](ScriptedPlatform& p) {
        p.windows.Get(p.simulator).paints = false;  // a changed capture, to be recorded
        const std::filesystem::path folder = dir_ / "Glintra shots" / "2026-12-30 17-05-09.123";
        std::filesystem::remove_all(folder);
        std::ofstream(folder) << "a file where the folder was";
    };
    // Ten quiet ticks first, so that the start's status line has gone.
    std::vector<Step> steps = {Nothing(), Command(kCmdToggleRecording)};
    steps.insert(steps.end(), 10, Tick());
    steps.push_back(blocked);
    Script(steps);
    Run();
    ASSERT_GE(platform.frames.size(), 4u);
    const Image& before = platform.frames[platform.frames.size() - 2];
    const Image& after = platform.frames.back();
    EXPECT_FALSE(RecordingMarkShown(platform.frames[0]));
    EXPECT_TRUE(RecordingMarkShown(platform.frames[1]));
    EXPECT_TRUE(RecordingMarkShown(before));
    EXPECT_FALSE(StatusShown(before));
    EXPECT_FALSE(RecordingMarkShown(after));
    EXPECT_TRUE(StatusShown(after));
}

// Control+Shift+S again ends the recording and takes the mark away.
TEST_F(AppShotsTest, StoppingARecordingTakesItsMarkAway) {
    Script({Nothing(), Command(kCmdToggleRecording), Tick(), Command(kCmdToggleRecording), Tick()});
    Run();
    ASSERT_EQ(platform.frames.size(), 5u);
    EXPECT_TRUE(RecordingMarkShown(platform.frames[2]));
    EXPECT_FALSE(RecordingMarkShown(platform.frames[3]));
    EXPECT_FALSE(PausedMarkShown(platform.frames[3]));
    EXPECT_FALSE(RecordingMarkShown(platform.frames[4]));
}

// A turns auto update off during a recording: no captures, so no frames; the
// mark turns to pause bars and the status line says so. A again goes on.
TEST_F(AppShotsTest, AutoUpdateOffPausesARecordingAndShowsIt) {
    Step flip = Tick();
    flip.before = [](ScriptedPlatform& p) { p.windows.Get(p.simulator).paints = false; };
    Step back = Tick();
    back.before = [](ScriptedPlatform& p) { p.windows.Get(p.simulator).paints = true; };
    std::vector<Step> steps = {
        Nothing(), Command(kCmdToggleRecording), Tick(), Command(kCmdToggleAutoUpdate), flip, back,
        flip};
    steps.push_back(Command(kCmdToggleAutoUpdate));  // a changed picture: one more frame
    steps.push_back(Tick());
    Script(steps);
    Run();
    const std::filesystem::path folder = dir_ / "Glintra shots" / "2026-12-30 17-05-09.123";
    EXPECT_EQ(Names(folder).size(), 2u);  // the start, and the picture after the pause
    // Frames: first, start, tick, A (paused), three ticks' status countdown, A, tick.
    ASSERT_GE(platform.frames.size(), 5u);
    EXPECT_TRUE(RecordingMarkShown(platform.frames[1]));
    EXPECT_TRUE(PausedMarkShown(platform.frames[3]));
    EXPECT_TRUE(StatusShown(platform.frames[3]));
    EXPECT_TRUE(RecordingMarkShown(platform.frames.back()));
    // The status lines of the run, each message in as many lines as it took.
    std::string shown;
    for (const auto& [slot, text] : platform.Font().rendered) {
        if (slot == 3 || slot == 4) shown += text + " ";
    }
    EXPECT_NE(shown.find("Auto update off: recording paused Auto update on: recording resumed "),
              std::string::npos)
        << shown;
}

// The messages of saving, recording and copying, the failures among them,
// on the widths of real watches: the lines drawn hold the whole message, in
// the smaller font where the first is too wide, and each fits in the room
// beside the badge (10 pixels clear of the right edge).
class AppStatusLineTest : public AppShotsTest {
  protected:
    // The lines of the status line drawn after `steps` on a `width` x `width`
    // viewer, in fonts about as wide as the real ones (7 pixels a character
    // in slot 3, 6 in slot 4); empty when a line is too wide for the room.
    static std::vector<std::string> LinesShown(int width, std::vector<Step> steps) {
        ScriptedPlatform p;
        p.windows.Get(p.simulator).rect = {100, 100, 100 + width + 8, 100 + width + 27};
        p.Font().charWidth = {9, 8, 8, 7, 6};
        p.Font().height = {24, 19, 19, 16, 14};
        p.script.assign(steps.begin(), steps.end());
        FakePrefStorage store;
        LoggingStorage storage(store, p.log);
        RunApp(p, storage);
        std::vector<std::string> lines;
        for (const auto& [slot, text] : p.Font().rendered) {
            if (slot != 3 && slot != 4) continue;
            if (p.Font().Measure(slot, text).width > width - 48 - 10) return {};
            lines.push_back(text);
        }
        return lines;
    }
    static std::string Joined(const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& line : lines) text += (text.empty() ? "" : " ") + line;
        return text;
    }
    void Clear() {
        for (const auto& e : std::filesystem::directory_iterator(dir_)) {
            std::filesystem::remove_all(e.path());
        }
    }
};

TEST_F(AppStatusLineTest, EachMessageIsShownWholeAt240_320And454Pixels) {
    const struct {
        const char* what;
        bool shotsIsAFile;
        std::vector<Step> steps;
        std::string status;
    } cases[] = {
        {"saved",
         false,
         {Nothing(), Command(kCmdSaveShot)},
         "Saved 'Glintra 2026-12-30 17-05-09.123.png'"},
        {"not saved",
         true,
         {Nothing(), Command(kCmdSaveShot)},
         "Screen not saved: 'Glintra shots' is not a folder"},
        {"recording",
         false,
         {Nothing(), Command(kCmdToggleRecording)},
         "Recording to '2026-12-30 17-05-09.123'"},
        {"not recording",
         true,
         {Nothing(), Command(kCmdToggleRecording)},
         "Recording not started: 'Glintra shots' is not a folder"},
        {"paused",
         false,
         {Nothing(), Command(kCmdToggleRecording), Command(kCmdToggleAutoUpdate)},
         "Recording to '2026-12-30 17-05-09.123' Auto update off: recording paused"},
        {"copied", false, {Nothing(), Command(kCmdCopy)}, "Screen copied to clipboard"},
    };
    for (const int width : {240, 320, 454}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(width) + " px, " + c.what);
            Clear();
            if (c.shotsIsAFile) std::ofstream("Glintra shots") << "a file";
            EXPECT_EQ(Joined(LinesShown(width, c.steps)), c.status);
        }
    }
}

// The longest reason, a folder the viewer may not write in: as a user other
// than root (in a child as nobody when the tests run as root), on the
// smallest watch the message takes three lines and ends with the reason.
TEST_F(AppStatusLineTest, AReasonAtTheEndStaysVisibleAt240Pixels) {
    std::filesystem::create_directory("Glintra shots");
    std::filesystem::permissions(dir_, std::filesystem::perms(0755));
    std::filesystem::permissions("Glintra shots", std::filesystem::perms(0555));
    const std::vector<std::string> expected = {"Screen not saved: cannot write",
                                               "in 'Glintra shots' (Permission", "denied)"};
    const test_support::ChildEnd end = test_support::RunInChild(
        [&] {
            return LinesShown(240, {Nothing(), Command(kCmdSaveShot)}) == expected ? 0 : 1;
        },
        test_support::ChildUser::kNotRoot);
    std::filesystem::permissions("Glintra shots", std::filesystem::perms(0755));
    EXPECT_EQ(end.code, 0);
}

TEST_F(AppShotsTest, LeavingDuringARecordingKeepsItsFrames) {
    Script({Nothing(), Command(kCmdToggleRecording), Tick(), Command(kCmdLeave)});
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Names(dir_ / "Glintra shots" / "2026-12-30 17-05-09.123"),
              std::vector<std::string>{"000000000.png"});
}

// A small always-on face: a white block of 20 x 10 pixels at the top left
// (0.5 % of the display), the rest black.
Colour SmallFace(int x, int y) {
    return x < 20 && y < 10 ? 0xFFFFFF : 0;
}

// The meter's line sits in a strip just above the bar; the fake font covers
// every character's box, so the strip's middle shows the text's colour.
Colour MeterTextColour(const Image& frame) {
    return WithoutAlpha(frame.Pixel(kW / 2, kBarTop - 10));
}
// With the meter on, the status line sits above the meter's strip.
bool StatusShownAboveTheMeter(const Image& frame) {
    return frame.Pixel(5, kBarTop - 40) != frame.Pixel(5, 60);
}

Step WithShiftDown(Step step) {
    step.before = [](ScriptedPlatform& p) { p.keysDown = {vk::kShift}; };
    return step;
}
Step WithShiftUp(Step step) {
    step.before = [](ScriptedPlatform& p) { p.keysDown.clear(); };
    return step;
}

TEST_F(AppTest, TheAlwaysOnMeterMeasuresEveryCaptureAndShowsItsHeatMap) {
    platform.windows.Get(platform.simulator).clientPaint = SmallFace;
    // O at the second wait (500 ms) starts the meter and auto update; four
    // ticks capture every 250 ms; Shift+O shows the heat map, O stops.
    // Seven ticks after the stop, its status line has gone.
    std::vector<Step> steps = {Nothing(),
                               Command(kCmdAodMeter),
                               Tick(),
                               Tick(),
                               Tick(),
                               Tick(),
                               WithShiftDown(Command(kCmdAodMeter)),
                               Tick(),
                               WithShiftUp(Command(kCmdAodMeter))};
    steps.insert(steps.end(), 7, Tick());
    Script(steps);
    Run();
    ASSERT_EQ(platform.frames.size(), 16u);
    const auto& map = HeatMapColours();
    // Before the meter: no strip. With it: white text (no rule broken), the
    // status line "Always-on meter on" above it.
    EXPECT_EQ(platform.frames[0].Pixel(kW / 2, kBarTop - 10), platform.frames[0].Pixel(kW / 2, 60));
    EXPECT_EQ(MeterTextColour(platform.frames[1]), 0xFFFFFFu);
    EXPECT_TRUE(StatusShownAboveTheMeter(platform.frames[1]));
    EXPECT_EQ(MeterTextColour(platform.frames[5]), 0xFFFFFFu);
    // The heat map in place of the picture: the block lit all the time
    // (yellow), the rest never (black); it follows the next capture too.
    for (const std::size_t shown : {std::size_t(6), std::size_t(7)}) {
        const Image& frame = platform.frames[shown];
        EXPECT_EQ(WithoutAlpha(frame.Pixel(5, 5)), map[255]) << shown;
        EXPECT_EQ(WithoutAlpha(frame.Pixel(19, 9)), map[255]) << shown;
        EXPECT_EQ(WithoutAlpha(frame.Pixel(20, 9)), kNeverLitColour) << shown;
        EXPECT_EQ(WithoutAlpha(frame.Pixel(100, 50)), kNeverLitColour) << shown;
    }
    // O stops the meter: the picture again, no strip, the verdict in the
    // status line (in its usual place).
    const Image& stopped = platform.frames[8];
    EXPECT_NE(WithoutAlpha(stopped.Pixel(5, 5)), map[255]);
    EXPECT_TRUE(StatusShown(stopped));
    // Once the status line has gone, nothing is left above the bar.
    EXPECT_EQ(platform.frames.back().Pixel(kW / 2, kBarTop - 10),
              platform.frames[0].Pixel(kW / 2, kBarTop - 10));
    EXPECT_EQ(platform.frames.back().Pixel(5, kBarTop - 10),
              platform.frames[0].Pixel(5, kBarTop - 10));
    // The meter's state is not saved; auto update, which it turned on, is.
    EXPECT_EQ(DefaultLine(), "Default = 0,0,1,128,0,0,0,0");
}

TEST_F(AppTest, TheMetersLineTurnsRedForAFaceThatLightsTooMuch) {
    // The fake simulator lights every pixel: the lit rule breaks at once.
    Script({Nothing(), Command(kCmdAodMeter), Tick()});
    Run();
    ASSERT_EQ(platform.frames.size(), 3u);
    EXPECT_EQ(MeterTextColour(platform.frames[1]), 0x4040FFu);
    EXPECT_EQ(MeterTextColour(platform.frames[2]), 0x4040FFu);
}

TEST_F(AppTest, ThePlatformsHalftoneStretchReducesThePicture) {
    g_stretches = 0;
    platform.halftone = CountingStretch;
    Script({Nothing()});
    Run();
    EXPECT_GT(g_stretches, 0);
}

TEST_F(AppTest, AClientAreaOfOnePixelStillStarts) {
    for (const Rect32 rect : {Rect32{100, 100, 109, 100 + kH + 27}, Rect32{100, 100, 308, 128}}) {
        ScriptedPlatform p;
        p.windows.Get(p.simulator).rect = rect;
        p.script = {Nothing()};
        FakePrefStorage store;
        LoggingStorage storage(store, p.log);
        EXPECT_EQ(RunApp(p, storage), 0);
        ASSERT_EQ(p.frames.size(), 1u);
        EXPECT_EQ(p.frames[0].Width(), rect.Width() - 8);
        EXPECT_EQ(p.frames[0].Height(), rect.Height() - 27);
    }
}

}  // namespace
}  // namespace glintra
