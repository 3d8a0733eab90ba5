// commands.cpp - what each command does, and the '+'/'-' keys (see commands.h).
//
// Status messages are joined from short stored pieces: the names of the
// lightings and displays (LightingNames and DisplayNames, shared with the
// renderer), and the on/off endings, a piece of "nff" ("n" for on, "ff" for
// off) after a prefix that ends in "o".
#include "viewer/commands.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "viewer/keys.h"
#include "viewer/slider.h"

namespace glintra {
namespace {

constexpr std::string_view kOnOffEndings = "nff";

// `prefix` + "n" when `on`, + "ff" otherwise: the piece of "nff" that starts
// at character k and is k characters long, k = 1 for on and 2 for off.
std::string OnOff(std::string_view prefix, bool on) {
    const std::size_t k = on ? 1 : 2;
    return std::string(prefix) + std::string(kOnOffEndings.substr(k - 1, k));
}

std::string Quoted(std::string_view before, std::string_view name, std::string_view after = "'") {
    return std::string(before) + std::string(name) + std::string(after);
}

// Bright sun, dawn, cloudy, icy and round again; with Shift backwards.
void StepLight(LightSettings& s, bool back) {
    const std::int64_t step = back ? kLightingCount - 1 : 1;
    s.SetLight(Lighting((std::int64_t(s.Light()) + step) % kLightingCount));
}

void ToggleDisplay(LightSettings& s) {
    s.SetDisplay(s.Display() == DisplayKind::Mip ? DisplayKind::Amoled : DisplayKind::Mip);
}

// Without Shift one level down (0 wraps to 5), with Shift one level up (5 wraps to 0).
void StepBlueFilter(LightSettings& s, bool up) {
    const std::int64_t levels = SettingLimits[kBlueFilter] + 1;
    s.SetBlueFilter((s.BlueFilter() + (up ? 1 : levels - 1)) % levels);
}

std::string BlueFilterMessage(std::int64_t level) {
    return "Blue color filter " + std::to_string(100 - 20 * level) + "%";
}

// Commands 17..20 set blur 0, 85, 170, 255; 18..20 report 33, 66 and 100 per cent.
void SetVisibility(int command, CommandContext& c) {
    const std::int64_t step = command - kCmdBlurClear;
    c.presets.Current().SetBlur(85 * step);
    if (step == 0) {
        c.loop.SetStatus("Clear visibility");
        return;
    }
    const std::int64_t percent = 33 * step + (command == kCmdBlur100 ? 1 : 0);
    c.loop.SetStatus("Reduced visibility (" + std::to_string(percent) + "%)");
}

void SetScale(std::int64_t scale, const char* message, CommandContext& c) {
    c.presets.Current().SetScale(scale);
    c.loop.SetStatus(message);
}

bool ShiftHeld(CommandContext& c) {
    return c.actions.IsKeyDown(vk::kShift);
}

// Commands 23..32 load slot n (0..9) into slot 0, 33..42 save slot 0 into slot n.
// n = 0 copies slot 0 onto itself: no keys raise it, but it stays harmless.
bool HandlePresetCommand(int command, CommandContext& c) {
    if (command >= kCmdLoadPresetBase && command < kCmdSavePresetBase) {
        const int n = command - kCmdLoadPresetBase;
        if (n != 0) LoadPreset(c.presets, n);
        c.loop.SetStatus("Preset '" + std::to_string(n) + "' loaded");
        return true;
    }
    if (command >= kCmdSavePresetBase && command < kCmdSavePresetBase + kSlotCount) {
        const int n = command - kCmdSavePresetBase;
        if (n != 0) SavePreset(c.presets, n);
        c.loop.SetStatus("Settings saved to preset '" + std::to_string(n) + "'");
        return true;
    }
    return false;
}

// "Color vision 'deutan' 64%"; for none without the severity unless asked,
// as when the severity itself was changed.
std::string VisionMessage(Vision vision, bool withSeverity = false) {
    std::string text = Quoted("Color vision '", VisionName(vision.kind));
    if (withSeverity || vision.kind != VisionKind::None) {
        text += " " + std::to_string(vision.severity) + "%";
    }
    return text;
}

// None, protan, deutan, tritan, mono and round again; with Shift backwards.
void StepVision(Vision& vision, bool back) {
    const int step = back ? kVisionKinds - 1 : 1;
    vision.kind = VisionKind((int(vision.kind) + step) % kVisionKinds);
}

// A recording needs the captures of auto update: starting one turns it on.
void ToggleRecording(CommandContext& c) {
    std::string status;
    if (c.actions.IsRecording()) {
        c.actions.StopRecording(status);
    } else {
        if (c.actions.StartRecording(status)) c.presets.Current().SetAutoUpdate(true);
    }
    c.loop.SetStatus(std::move(status));
}

// O: the always-on meter on or off. Like a recording it needs the captures
// of auto update, so starting it turns that on; stopping it says the verdict
// and takes its heat map away.
void ToggleMeter(CommandContext& c) {
    if (c.actions.IsMeterOn()) {
        std::string status;
        c.actions.StopMeter(status);
        c.loop.meterHeatmap = false;
        c.loop.SetStatus(std::move(status));
        return;
    }
    c.presets.Current().SetAutoUpdate(true);
    c.actions.StartMeter();
    c.loop.SetStatus(OnOff("Always-on meter o", true));
}

// Shift+O: the meter's heat map in place of the picture, or the picture again.
void ToggleMeterHeatmap(CommandContext& c) {
    if (!c.actions.IsMeterOn()) {
        c.loop.SetStatus("Always-on meter off: press O to start it");
        return;
    }
    c.loop.meterHeatmap = !c.loop.meterHeatmap;
    c.loop.SetStatus(OnOff("Always-on heat map o", c.loop.meterHeatmap));
}

// A recording takes the captures of auto update, so while auto update is off
// it records nothing (the bar's mark shows two bars then). A command that
// turns auto update off or on during a recording (A, a Shift+click on the
// mode dot, a preset) says so after its own message.
void TellRecordingPause(bool autoUpdateBefore, CommandContext& c) {
    const bool autoUpdate = c.presets.Current().AutoUpdate();
    if (autoUpdate == autoUpdateBefore) return;
    c.loop.statusText += autoUpdate ? ": recording resumed" : ": recording paused";
}

void CarryOut(int command, CommandContext& c);

}  // namespace

void HandleCommand(int command, CommandContext& c) {
    const bool recording = c.actions.IsRecording();
    const bool autoUpdate = c.presets.Current().AutoUpdate();
    CarryOut(command, c);
    if (recording && c.actions.IsRecording()) TellRecordingPause(autoUpdate, c);
}

namespace {

void CarryOut(int command, CommandContext& c) {
    LightSettings& s = c.presets.Current();
    switch (command) {
        case kCmdLeave:
            c.actions.Leave();
            return;
        case kCmdRefresh:
            if (ShiftHeld(c)) c.actions.FindSimulator();
            c.actions.CaptureSimulator();
            c.loop.SetStatus("Display refreshed");
            return;
        case kCmdFilterMode:
            StepLight(s, ShiftHeld(c));
            c.loop.SetStatus(Quoted("Color filter '", NamesOf(s.Light()).shown));
            return;
        case kCmdToggleAutoUpdate:
            s.SetAutoUpdate(!s.AutoUpdate());
            c.loop.SetStatus(OnOff("Auto update o", s.AutoUpdate()));
            return;
        case kCmdToggleFilters:
            s.SetFiltersOff(!s.FiltersOff());
            c.loop.SetStatus(OnOff("All filters o", !s.FiltersOff()));
            return;
        case kCmdSync:
            c.actions.SyncWithSimulator();
            c.loop.SetStatus("Display synced with simulator");
            return;
        case kCmdSizeFull:
            SetScale(255, "Size set to 100%", c);
            return;
        case kCmdSize75:
            SetScale(180, "Size reduced to 75%", c);
            return;
        case kCmdSize50:
            SetScale(105, "Size reduced to 50%", c);
            return;
        case kCmdToggleOnTop:
            c.loop.onTop = !c.loop.onTop;
            c.actions.ApplyOnTop(c.loop.onTop);
            c.loop.SetStatus(OnOff("Window 'on top' o", c.loop.onTop));
            return;
        case kCmdToggleTitleBar:
            c.actions.ToggleTitleBar();
            c.loop.SetStatus(OnOff("Window title o", c.loop.captionShown));
            return;
        case kCmdBlueFilter:
            StepBlueFilter(s, ShiftHeld(c));
            c.loop.SetStatus(BlueFilterMessage(s.BlueFilter()));
            return;
        case kCmdDisplayMode:
            ToggleDisplay(s);
            c.loop.SetStatus(Quoted("Display mode '", NamesOf(s.Display()).shown));
            return;
        case kCmdBlurClear:
        case kCmdBlur33:
        case kCmdBlur66:
        case kCmdBlur100:
            SetVisibility(command, c);
            return;
        case kCmdCopy:
            // No picture yet: no message and no redraw. A clipboard that
            // refused the picture still shows the message.
            if (c.actions.CopyToClipboard()) c.loop.SetStatus("Screen copied to clipboard");
            return;
        case kCmdSaveShot:
        case kCmdSaveRawShot: {
            std::string status;
            const bool shown = command == kCmdSaveShot ? c.actions.SaveShot(status)
                                                       : c.actions.SaveRawShot(status);
            if (shown) c.loop.SetStatus(std::move(status));
            return;
        }
        case kCmdToggleRecording:
            ToggleRecording(c);
            return;
        case kCmdAodMeter:
            if (ShiftHeld(c)) {
                ToggleMeterHeatmap(c);
            } else {
                ToggleMeter(c);
            }
            return;
        case kCmdVision:
            StepVision(c.loop.vision, ShiftHeld(c));
            c.loop.SetStatus(VisionMessage(c.loop.vision));
            return;
        case kCmdTogglePanel:
            c.loop.panelVisible = !c.loop.panelVisible;
            c.loop.Request(Redraw::Render);
            return;
        default:
            HandlePresetCommand(command, c);
            return;
    }
}

// '+' and '-' by the character the key makes without Shift, and also by the
// key itself: the main keyboard's '+' is Shift+'=' on many layouts, whose
// unshifted character is '=', so the character alone would leave only the
// keypad working.
bool IsPlusKey(int virtualKey, int character) {
    return character == '+' || virtualKey == vk::kOemPlus || virtualKey == vk::kAdd;
}
bool IsMinusKey(int virtualKey, int character) {
    return character == '-' || virtualKey == vk::kOemMinus || virtualKey == vk::kSubtract;
}

// With Alt held '+' and '-' step the severity by 10 within 0..100 and say
// where it is now.
void StepSeverity(bool plus, CommandContext& c) {
    int& severity = c.loop.vision.severity;
    const int stepped = plus ? std::min(kMaxSeverity, severity + kSeverityKeyStep)
                             : std::max(0, severity - kSeverityKeyStep);
    if (stepped == severity) return;
    severity = stepped;
    c.loop.SetStatus(VisionMessage(c.loop.vision, true));
}

}  // namespace

void HandleRawKeyDown(int virtualKey, CommandContext& c) {
    const int character = c.actions.MapKeyToChar(virtualKey);
    const bool plus = IsPlusKey(virtualKey, character);
    const bool minus = IsMinusKey(virtualKey, character);
    if (!plus && !minus) return;

    if (c.loop.sliderTarget == SliderTarget::Severity) {
        StepSeverity(plus, c);
        return;
    }
    LightSettings& s = c.presets.Current();
    const std::int64_t value = SliderValue(c.loop, s);
    const std::int64_t limit = SettingLimits[std::size_t(SettingOfTarget(c.loop.sliderTarget))];
    if ((plus && value < limit) || (minus && value > 0)) {
        SetSliderValue(c.loop, s, plus ? value + 1 : value - 1);
        c.loop.Request(Redraw::Render);
    }
}

}  // namespace glintra
