// x11_platform.cpp - X11 implementation of Platform: fonts and shortcuts
// (see x11_platform.h).
#include "platform/x11/x11_platform.h"

#include <cstdio>

namespace glintra::x11 {

// Builds the platform on a borrowed connection, queues commands as events, and keeps the fonts and
// shortcut table.
X11Platform::X11Platform(X11Connection& x)
    : x_(x), c_(x.Conn()), windows_(x), keyboard_(x.Conn()) {}

X11Platform::~X11Platform() = default;

void X11Platform::CreateFonts() {
    if (fontsCreated_) return;
    // Set before the attempt, so a failure is printed once and later calls do not try again.
    fontsCreated_ = true;
    std::string error;
    if (!fonts_.Create(error)) std::fprintf(stderr, "glintra: %s\n", error.c_str());
}

void X11Platform::PostCommand(int command) {
    Event event;
    event.kind = EventKind::Command;
    event.command = command;
    events_.push_back(event);
}

void X11Platform::RegisterShortcuts(WindowHandle viewer, std::span<const Shortcut> rows) {
    // Copies the rows, because a span does not own them; a second call replaces the table instead
    // of adding to it.
    shortcuts_.assign(rows.begin(), rows.end());
    viewer_ = ToWindow(viewer);
}

}  // namespace glintra::x11
