// pick.h - glintra --pick: the user clicks the simulator's window.
//
// The pointer and keyboard are grabbed with a crosshair; the window under a
// left click is taken (the window manager's frame stands for the client
// inside it, the one that carries WM_STATE), and its class and title are
// written to the [Simulator] group of the preset file for the next start.
// Escape, or any other button, cancels and leaves the file alone.
#pragma once

#include <string>

#include "platform/x11/connection.h"
#include "settings/pref_storage.h"

namespace glintra::x11 {

// Returns the exit code: 0 when the keys were written, 1 otherwise (one line
// on standard error says why).
int PickSimulator(X11Connection& x, PrefStorage& storage, const std::string& presetPath);

}  // namespace glintra::x11
