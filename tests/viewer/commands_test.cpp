// Tests of the command handlers and the '+'/'-' keys: what each command does
// to the settings and the window, and the exact status text it leaves.
#include "viewer/commands.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/support/fake_app_actions.h"
#include "tests/support/settings_builder.h"
#include "viewer/keys.h"

namespace glintra {
namespace {

using test_support::Settings;

using test_support::FakeAppActions;
using Calls = std::vector<std::string>;

// The US layout's unshifted characters for the keys these tests press.
int UsLayout(int virtualKey) {
    // '=' for the main plus key is what makes the step cases interesting: under this layout that
    // key can be known as plus only by its code, while the keypad key matches by code and by
    // character. Letters stand for themselves, and any other key gives 0, no character.
    switch (virtualKey) {
        case vk::kOemPlus:
            return '=';
        case vk::kOemMinus:
            return '-';
        case vk::kAdd:
            return '+';
        case vk::kSubtract:
            return '-';
        default:
            return virtualKey >= 'A' && virtualKey <= 'Z' ? virtualKey : 0;
    }
}

// A layout with '+' and '-' on keys of their own, found only through the character.
constexpr int kPlusKeyElsewhere = 0xDD;
constexpr int kMinusKeyElsewhere = 0xBF;
// Everything except its own two keys gives 0, the keypad and main plus and minus keys included. A
// step case that pairs this layout with a vk code can therefore pass only if the handler
// recognises the code itself.
int LayoutWithOwnPlusKey(int virtualKey) {
    if (virtualKey == kPlusKeyElsewhere) return '+';
    if (virtualKey == kMinusKeyElsewhere) return '-';
    return 0;
}

// Shared base of the plain and the parameterised tests. GoogleTest builds a new object for each
// test and each table row, so state carries over only inside one test body; a body that loops over
// several cases has to reset what it checks.
class CommandsTest : public ::testing::Test {
  protected:
    // Tests lean on these start values: auto update is off and the light is bright sun, so the
    // first M gives 'dawn' and the first A gives "Auto update on".
    CommandsTest() {
        presets.SetStartValues();
        // Without this the request could still be FirstFrame, which commands leave in place, and
        // the ClosePanel check in ExpectStatus would fail.
        loop.redrawRequest = Redraw::None;  // a loop iteration after the first frame
        actions.mapKey = UsLayout;
    }

    // Takes the command number itself, so no key-to-command translation is involved. A handler
    // with a Shift variant sees Shift through actions.down, which a test must fill before the
    // call.
    void Run(int command) { HandleCommand(command, context); }
    // Goes to the raw key handler, a path apart from Run: '+' and '-' act on whatever
    // loop.sliderTarget names and have no command number here.
    void Press(int virtualKey) { HandleRawKeyDown(virtualKey, context); }

    // The marks every status command leaves on the loop state.
    void ExpectStatus(const std::string& text) {
        EXPECT_EQ(loop.statusText, text);
        // A new status starts its count at 6 whatever was left of the old one. Tests preset 1, 2
        // or 3 when they need to tell a restarted count from an untouched one.
        EXPECT_EQ(loop.statusCountdown, 6);
        // The panel starts hidden, so this proves something only where the test has set
        // panelVisible to true first. ClosePanel is expected in either case, even if no panel was
        // open.
        EXPECT_FALSE(loop.panelVisible);
        EXPECT_EQ(loop.redrawRequest, Redraw::ClosePanel);
    }

