// viewer_main.cpp - X11 implementation of RunGlintraX11 (see viewer_main.h).
#include "platform/x11/viewer_main.h"

#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "glintra_version.h"
#include "platform/x11/connection.h"
#include "platform/x11/pick.h"
#include "platform/x11/stop_signal.h"
#include "platform/x11/text_utf8.h"
#include "platform/x11/x11_platform.h"
#include "settings/preset_file.h"
#include "settings/simulator_keys.h"
#include "viewer/app.h"

namespace glintra::x11 {
namespace {

// Reads the command line, opens the X connection and runs either the picker or the viewer on it.
// The options that only print return before a display is needed. Exit code 2 means a bad option, 1
// a failed start; otherwise the code comes from PickSimulator or RunApp. The picker and the viewer
// meet in the preset file: RunViewer reads the keys that PickSimulator writes.
constexpr char kUsage[] =
    "usage: glintra [--pick]\n"
    "  Shows the Garmin IQ simulator's display as a real device's screen would,\n"
    "  in a window laid over the simulator's.\n"
    "  --pick     click the simulator's window; its class and title are written\n"
    "             to Glintra.ini in this folder, and found at every later start\n"
    "  --help     this text\n"
    "  --version  the version\n";

// With keys from the preset file the text quotes what was searched for, so a stale entry can be
// spotted; the title is left out when the prefix is empty. Without keys it explains how to set
// them.
std::u16string NoSimulatorText(bool named, const SimulatorKeys& keys) {
    std::string text = "No active Garmin IQ simulator window found.\n";
    if (named) {
        text += "No window of class \"" + keys.windowClass + "\"";
        if (!keys.titlePrefix.empty())
            text += " with a title beginning \"" + keys.titlePrefix + "\"";
        text += " is open (Glintra.ini, [Simulator]).\n";
        text += "Start the simulator, or run \"glintra --pick\" to choose its window anew.";
    } else {
        text += "Run \"glintra --pick\" in this folder and click the simulator's window,\n";
        text += "or name its window class in Glintra.ini: [Simulator] Class = ...";
    }
    return Utf8ToUtf16(text);
}

int RunViewer(X11Connection& x) {
    AppOptions options;
    SimulatorKeys keys;
    const bool named = ReadSimulatorKeys(PortablePrefStorage(), kPresetFileName, keys);
    // Without keys, options.match keeps its default.
    if (named) options.match = {Utf8ToUtf16(keys.windowClass), Utf8ToUtf16(keys.titlePrefix)};
    options.noSimulatorText = NoSimulatorText(named, keys);
    X11Platform platform(x);
    // Only the viewer path installs the handlers; during --pick, Ctrl+C keeps its default action
    // and ends the program.
    CatchStopSignals();
    return RunApp(platform, PortablePrefStorage(), options);
}

}  // namespace
}  // namespace glintra::x11

int RunGlintraX11(int argc, char** argv) {
    using namespace glintra;
    bool pick = false;
    // Options are handled left to right and the printing ones return at once, so "--pick --help"
    // prints the help and picks nothing.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--pick") {
            pick = true;
        } else if (arg == "--help" || arg == "-h") {
            std::fputs(x11::kUsage, stdout);
            return 0;
        } else if (arg == "--version") {
            std::printf("glintra %s\n", GLINTRA_VERSION_STRING);
            return 0;
        } else {
            std::fprintf(stderr, "glintra: unknown option \"%s\" (try --help)\n", argv[i]);
            return 2;
        }
    }
    std::string error;
    auto x = x11::X11Connection::Open(error);
    if (!x) {
        std::fprintf(stderr, "glintra: %s\n", error.c_str());
        return 1;
    }
    // Checked before the --pick branch, so the picker does not run either when something is
    // missing.
    if (!x->Missing().empty()) {
        // Said in a box as well, for a viewer started from a menu.
        std::string text = x->Missing();
        // The test above guarantees a first character. The cast is needed because toupper is
        // undefined for negative char values.
        text[0] = char(std::toupper(static_cast<unsigned char>(text[0])));
        x11::X11Platform platform(*x);
        platform.ShowMessageBox(kStartupFailureTitle, x11::Utf8ToUtf16(text));
        return 1;
    }
    if (pick) return x11::PickSimulator(*x, PortablePrefStorage(), kPresetFileName);
    return x11::RunViewer(*x);
}
