// commands.h - the command set: numbers, handlers and the '+'/'-' keys.
//
// Commands are small integers raised by the keyboard shortcuts (shortcuts.h)
// or posted by the pointer handlers. HandleCommand changes slot 0 of the
// preset table or calls a window operation, sets the status line and asks
// for a render; HandleRawKeyDown steps the slider's setting for '+' and '-'.
// Neither renders.
#pragma once

#include "display/light_settings.h"
#include "viewer/actions.h"
#include "viewer/loop_state.h"

namespace glintra {

enum Command : int {
    kCmdLeave = 4,
    kCmdRefresh = 5,
    kCmdFilterMode = 6,
    kCmdToggleAutoUpdate = 7,
    kCmdToggleFilters = 8,
    kCmdSync = 9,
    kCmdSizeFull = 10,
    kCmdSize75 = 11,
    kCmdSize50 = 12,
    kCmdToggleOnTop = 13,
    kCmdToggleTitleBar = 14,
    kCmdBlueFilter = 15,
    kCmdDisplayMode = 16,
    kCmdBlurClear = 17,
    kCmdBlur33 = 18,
    kCmdBlur66 = 19,
    kCmdBlur100 = 20,
    kCmdCopy = 21,
    kCmdTogglePanel = 22,
    kCmdLoadPresetBase = 23,  // 23 + n loads preset n
    kCmdSavePresetBase = 33,  // 33 + n saves preset n
    kCmdSaveShot = 43,
    kCmdToggleRecording = 44,
    kCmdVision = 45,  // the next colour vision; with Shift the one before
    kCmdSaveRawShot = 46,
    kCmdAodMeter = 47,  // the always-on meter on/off; with Shift its heat map
};

struct CommandContext {
    LoopState& loop;
    PresetTable& presets;
    AppActions& actions;
};

// Carries out one command event. Unknown numbers do nothing.
void HandleCommand(int command, CommandContext& context);

// The '+'/'-' step of a raw key-down, on the setting LoopState::sliderTarget selects.
void HandleRawKeyDown(int virtualKey, CommandContext& context);

}  // namespace glintra
