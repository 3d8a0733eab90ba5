// platform.h - what the main routine needs of the operating system.
//
// The main loop (app.h) runs on this interface alone: the event wait, the
// keyboard state, the window system that capture/ works on, showing and
// presenting the viewer, fonts, the halftone stretch, the clipboard, the
// start-up message box and opening user32 for PrintWindow. The Win32 layer
// implements it in platform/win32/; the unit tests drive the loop through a
// scripted fake.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "capture/window_system.h"
#include "display/font.h"
#include "display/image.h"
#include "display/resize.h"
#include "settings/shots.h"
#include "viewer/events.h"
#include "viewer/shortcuts.h"

namespace glintra {

class Platform {
  public:
    virtual ~Platform() = default;

    // The next event: the program's own queue first (events raised while
    // window messages were handled, posted commands), then window messages,
    // waiting at most maxMs. A key-down that fires a shortcut yields its raw
    // key-down first and the command event in a later call.
    virtual Event WaitEvent(int maxMs) = 0;
    // Queues a command event behind the events already waiting.
    virtual void PostCommand(int command) = 0;

    // The physical key state now (GetAsyncKeyState, bit 15).
    virtual bool IsKeyDownAsync(int virtualKey) = 0;
    // The thread's key state as of the message being handled (GetKeyState).
    virtual bool IsKeyDown(int virtualKey) = 0;
    // MapVirtualKeyW(MAPVK_VK_TO_CHAR): the key's unshifted character, 0 if none.
    virtual int MapKeyToChar(int virtualKey) = 0;

    // Opens "User32.dll" from the system folder and looks up "PrintWindow";
    // false when the library does not open. Without PrintWindow every
    // capture stays black.
    virtual bool OpenUser32() = 0;

    // The windows the simulator search, the capture and the placement use.
    virtual WindowSystem& Windows() = 0;

    // Creates the five fonts (called once); the source measures and renders text.
    virtual void CreateFonts() = 0;
    virtual FontSource& Fonts() = 0;

    // The platform's halftone stretch for reduced pictures (Resizer in
    // display/resize.h), or nullptr.
    virtual HalftoneStretch Halftone() = 0;

    // Registers the keyboard shortcuts on the viewer window; they fire only
    // while it is the active window and only with exactly their modifiers.
    virtual void RegisterShortcuts(WindowHandle viewer, std::span<const Shortcut> rows) = 0;

    // Puts a composed frame on the canvas with one blit; it is also what the
    // canvas repaints from until the next frame.
    virtual void Present(WindowHandle canvas, const Image& frame) = 0;

    // Replaces the clipboard content with one CF_DIB block; false when the
    // clipboard refused it.
    virtual bool PlaceClipboardDib(const std::vector<std::uint8_t>& dib) = 0;

    // A message box with an OK button; returns when it was closed.
    virtual void ShowMessageBox(std::u16string_view title, std::u16string_view text) = 0;

    // The local date and time, for the names of saved pictures. The default
    // reads the C library's clock.
    virtual ShotTime LocalTime();
    // A clock in milliseconds that never goes back, for the times of a
    // recording's frames.
    virtual std::int64_t ClockMs();
};

}  // namespace glintra
