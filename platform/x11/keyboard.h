// keyboard.h - the keyboard through XKB, in the core's virtual-key codes.
//
// The core names keys as Windows does (viewer/keys.h). Keyboard keeps the
// server's keymap and modifier state (xkbcommon, kept up to date by XKB
// events, so that Control, Shift and Alt are known without a key event of
// the viewer's) and turns a key code into a virtual key: the key's symbol at
// its first level in the active layout, so that Shift+1 is the key '1' as it
// is on Windows; on a layout without Latin letters the first layout that has
// one for the key is asked.
//
//   Keyboard keys(conn);
//   keys.HandleEvent(event);          // XKB events
//   int vk = keys.VirtualKey(press->detail);
#pragma once

#include <xcb/xcb.h>

#include <cstdint>

struct xkb_context;
struct xkb_keymap;
struct xkb_state;

namespace glintra::x11 {

// The virtual key of an X keysym, 0 for a key the core does not name.
int VirtualKeyOfKeysym(std::uint32_t keysym);
// MapVirtualKey(MAPVK_VK_TO_CHAR) of a US keyboard: the unshifted character.
int CharOfVirtualKey(int virtualKey);

class Keyboard {
  public:
    explicit Keyboard(xcb_connection_t* conn);
    ~Keyboard();
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;

    bool Valid() const { return state_ != nullptr; }
    // The first event number of the XKB extension.
    std::uint8_t EventBase() const { return eventBase_; }
    // An XKB event: a new keymap or a change of the modifier state.
    void HandleEvent(const xcb_generic_event_t* event);

    int VirtualKey(xcb_keycode_t code) const;
    // Whether Shift, Control or Alt is held now (any other key: false).
    bool IsModifierDown(int virtualKey) const;

  private:
    bool LoadKeymap();

    xcb_connection_t* conn_;
    xkb_context* context_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    xkb_state* state_ = nullptr;
    std::int32_t device_ = -1;
    std::uint8_t eventBase_ = 0;
};

}  // namespace glintra::x11
