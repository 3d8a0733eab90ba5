// app.h - the main routine: start-up, the event loop and leaving.
//
// RunApp brings the viewer up over the simulator in a fixed order, runs the
// one event loop until the user leaves, writes the presets back and returns
// the exit code (0 on every path). When no simulator is found it shows the
// start-up message box instead and returns without showing a window or
// touching the preset file.
//
// Each loop iteration samples Control, Shift and Alt into the slider target,
// waits at most 5 ms for one event, lets one handler change the state, and
// renders at most one frame at its end; the first frame shows the window.
//
//   Win32Platform platform(instance);
//   return RunApp(platform);
#pragma once

#include <string>

#include "capture/simulator.h"
#include "settings/pref_storage.h"
#include "viewer/platform.h"

namespace glintra {

inline constexpr char16_t kStartupFailureTitle[] = u"Fennimoros Simulator Coloring";
inline constexpr char16_t kStartupFailureText[] = u"No active Garmin IQ simulator window found.";
inline constexpr int kEventWaitMs = 5;

// What a platform may tell the main routine beyond the defaults: which window
// is the simulator, and the text of the start-up box when none is found.
struct AppOptions {
    SimulatorMatch match;
    std::u16string noSimulatorText = kStartupFailureText;
};

// Runs the viewer on `platform`; the preset file is read from and written to
// "Glintra.ini" through `presetStorage`.
int RunApp(Platform& platform, PrefStorage& presetStorage, const AppOptions& options = {});

}  // namespace glintra
