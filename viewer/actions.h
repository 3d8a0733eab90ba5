// actions.h - what the command and pointer handlers may ask of the program.
//
// The handlers in commands.h and pointer.h change the loop state and the
// settings themselves; everything that touches the simulator, the window,
// the clipboard, the keyboard state or the event queue goes through this
// interface. The main routine implements it over the platform layer; tests
// implement it with a recording fake.
#pragma once

#include <cstdint>
#include <string>

namespace glintra {

struct ScreenPoint {
    std::int64_t x = 0;
    std::int64_t y = 0;
};

class AppActions {
  public:
    virtual ~AppActions() = default;

    // The thread's key state (GetKeyState): is the key down now?
    virtual bool IsKeyDown(int virtualKey) = 0;
    // The unshifted character of a virtual key (MapVirtualKeyW, MAPVK_VK_TO_CHAR), 0 if none.
    virtual int MapKeyToChar(int virtualKey) = 0;

    // Looks for the simulator window again (it may find another one or none).
    virtual void FindSimulator() = 0;
    // Captures the simulator with the start-up offset and size.
    virtual void CaptureSimulator() = 0;

    // Window placement. ToggleTitleBar also inverts LoopState::captionShown.
    virtual void SyncWithSimulator() = 0;
    virtual void ApplyOnTop(bool onTop) = 0;
    virtual void ToggleTitleBar() = 0;
    // The outer top-left corner of the viewer window on the screen.
    virtual ScreenPoint WindowPosition() = 0;
    // SetWindowPos(HWND_TOPMOST, x, y, 0, 0, SWP_NOSIZE).
    virtual void MoveWindowTopmost(std::int64_t x, std::int64_t y) = 0;

    // Copies the last frame's picture to the clipboard. Returns false, doing
    // nothing, when no picture exists yet.
    virtual bool CopyToClipboard() = 0;

    // Saves the picture CopyToClipboard would copy as a new PNG; `status` is
    // the status line that names the file or says why it was not saved.
    // Returns false, doing nothing, when no picture exists yet.
    virtual bool SaveShot(std::string& status) {
        (void)status;
        return false;
    }
    // The same for the last capture itself, before any filter.
    virtual bool SaveRawShot(std::string& status) {
        (void)status;
        return false;
    }
    // A recording of the captures: whether one runs, starting one (false when
    // it could not start) and stopping it; `status` is the status line.
    virtual bool IsRecording() { return false; }
    virtual bool StartRecording(std::string& status) {
        (void)status;
        return false;
    }
    virtual void StopRecording(std::string& status) { (void)status; }
    // The always-on meter of the captures: starting it (it measures from the
    // capture it takes at once) and stopping it; `status` gets the verdict.
    virtual bool IsMeterOn() { return false; }
    virtual void StartMeter() {}
    virtual void StopMeter(std::string& status) { (void)status; }

    // Posts a command event; it arrives in a later loop iteration.
    virtual void PostCommand(int command) = 0;
    // Ends the loop after this iteration (the pending frame is still drawn).
    virtual void Leave() = 0;
};

}  // namespace glintra