    // Members are built in the order of declaration, and actions and context are built from the
    // ones above them, so this order must stay. Tests change these objects in place and the
    // handlers see the change through context.
    LoopState loop;
    PresetTable presets;
    FakeAppActions actions{loop};
    CommandContext context{loop, presets, actions};
};

// One row for a command that changes a single setting. index is the subscript of that setting in
// LightSettings, before and after are its stored values, and name becomes part of the test's name,
// so it must be unique and made of letters, digits and underscores.
struct SettingCase {
    const char* name;
    int command;
    bool shift;
    int index;
    std::int64_t before;
    std::int64_t after;
    const char* status;
};

// Stored values and shown percentages often differ. Blue filter runs backwards in steps of 20:
// stored 2 shows 100 - 2 * 20 = 60%, stored 5 shows 0%. Size loses three units per percent: 255 -
// 3 * 25 = 180 for 75%, 255 - 3 * 50 = 105 for 50%. Blur is plain thirds of 255: 85 and 170.
// kFiltersOff is inverted, so 1 means the filters are off.
const SettingCase kSettingCases[] = {
    {"M_forward", kCmdFilterMode, false, kFilterMode, 0, 1, "Color filter 'dawn'"},
    {"M_to_cloudy", kCmdFilterMode, false, kFilterMode, 1, 2, "Color filter 'cloudy'"},
    {"M_wraps_to_bright_sun", kCmdFilterMode, false, kFilterMode, 3, 0,
     "Color filter 'bright sun'"},
    {"ShiftM_wraps_back_to_icy", kCmdFilterMode, true, kFilterMode, 0, 3, "Color filter 'icy'"},
    {"ShiftM_back", kCmdFilterMode, true, kFilterMode, 2, 1, "Color filter 'dawn'"},
    {"A_on", kCmdToggleAutoUpdate, false, kAutoUpdate, 0, 1, "Auto update on"},
    {"A_off", kCmdToggleAutoUpdate, false, kAutoUpdate, 1, 0, "Auto update off"},
    {"D_off", kCmdToggleFilters, false, kFiltersOff, 0, 1, "All filters off"},
    {"D_on", kCmdToggleFilters, false, kFiltersOff, 1, 0, "All filters on"},
    {"size_full", kCmdSizeFull, false, kScale, 0, 255, "Size set to 100%"},
    {"size_75", kCmdSize75, false, kScale, 255, 180, "Size reduced to 75%"},
    {"size_50", kCmdSize50, false, kScale, 255, 105, "Size reduced to 50%"},
    {"B_wraps_down_to_5", kCmdBlueFilter, false, kBlueFilter, 0, 5, "Blue color filter 0%"},
    {"B_down", kCmdBlueFilter, false, kBlueFilter, 3, 2, "Blue color filter 60%"},
    {"B_down_to_1", kCmdBlueFilter, false, kBlueFilter, 2, 1, "Blue color filter 80%"},
    {"ShiftB_wraps_up_to_0", kCmdBlueFilter, true, kBlueFilter, 5, 0, "Blue color filter 100%"},
    {"ShiftB_up", kCmdBlueFilter, true, kBlueFilter, 2, 3, "Blue color filter 40%"},
    {"ShiftB_up_to_4", kCmdBlueFilter, true, kBlueFilter, 3, 4, "Blue color filter 20%"},
    {"L_amoled", kCmdDisplayMode, false, kDisplayMode, 0, 1, "Display mode 'Amoled'"},
    {"L_mip", kCmdDisplayMode, false, kDisplayMode, 1, 0, "Display mode 'MIP (Memory in Pixel)'"},
    {"clear", kCmdBlurClear, false, kBlur, 40, 0, "Clear visibility"},
    {"blur_33", kCmdBlur33, false, kBlur, 40, 85, "Reduced visibility (33%)"},
    {"blur_66", kCmdBlur66, false, kBlur, 40, 170, "Reduced visibility (66%)"},
    {"blur_100", kCmdBlur100, false, kBlur, 40, 255, "Reduced visibility (100%)"},
};

class SettingCommandTest : public CommandsTest,
                           public ::testing::WithParamInterface<SettingCase> {};

// Works by comparing whole settings: the expected copy differs from the current settings in one
// subscript, so a command that also disturbs another value fails, not just one that gets its own
// value wrong.
TEST_P(SettingCommandTest, ChangesOneSettingAndSetsItsStatus) {
    const SettingCase& c = GetParam();
    presets.Current()[c.index] = c.before;
    if (c.shift) actions.down.insert(vk::kShift);
    loop.panelVisible = true;
    // Copied only after the before value is in place; taken earlier, the copy would still hold the
    // start value.
    LightSettings expected = presets.Current();
    expected[c.index] = c.after;
    // A command edits the current settings only. Slot 1 stands for the stored presets, which must
    // not follow a change until they are saved to.
    const LightSettings slot1 = presets.Slot(1);

    Run(c.command);

    EXPECT_EQ(presets.Current(), expected);
    EXPECT_EQ(presets.Slot(1), slot1);
    ExpectStatus(c.status);
    // Changing a setting needs no window operation; the redraw request in the loop state is enough
    // to bring it on screen.
    EXPECT_TRUE(actions.calls.empty());
}

// The generator turns the row's name into the suffix of the test, so a failure names the case and
// one row can be run alone with a filter.
INSTANTIATE_TEST_SUITE_P(Commands, SettingCommandTest, ::testing::ValuesIn(kSettingCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CommandsTest, ShiftHeldDoesNotChangeCommandsWithoutAShiftVariant) {
    // Shift is read only by 5, 6 and 15; Control+Shift+B (19) must leave the blue filter alone.
    actions.down.insert(vk::kShift);
    // From 2 a blue filter step in either direction would show, as 1 for B or 3 for Shift+B.
    presets.Current().SetBlueFilter(2);
    Run(kCmdBlur66);
    EXPECT_EQ(presets.Current().Blur(), 170);
    EXPECT_EQ(presets.Current().BlueFilter(), 2);
    Run(kCmdToggleAutoUpdate);
    EXPECT_EQ(loop.statusText, "Auto update on");
}

// The mode is a cycle of four, stored as 0 to 3, so four steps from bright sun must land on it
// again. The texts are gathered first and compared as one list, which checks the order as well as
// the set.
TEST_F(CommandsTest, FourFilterModeStepsVisitEveryPresetAndComeBack) {
    std::vector<std::string> texts;
    for (int i = 0; i < 4; ++i) {
        Run(kCmdFilterMode);
        texts.push_back(loop.statusText);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"Color filter 'dawn'", "Color filter 'cloudy'",
                                               "Color filter 'icy'", "Color filter 'bright sun'"}));
    EXPECT_EQ(presets.Current().Light(), Lighting::BrightSun);
}

// One row for a command that acts on the window. calls is the exact log expected from the fake, in
// order, and the two before/after pairs are the loop's own record of the window state.
struct WindowCase {
    const char* name;
    int command;
    bool shift;
    bool onTopBefore;
    bool captionBefore;
    Calls calls;
    bool onTopAfter;
    bool captionAfter;
    const char* status;
};

// "OnTop 0" logs the state asked for, while "TitleBar" logs none, so the direction of the title
// toggle shows only in captionShown. Shift+R must log Find before Capture; the same two calls in
// the other order fail.
const WindowCase kWindowCases[] = {
    {"R_captures", kCmdRefresh, false, 1, 0, {"Capture"}, 1, 0, "Display refreshed"},
    {"ShiftR_finds_then_captures",
     kCmdRefresh,
     true,
     1,
     0,
     {"Find", "Capture"},
     1,
     0,
     "Display refreshed"},
    {"Space_syncs", kCmdSync, false, 1, 0, {"Sync"}, 1, 0, "Display synced with simulator"},
    {"on_top_off", kCmdToggleOnTop, false, 1, 0, {"OnTop 0"}, 0, 0, "Window 'on top' off"},
    {"on_top_on", kCmdToggleOnTop, false, 0, 0, {"OnTop 1"}, 1, 0, "Window 'on top' on"},
    {"title_on", kCmdToggleTitleBar, false, 1, 0, {"TitleBar"}, 1, 1, "Window title on"},
    {"title_off", kCmdToggleTitleBar, false, 1, 1, {"TitleBar"}, 1, 0, "Window title off"},
    {"copy", kCmdCopy, false, 1, 0, {"Copy"}, 1, 0, "Screen copied to clipboard"},
};

class WindowCommandTest : public CommandsTest, public ::testing::WithParamInterface<WindowCase> {};

// The reverse of the setting test: here the calls and the loop flags may change, and the whole
// preset table, current settings included, must come out equal to the copy made before the
// command.
TEST_P(WindowCommandTest, CallsTheWindowOperationAndSetsItsStatus) {
    const WindowCase& c = GetParam();
    loop.onTop = c.onTopBefore;
    loop.captionShown = c.captionBefore;
    if (c.shift) actions.down.insert(vk::kShift);
    loop.panelVisible = true;
    const PresetTable before = presets;

    Run(c.command);

    EXPECT_EQ(actions.calls, c.calls);
    EXPECT_EQ(loop.onTop, c.onTopAfter);
    EXPECT_EQ(loop.captionShown, c.captionAfter);
    EXPECT_EQ(presets, before);
    ExpectStatus(c.status);
}

INSTANTIATE_TEST_SUITE_P(Commands, WindowCommandTest, ::testing::ValuesIn(kWindowCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CommandsTest, CopyWithoutAPictureLeavesNoTraceButTheAttempt) {
    // The fake reports that nothing was copied. The handler must look at that result before it
    // sets a status, or it would announce a copy that did not happen.
    actions.copyResult = false;
    // Text, count and panel get values that a status would overwrite: a count of 2 would become 6
    // and the panel would close.
    loop.statusText = "Auto update on";
    loop.statusCountdown = 2;
    loop.panelVisible = true;
    Run(kCmdCopy);
    EXPECT_EQ(actions.calls, Calls{"Copy"});
    EXPECT_EQ(loop.statusText, "Auto update on");
    EXPECT_EQ(loop.statusCountdown, 2);
    EXPECT_TRUE(loop.panelVisible);
    EXPECT_EQ(loop.redrawRequest, Redraw::None);
}

// Control+S saves the simulated picture, Control+Alt+S the raw capture.
TEST_F(CommandsTest, SavingShowsWhatTheSaveSaysAndNothingWithoutAPicture) {
    const struct {
        int command;
        const char* call;
        const char* status;
    } saves[] = {{kCmdSaveShot, "Save", "saved"}, {kCmdSaveRawShot, "Save raw", "saved raw"}};
    // Both commands run on the same fixture, so the call log is emptied and savePicture set again
    // on each pass; the pass before has left it false.
    for (const auto& save : saves) {
        SCOPED_TRACE(save.call);
        actions.calls.clear();
        actions.savePicture = true;
        Run(save.command);
        EXPECT_EQ(actions.calls, Calls{save.call});
        ExpectStatus(save.status);

        // The successful save has just left a count of 6, a hidden panel and a ClosePanel request.
        // They are put back to other values, since otherwise a wrongly set status would look the
        // same as none.
        actions.savePicture = false;
        loop.statusCountdown = 2;
        loop.redrawRequest = Redraw::None;
        loop.panelVisible = true;
        Run(save.command);
        EXPECT_EQ(loop.statusCountdown, 2);
        EXPECT_TRUE(loop.panelVisible);
        EXPECT_EQ(loop.redrawRequest, Redraw::None);
    }
}

// The same command starts or stops depending on whether a recording runs, so the two halves must
// stay in this order.
TEST_F(CommandsTest, RecordingStartsAutoUpdateAndTheSameKeyStopsIt) {
    const LightSettings before = presets.Current();
    Run(kCmdToggleRecording);
    EXPECT_EQ(actions.calls, Calls{"Record start"});
    ExpectStatus("recording");
    // Starting may change auto update and nothing else, hence the comparison with a copy of the
    // earlier settings in which just that flag is set.
    LightSettings expected = before;
    expected.SetAutoUpdate(true);
    EXPECT_EQ(presets.Current(), expected);

    Run(kCmdToggleRecording);
    EXPECT_EQ(actions.calls, (Calls{"Record start", "Record stop"}));
    ExpectStatus("stopped");
    EXPECT_TRUE(presets.Current().AutoUpdate());  // stopping leaves auto update on
}

// A failed start still shows its message, but auto update is switched on only once a recording
// really runs. Setting it before the attempt would leave it on here.
TEST_F(CommandsTest, ARecordingThatCannotStartLeavesAutoUpdateAsItWas) {
    actions.recordingStarts = false;
    Run(kCmdToggleRecording);
    ExpectStatus("not recording");
    EXPECT_FALSE(presets.Current().AutoUpdate());
}

TEST_F(CommandsTest, OStartsTheMeterWithAutoUpdateAndShiftOShowsItsHeatMap) {
    // Shift+O before the meter runs only says how to start it.
    actions.down = {vk::kShift};
    // This press must not reach the meter at all: the call log stays empty and the heat map flag
    // stays off.
    Run(kCmdAodMeter);
    ExpectStatus("Always-on meter off: press O to start it");
    EXPECT_FALSE(loop.meterHeatmap);
    EXPECT_TRUE(actions.calls.empty());

    actions.down = {};
    Run(kCmdAodMeter);
    EXPECT_EQ(actions.calls, Calls{"Meter start"});
    ExpectStatus("Always-on meter on");
    EXPECT_TRUE(presets.Current().AutoUpdate());

    actions.down = {vk::kShift};
    Run(kCmdAodMeter);
    ExpectStatus("Always-on heat map on");
    EXPECT_TRUE(loop.meterHeatmap);
    // With the meter running, Shift+O is a plain toggle and adds no call of its own, as the log of
    // just one start and one stop confirms at the end.
    Run(kCmdAodMeter);
    ExpectStatus("Always-on heat map off");
    EXPECT_FALSE(loop.meterHeatmap);
    // Turns the heat map on a third time without checking, so that the stop below has a map to
    // take away; otherwise its check of meterHeatmap would pass by itself.
    Run(kCmdAodMeter);

    // O stops the meter, gives its verdict and takes the heat map away.
    actions.down = {};
    Run(kCmdAodMeter);
    EXPECT_EQ(actions.calls, (Calls{"Meter start", "Meter stop"}));
    ExpectStatus("Always-on meter off: verdict");
    EXPECT_FALSE(loop.meterHeatmap);
    EXPECT_TRUE(presets.Current().AutoUpdate());  // stopping leaves auto update on
}

// A recording takes its frames from auto update: a command that turns auto
// update off during a recording says the recording is paused, one that
// turns it on again that it is resumed; outside a recording, and for
// commands that leave auto update as it is, the messages are their own.
TEST_F(CommandsTest, TurningAutoUpdateOffOrOnDuringARecordingSaysItIsPausedOrResumed) {
    // preset2AutoUpdate matters only in the rows that load preset 2; there the suffix depends on
    // the flag before and after the load, so a preset with the same flag adds none. The last two
    // rows show that starting and stopping keep their own messages, although starting turns auto
    // update from 0 to 1.
    const struct {
        const char* what;
        bool recording;
        bool autoUpdate, preset2AutoUpdate;
        int command;
        const char* status;
    } cases[] = {
        {"A off", true, 1, 0, kCmdToggleAutoUpdate, "Auto update off: recording paused"},
        {"A on", true, 0, 0, kCmdToggleAutoUpdate, "Auto update on: recording resumed"},
        {"a preset without", true, 1, 0, kCmdLoadPresetBase + 2,
         "Preset '2' loaded: recording paused"},
        {"a preset with", true, 0, 1, kCmdLoadPresetBase + 2,
         "Preset '2' loaded: recording resumed"},
        {"a preset alike", true, 1, 1, kCmdLoadPresetBase + 2, "Preset '2' loaded"},
        {"another command", true, 0, 0, kCmdDisplayMode, "Display mode 'Amoled'"},
        {"no recording", false, 1, 0, kCmdToggleAutoUpdate, "Auto update off"},
        {"stopping", true, 1, 0, kCmdToggleRecording, "stopped"},
        {"starting", false, 0, 0, kCmdToggleRecording, "recording"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Set directly on each pass because the stopping and starting rows change it, and so that
        // no start or stop has to run first.
        actions.recording = c.recording;
        presets.Current().SetAutoUpdate(c.autoUpdate);
        // Put back on each pass so that the display mode row goes from MIP to 'Amoled' whatever
        // ran before it.
        presets.Current().SetDisplay(DisplayKind::Mip);
        // Copied before the flag is set, so preset 2 differs from the current settings in auto
        // update at most, and loading it tests that flag alone.
        presets.Slot(2) = presets.Current();
        presets.Slot(2).SetAutoUpdate(c.preset2AutoUpdate);
        Run(c.command);
        ExpectStatus(c.status);
    }
}

// Leaving is handed to the window operation, with no status count started and no frame requested
// for a window that is on its way out.
TEST_F(CommandsTest, EscapeLeavesWithoutStatusOrRedraw) {
    Run(kCmdLeave);
    EXPECT_EQ(actions.calls, Calls{"Leave"});
    EXPECT_EQ(loop.statusCountdown, 0);
    EXPECT_EQ(loop.redrawRequest, Redraw::None);
}

TEST_F(CommandsTest, F1TogglesThePanelAndKeepsTheStatusLineRunning) {
    // A status already running is needed here: toggling the panel asks for Render, not ClosePanel,
    // and must neither replace the text nor restart the count at 6.
    loop.statusText = "Display refreshed";
    loop.statusCountdown = 3;

    Run(kCmdTogglePanel);
    EXPECT_TRUE(loop.panelVisible);
    EXPECT_EQ(loop.redrawRequest, Redraw::Render);
    EXPECT_EQ(loop.statusCountdown, 3);
    EXPECT_EQ(loop.statusText, "Display refreshed");

    // Cleared so that the second Render has to come from the second press.
    loop.redrawRequest = Redraw::None;
    Run(kCmdTogglePanel);
    EXPECT_FALSE(loop.panelVisible);
    EXPECT_EQ(loop.redrawRequest, Redraw::Render);
    EXPECT_EQ(loop.statusCountdown, 3);
}

// FirstFrame outranks the later requests: neither Render from F1 nor ClosePanel from a status
// command may replace it. The status text is still set, so the first frame can carry it.
TEST_F(CommandsTest, CommandsBeforeTheFirstFrameKeepItsRequestToShowTheWindow) {
    loop.redrawRequest = Redraw::FirstFrame;
    Run(kCmdTogglePanel);
    EXPECT_EQ(loop.redrawRequest, Redraw::FirstFrame);
    Run(kCmdSizeFull);
    EXPECT_EQ(loop.redrawRequest, Redraw::FirstFrame);
    EXPECT_EQ(loop.statusText, "Size set to 100%");
}

TEST_F(CommandsTest, ANewStatusReplacesTheShownOneAndRestartsItsCount) {
    Run(kCmdSizeFull);
    // Simulates a status about to expire; ExpectStatus then needs the new text and a count back at
    // 6.
    loop.statusCountdown = 1;
    loop.redrawRequest = Redraw::None;
    Run(kCmdBlurClear);
    ExpectStatus("Clear visibility");
}

TEST_F(CommandsTest, SavedPresetsComeBackExactlyIncludingAutoUpdateAndDisplayMode) {
    // Each preset n different in every value from the others.
    const auto presetFor = [](int n) -> LightSettings {
        // Intensity, scale and blur differ for each n, which is enough to tell the nine presets
        // apart. Preset 5, for example, holds intensity 15, scale 25 and blur 35.
        return Settings()
            .Light(Lighting(n % 4))
            .FiltersOff(n % 2 != 0)
            .AutoUpdate()
            .Intensity(10 + n)
            .Scale(20 + n)
            .Blur(30 + n)
            .Amoled()
            .BlueFilter(n % 6);
    };
    // All nine are saved before the first is loaded, so a save that lands in a neighbouring slot
    // is caught when that slot is read back.
    for (int n = 1; n <= 9; ++n) {
        presets.Current() = presetFor(n);
        Run(kCmdSavePresetBase + n);
        ExpectStatus("Settings saved to preset '" + std::to_string(n) + "'");
    }
    // Wipes the last saved values from the current settings, so what the loads bring back can come
    // only from the slots.
    presets.Current() = LightSettings{};
    for (int n = 1; n <= 9; ++n) {
        loop.redrawRequest = Redraw::None;
        Run(kCmdLoadPresetBase + n);
        ExpectStatus("Preset '" + std::to_string(n) + "' loaded");
        EXPECT_EQ(presets.Current(), presetFor(n)) << "preset " << n;
        EXPECT_EQ(presets.Slot(n), presets.Current());
    }
}

// Settings with no value at 0 or at its start value.
LightSettings EveryValueSet() {
    return Settings()
        .Light(Lighting::Cloudy)
        .FiltersOff()
        .AutoUpdate()
        .Intensity(200)
        .FullSize()
        .Blur(85)
        .Amoled()
        .BlueFilter(3);
}

// An unused slot is loaded like any other: its empty values are copied over the current ones, with
// the usual message and no check whether it was ever saved. A value already at 0 could not show
// this, hence EveryValueSet.
TEST_F(CommandsTest, LoadingAPresetNeverSavedClearsEveryValue) {
    presets.Current() = EveryValueSet();
    Run(kCmdLoadPresetBase + 7);
    EXPECT_EQ(presets.Current(), LightSettings{});
    ExpectStatus("Preset '7' loaded");
}

// 23 and 33 copy slot 0 onto itself: no key raises them, but they are
// commands like their neighbours, with the slot number 0 in their message.
TEST_F(CommandsTest, SlotZeroOnItselfChangesNothingButSaysSo) {
    presets.Current() = EveryValueSet();
    // Slot 9 belongs to command 32, the number just below 33. Filled with values unlike the
    // current ones, it makes a mix-up between the two ranges show in the table comparison.
    presets.Slot(9) =
        Settings().Light(Lighting::Dawn).Intensity(10).Scale(20).Blur(30).BlueFilter(1);
    const PresetTable before = presets;
    struct Case {
        int command;
        const char* status;
    };
    for (const Case c : {Case{kCmdLoadPresetBase, "Preset '0' loaded"},
                         Case{kCmdSavePresetBase, "Settings saved to preset '0'"}}) {
        loop.redrawRequest = Redraw::None;
        Run(c.command);
        EXPECT_EQ(presets, before) << c.command;
        ExpectStatus(c.status);
    }
}

TEST_F(CommandsTest, NumbersWithoutACommandDoNothing) {
    presets.Current().SetBlur(85);
    // An ignored number must not even close the panel, so it is opened first, and the blur set
    // above gives the table a value that could be lost.
    loop.panelVisible = true;
    const PresetTable before = presets;
    for (int command : {-1, 0, 1, 2, 3, 48, 100}) {
        Run(command);
        EXPECT_EQ(presets, before) << command;
        EXPECT_EQ(loop.redrawRequest, Redraw::None) << command;
        EXPECT_EQ(loop.statusCountdown, 0) << command;
        EXPECT_TRUE(loop.panelVisible) << command;
    }
    EXPECT_TRUE(actions.calls.empty());
}

// One key press. layout is the fake's key-to-character function for the row, and equal before and
// after values mean that the press must do nothing, redraw included.
struct StepCase {
    const char* name;
    int virtualKey;
    int (*layout)(int);
    SliderTarget target;
    std::int64_t before;
    std::int64_t after;
};

// A key steps if its character or its own code says plus or minus, and by one even when both do:
// keypad plus takes 128 to 129, not 130. The code 0xDD appears under both layouts, stepping where
// it yields '+' and idle where it yields 0. At 0 and 255 the value stays put instead of wrapping.
const StepCase kStepCases[] = {
    {"main_plus_key_whose_character_is_equals", vk::kOemPlus, UsLayout, SliderTarget::Intensity,
     128, 129},
    {"keypad_plus", vk::kAdd, UsLayout, SliderTarget::Intensity, 128, 129},
    {"main_minus_key", vk::kOemMinus, UsLayout, SliderTarget::Intensity, 128, 127},
    {"keypad_minus", vk::kSubtract, UsLayout, SliderTarget::Intensity, 128, 127},
    {"plus_found_by_its_character", kPlusKeyElsewhere, LayoutWithOwnPlusKey,
     SliderTarget::Intensity, 7, 8},
    {"minus_found_by_its_character", kMinusKeyElsewhere, LayoutWithOwnPlusKey,
     SliderTarget::Intensity, 7, 6},
    {"plus_on_scale", vk::kAdd, UsLayout, SliderTarget::Scale, 0, 1},
    {"minus_on_blur", vk::kSubtract, UsLayout, SliderTarget::Blur, 255, 254},
    {"plus_at_the_top_stays", vk::kAdd, UsLayout, SliderTarget::Intensity, 255, 255},
    {"plus_on_full_scale_stays", vk::kOemPlus, UsLayout, SliderTarget::Scale, 255, 255},
    {"minus_at_zero_stays", vk::kOemMinus, UsLayout, SliderTarget::Blur, 0, 0},
    {"minus_from_one_reaches_zero", vk::kSubtract, UsLayout, SliderTarget::Intensity, 1, 0},
    // Keys whose character the layout does not make '+' or '-' still step by their own code.
    {"main_plus_key_by_its_code", vk::kOemPlus, LayoutWithOwnPlusKey, SliderTarget::Intensity, 7,
     8},
    {"keypad_plus_by_its_code", vk::kAdd, LayoutWithOwnPlusKey, SliderTarget::Intensity, 7, 8},
    {"main_minus_key_by_its_code", vk::kOemMinus, LayoutWithOwnPlusKey, SliderTarget::Intensity, 7,
     6},
    {"keypad_minus_by_its_code", vk::kSubtract, LayoutWithOwnPlusKey, SliderTarget::Intensity, 7,
     6},
    {"other_key_does_nothing", 'M', UsLayout, SliderTarget::Intensity, 128, 128},
    {"unmapped_key_does_nothing", 0xDD, UsLayout, SliderTarget::Intensity, 128, 128},
};

class PlusMinusTest : public CommandsTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(PlusMinusTest, StepsTheSliderSettingWithinItsBounds) {
    const StepCase& c = GetParam();
    actions.mapKey = c.layout;
    loop.sliderTarget = c.target;
    loop.panelVisible = true;
    // The setting each target stands for.
    const std::map<SliderTarget, int> settingOf = {{SliderTarget::Intensity, kIntensity},
                                                   {SliderTarget::Scale, kScale},
                                                   {SliderTarget::Blur, kBlur}};
    // at() throws for a target missing from the map, so a new row with an unlisted target fails
    // loudly. Severity is left out because it lives in loop.vision, not in the settings, and has
    // its own test below.
    const int index = settingOf.at(c.target);
    presets.Current()[index] = c.before;
    LightSettings expected = presets.Current();
    expected[index] = c.after;

    Press(c.virtualKey);

    EXPECT_EQ(presets.Current(), expected);
    // A redraw is asked for only when the value moved, so holding a key at a bound costs no
    // frames. It is Render, which leaves the panel open, and unlike a command the step shows no
    // status.
    EXPECT_EQ(loop.redrawRequest, c.after != c.before ? Redraw::Render : Redraw::None);
    EXPECT_TRUE(loop.panelVisible);
    EXPECT_EQ(loop.statusCountdown, 0);
    EXPECT_TRUE(loop.statusText.empty());
}

INSTANTIATE_TEST_SUITE_P(Keys, PlusMinusTest, ::testing::ValuesIn(kStepCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CommandsTest, AutoRepeatStepsOncePerKeyDown) {
    loop.sliderTarget = SliderTarget::Scale;
    presets.Current().SetScale(250);
    // Five presses take 250 to 255 and the remaining three must stay there, neither overshooting
    // nor wrapping to 0.
    for (int i = 0; i < 8; ++i) Press(vk::kAdd);
    EXPECT_EQ(presets.Current().Scale(), 255);
}

}  // namespace
}  // namespace glintra

namespace glintra {
namespace {

// V steps none, protan, deutan, tritan, mono and round; Shift+V goes back.
// The severity stays and the settings are not touched.
TEST_F(CommandsTest, VStepsTheColourVisionRoundAndShiftVBack) {
    struct Step {
        bool shift;
        VisionKind after;
        const char* status;
    };
    // The rows form one walk: each starts from the vision the row before it left, so they cannot
    // be reordered or dropped singly. The sixth row shows Shift+V wrapping from none back to mono.
    const Step steps[] = {
        {false, VisionKind::Protan, "Color vision 'protan' 100%"},
        {false, VisionKind::Deutan, "Color vision 'deutan' 100%"},
        {false, VisionKind::Tritan, "Color vision 'tritan' 100%"},
        {false, VisionKind::Mono, "Color vision 'mono' 100%"},
        {false, VisionKind::None, "Color vision 'none'"},
        {true, VisionKind::Mono, "Color vision 'mono' 100%"},
        {true, VisionKind::Tritan, "Color vision 'tritan' 100%"},
        {false, VisionKind::Mono, "Color vision 'mono' 100%"},
    };
    const PresetTable before = presets;
    for (const Step& s : steps) {
        actions.down = s.shift ? std::set<int>{vk::kShift} : std::set<int>{};
        // ExpectStatus left ClosePanel and a hidden panel on the last pass; without this reset the
        // next press could do nothing to either and still pass.
        loop.redrawRequest = Redraw::None;
        loop.panelVisible = true;
        Run(kCmdVision);
        EXPECT_EQ(loop.vision.kind, s.after) << s.status;
        ExpectStatus(s.status);
    }
    EXPECT_EQ(presets, before);
    // The walk ended on mono, so the next V gives none. Its message carries no percentage, yet the
    // severity must survive for the next vision chosen.
    loop.vision.severity = 64;
    actions.down.clear();
    Run(kCmdVision);
    ExpectStatus("Color vision 'none'");
    EXPECT_EQ(loop.vision.severity, 64);
}

// With Alt (target severity) '+' and '-' step by 10 within 0..100 and name
// the vision and severity; at a bound nothing happens at all.
TEST_F(CommandsTest, AltPlusAndMinusStepTheSeverityByTen) {
    struct Case {
        int key;
        VisionKind kind;
        int before;
        int after;
        const char* status;  // nullptr: nothing changes
    };
    // Steps are cut off at the bounds, not refused: 95 goes to 100 and 5 to 0. Off the tens they
    // keep their offset, 64 to 54. With no vision chosen the severity still steps, and here the
    // message does give the percentage, unlike the one from V.
    const Case cases[] = {
        {vk::kSubtract, VisionKind::Deutan, 100, 90, "Color vision 'deutan' 90%"},
        {vk::kOemMinus, VisionKind::Protan, 64, 54, "Color vision 'protan' 54%"},
        {vk::kAdd, VisionKind::Tritan, 95, 100, "Color vision 'tritan' 100%"},
        {vk::kOemPlus, VisionKind::Mono, 0, 10, "Color vision 'mono' 10%"},
        {vk::kSubtract, VisionKind::Deutan, 5, 0, "Color vision 'deutan' 0%"},
        {vk::kSubtract, VisionKind::None, 40, 30, "Color vision 'none' 30%"},
        {vk::kAdd, VisionKind::Deutan, 100, 100, nullptr},
        {vk::kSubtract, VisionKind::Deutan, 0, 0, nullptr},
        {'V', VisionKind::Deutan, 50, 50, nullptr},
    };
    for (const Case& c : cases) {
        // Gives each case a clean loop state. Assigning keeps the same object, so context still
        // refers to it, but the fixture's setting of redrawRequest is lost and has to be repeated.
        loop = LoopState{};
        loop.redrawRequest = Redraw::None;
        loop.sliderTarget = SliderTarget::Severity;
        loop.vision = {c.kind, c.before};
        const PresetTable before = presets;
        Press(c.key);
        // Compares kind and severity together, so a step that also switched the vision would fail.
        EXPECT_EQ(loop.vision, (Vision{c.kind, c.after})) << c.before;
        EXPECT_EQ(presets, before);
        if (c.status != nullptr) {
            ExpectStatus(c.status);
        } else {
            // At a bound, or for a key that is neither plus nor minus, the press is silent: no
            // message repeats the unchanged severity.
            EXPECT_EQ(loop.redrawRequest, Redraw::None) << c.before;
            EXPECT_EQ(loop.statusCountdown, 0) << c.before;
        }
    }
}

}  // namespace
}  // namespace glintra
