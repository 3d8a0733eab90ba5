// x11_platform.h - the Platform of the main routine on X11.
//
// X11Platform owns the window system, the keyboard, the fonts, the shortcut
// table and the clipboard's picture. The event wait lives in event_loop.cpp,
// the clipboard in clipboard.cpp, the message box in message_box.cpp;
// everything else in x11_platform.cpp. It borrows the connection, which
// must outlive it.
#pragma once

#include <deque>
#include <vector>

#include "platform/x11/connection.h"
#include "platform/x11/fonts.h"
#include "platform/x11/keyboard.h"
#include "platform/x11/window_system_x11.h"
#include "viewer/platform.h"

namespace glintra::x11 {

class X11Platform : public Platform {
  public:
    explicit X11Platform(X11Connection& x);
    ~X11Platform() override;
    X11Platform(const X11Platform&) = delete;
    X11Platform& operator=(const X11Platform&) = delete;

    Event WaitEvent(int maxMs) override;
    void PostCommand(int command) override;
    bool IsKeyDownAsync(int virtualKey) override { return keyboard_.IsModifierDown(virtualKey); }
    bool IsKeyDown(int virtualKey) override { return keyboard_.IsModifierDown(virtualKey); }
    int MapKeyToChar(int virtualKey) override { return CharOfVirtualKey(virtualKey); }
    // Nothing to open: windows are read through Composite.
    bool OpenUser32() override { return true; }
    WindowSystem& Windows() override { return windows_; }
    void CreateFonts() override;
    FontSource& Fonts() override { return fonts_; }
    // The smooth reduction is the portable resampling.
    HalftoneStretch Halftone() override { return nullptr; }
    void RegisterShortcuts(WindowHandle viewer, std::span<const Shortcut> rows) override;
    void Present(WindowHandle canvas, const Image& frame) override {
        windows_.Present(canvas, frame);
    }
    bool PlaceClipboardDib(const std::vector<std::uint8_t>& dib) override;
    void ShowMessageBox(std::u16string_view title, std::u16string_view text) override;

  private:
    void Handle(const xcb_generic_event_t* event);
    void HandleKeyPress(const xcb_key_press_event_t* press);
    void HandleButton(const xcb_button_press_event_t* button, bool pressed);
    void HandleSelectionRequest(const xcb_selection_request_event_t* request);
    void Push(const Event& event);
    bool BelongsToViewer(xcb_window_t window) const;

    X11Connection& x_;
    xcb_connection_t* c_;
    X11WindowSystem windows_;
    Keyboard keyboard_;
    FreetypeFonts fonts_;
    bool fontsCreated_ = false;
    std::deque<Event> events_;
    std::vector<Shortcut> shortcuts_;
    xcb_window_t viewer_ = XCB_WINDOW_NONE;
    bool viewerActive_ = false;
    bool pressed_ = false;  // the left button went down on the canvas
    xcb_timestamp_t lastInputTime_ = XCB_CURRENT_TIME;
    std::int64_t nextTickMs_ = 0;
    // The clipboard's picture in the two forms it is offered in.
    std::vector<std::uint8_t> clipPng_;
    std::vector<std::uint8_t> clipBmp_;
};

}  // namespace glintra::x11
