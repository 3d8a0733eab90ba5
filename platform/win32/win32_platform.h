// win32_platform.h - the Platform of the main routine on Win32.
//
// Win32Platform owns the event queue, the window system, the fonts, the
// accelerator table of the shortcuts and the user32 module that PrintWindow
// comes from. The event wait lives in event_loop.cpp, the clipboard in
// clipboard.cpp, the message box in message_box.cpp, the local time of saved
// pictures in shot_files.cpp; everything else in
// win32_platform.cpp. Destroying it releases all of it.
#pragma once

#include <windows.h>

#include "platform/win32/event_queue.h"
#include "platform/win32/fonts.h"
#include "platform/win32/wait_timer.h"
#include "platform/win32/window_system_win32.h"
#include "viewer/platform.h"

namespace glintra::win32 {

class Win32Platform : public Platform {
  public:
    explicit Win32Platform(HINSTANCE instance);
    ~Win32Platform() override;
    Win32Platform(const Win32Platform&) = delete;
    Win32Platform& operator=(const Win32Platform&) = delete;

    Event WaitEvent(int maxMs) override;
    void PostCommand(int command) override;
    bool IsKeyDownAsync(int virtualKey) override;
    bool IsKeyDown(int virtualKey) override;
    int MapKeyToChar(int virtualKey) override;
    bool OpenUser32() override;
    WindowSystem& Windows() override { return windows_; }
    void CreateFonts() override { fonts_.Create(); }
    FontSource& Fonts() override { return fonts_; }
    HalftoneStretch Halftone() override;
    void RegisterShortcuts(WindowHandle viewer, std::span<const Shortcut> rows) override;
    void Present(WindowHandle canvas, const Image& frame) override;
    bool PlaceClipboardDib(const std::vector<std::uint8_t>& dib) override;
    void ShowMessageBox(std::u16string_view title, std::u16string_view text) override;
    ShotTime LocalTime() override;

  private:
    // Handles one window message: a key-down of the viewer is queued as a raw
    // key-down, then the shortcuts get their chance, then the message is dispatched.
    void HandleMessage(MSG& message);
    bool BelongsToViewer(HWND window) const;

    WaitResolution waitResolution_;
    EventQueue events_;
    Win32WindowSystem windows_;
    Win32Fonts fonts_;
    HMODULE user32_ = nullptr;
    HWND viewer_ = nullptr;
    HACCEL accelerators_ = nullptr;
};

}  // namespace glintra::win32
