// shortcuts.h - the keyboard shortcut table.
//
// Each row maps a virtual key with an exact set of modifiers to a command
// number; rows are registered in this order. The platform layer turns the
// table into an accelerator table of the viewer window, so a row fires only
// while that window is active and only with exactly its modifiers held.
#pragma once

#include <span>

namespace glintra {

struct Shortcut {
    int virtualKey;
    bool shift;
    bool control;
    bool alt;
    int command;
};

std::span<const Shortcut> ShortcutTable();

}  // namespace glintra
