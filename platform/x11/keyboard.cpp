// keyboard.cpp - XKB keymap, modifier state and virtual keys (see keyboard.h).
#include "platform/x11/keyboard.h"

#include <xkbcommon/xkbcommon-keysyms.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>
#include "platform/x11/xcb_xkb.h"

#include "viewer/keys.h"

namespace glintra::x11 {

// Turns X key codes and keysyms into virtual keys and follows the modifiers from the server's XKB
// events. The Keyboard constructor sets up the extension, loads keymap and state, then subscribes
// to changes; HandleEvent must be given those events from then on, or the answers of VirtualKey
// and IsModifierDown go stale. VirtualKey finds a key code's symbol in the keymap and passes it to
// VirtualKeyOfKeysym, where 0 means no match. State_ stays null when setup fails, and the queries
// then answer 0 or false.
int VirtualKeyOfKeysym(std::uint32_t keysym) {
    if (keysym >= XKB_KEY_a && keysym <= XKB_KEY_z) return 'A' + int(keysym - XKB_KEY_a);
    if (keysym >= XKB_KEY_A && keysym <= XKB_KEY_Z) return 'A' + int(keysym - XKB_KEY_A);
    if (keysym >= XKB_KEY_0 && keysym <= XKB_KEY_9) return '0' + int(keysym - XKB_KEY_0);
    // F5 gives kF1 + 4, so the codes from kF1 on must be consecutive, as the keysyms are.
    if (keysym >= XKB_KEY_F1 && keysym <= XKB_KEY_F12) return vk::kF1 + int(keysym - XKB_KEY_F1);
    if (keysym >= XKB_KEY_KP_0 && keysym <= XKB_KEY_KP_9) return 0x60 + int(keysym - XKB_KEY_KP_0);
    switch (keysym) {
        case XKB_KEY_Escape:
            return vk::kEscape;
        case XKB_KEY_space:
            return vk::kSpace;
        case XKB_KEY_Return:
        case XKB_KEY_KP_Enter:
            return 0x0D;
        case XKB_KEY_Tab:
            return 0x09;
        case XKB_KEY_BackSpace:
            return 0x08;
        case XKB_KEY_KP_Add:
            return vk::kAdd;
        case XKB_KEY_KP_Subtract:
            return vk::kSubtract;
        // Which of the two symbols a key carries unshifted depends on the layout, so both stand
        // for one key.
        case XKB_KEY_equal:
        case XKB_KEY_plus:
            return vk::kOemPlus;
        case XKB_KEY_minus:
        case XKB_KEY_underscore:
            return vk::kOemMinus;
        case XKB_KEY_Shift_L:
        case XKB_KEY_Shift_R:
            return vk::kShift;
        case XKB_KEY_Control_L:
        case XKB_KEY_Control_R:
            return vk::kControl;
        case XKB_KEY_Alt_L:
        case XKB_KEY_Alt_R:
        case XKB_KEY_Meta_L:
        case XKB_KEY_Meta_R:
            return vk::kAlt;
        default:
            return 0;
    }
}

// Letters and digits are their own codes, so a letter comes back as a capital. The two plus keys
// differ: kOemPlus gives '=', kAdd gives '+'. A code without a case gives 0.
int CharOfVirtualKey(int virtualKey) {
    if ((virtualKey >= 'A' && virtualKey <= 'Z') || (virtualKey >= '0' && virtualKey <= '9')) {
        return virtualKey;
    }
    switch (virtualKey) {
        case vk::kSpace:
            return ' ';
        case vk::kOemPlus:
            return '=';
        case vk::kOemMinus:
        case vk::kSubtract:
            return '-';
        case vk::kAdd:
            return '+';
        case 0x0D:
            return '\r';
        case 0x09:
            return '\t';
        case 0x08:
            return '\b';
        case vk::kEscape:
            return 0x1B;
        default:
            return 0;
    }
}

Keyboard::Keyboard(xcb_connection_t* conn) : conn_(conn) {
    std::uint16_t major = 0, minor = 0;
    // The extension has to be negotiated before the other xkb_x11 calls. The call also stores the
    // event base by which callers recognise XKB events.
    if (!xkb_x11_setup_xkb_extension(
            conn, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
            XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, &major, &minor, &eventBase_, nullptr)) {
        return;
    }
    context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (context_ == nullptr) return;
    device_ = xkb_x11_get_core_keyboard_device_id(conn);
    if (device_ < 0 || !LoadKeymap()) return;
    // Keymap changes and every change of the modifiers, whichever window has
    // the focus.
    const std::uint16_t events = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY |
                                 XCB_XKB_EVENT_TYPE_MAP_NOTIFY | XCB_XKB_EVENT_TYPE_STATE_NOTIFY;
    const std::uint16_t mapParts =
        XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS | XCB_XKB_MAP_PART_MODIFIER_MAP |
        XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS | XCB_XKB_MAP_PART_KEY_ACTIONS |
        XCB_XKB_MAP_PART_VIRTUAL_MODS | XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP;
    // Passing the same set as affected and as selected asks for all details of these events; map
    // changes are limited to mapParts.
    xcb_xkb_select_events(conn, xcb_xkb_device_spec_t(device_), events, 0, events, mapParts,
                          mapParts, nullptr);
    // No reply is awaited here, so without the flush the selection could sit in the output buffer.
    xcb_flush(conn);
}

// The unref functions accept null, so a Keyboard whose constructor returned early is destroyed the
// same way.
Keyboard::~Keyboard() {
    xkb_state_unref(state_);
    xkb_keymap_unref(keymap_);
    xkb_context_unref(context_);
}

// Builds the new keymap and state completely before dropping the old pair, so a failed reload
// leaves the previous ones in use. The new state starts from the server's current one, so a Shift
// held during a layout change still counts as held.
bool Keyboard::LoadKeymap() {
    xkb_keymap* keymap =
        xkb_x11_keymap_new_from_device(context_, conn_, device_, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (keymap == nullptr) return false;
    xkb_state* state = xkb_x11_state_new_from_device(keymap, conn_, device_);
    if (state == nullptr) {
        xkb_keymap_unref(keymap);
        return false;
    }
    xkb_state_unref(state_);
    xkb_keymap_unref(keymap_);
    keymap_ = keymap;
    state_ = state;
    return true;
}

void Keyboard::HandleEvent(const xcb_generic_event_t* event) {
    if (state_ == nullptr) return;
    // Every XKB event carries its kind in the byte after the response type.
    struct XkbAny {
        std::uint8_t response_type;
        std::uint8_t xkbType;
        std::uint16_t sequence;
        xcb_timestamp_t time;
        std::uint8_t deviceID;
    };
    const auto* any = reinterpret_cast<const XkbAny*>(event);
    // Events of other keyboards would overwrite the core keyboard's modifiers.
    if (any->deviceID != std::uint8_t(device_)) return;
    if (any->xkbType == XCB_XKB_NEW_KEYBOARD_NOTIFY || any->xkbType == XCB_XKB_MAP_NOTIFY) {
        LoadKeymap();
    } else if (any->xkbType == XCB_XKB_STATE_NOTIFY) {
        const auto* s = reinterpret_cast<const xcb_xkb_state_notify_event_t*>(event);
        // The server's masks replace the whole state, so missed key events cannot leave a modifier
        // stuck.
        xkb_state_update_mask(state_, s->baseMods, s->latchedMods, s->lockedMods,
                              xkb_layout_index_t(s->baseGroup), xkb_layout_index_t(s->latchedGroup),
                              xkb_layout_index_t(s->lockedGroup));
    }
}

int Keyboard::VirtualKey(xcb_keycode_t code) const {
    if (state_ == nullptr) return 0;
    const xkb_layout_index_t active = xkb_state_key_get_layout(state_, code);
    const xkb_layout_index_t layouts = xkb_keymap_num_layouts_for_key(keymap_, code);
    int found = 0;
    // Runs one step past the layout count because step 0 is the active layout. With two layouts
    // and 1 active, the order is 1, 0, and the last step is skipped as a repeat.
    for (xkb_layout_index_t k = 0; k <= layouts; ++k) {
        // The active layout first, then the others in order.
        const xkb_layout_index_t layout = k == 0 ? active : k - 1;
        if (k > 0 && layout == active) continue;
        const xkb_keysym_t* syms = nullptr;
        if (xkb_keymap_key_get_syms_by_level(keymap_, code, layout, 0, &syms) < 1) continue;
        const int key = VirtualKeyOfKeysym(syms[0]);
        if (key != 0) return key;
        if (found == 0) found = key;
    }
    return found;
}

bool Keyboard::IsModifierDown(int virtualKey) const {
    if (state_ == nullptr) return false;
    const char* name = nullptr;
    if (virtualKey == vk::kShift) name = XKB_MOD_NAME_SHIFT;
    if (virtualKey == vk::kControl) name = XKB_MOD_NAME_CTRL;
    if (virtualKey == vk::kAlt) name = XKB_MOD_NAME_ALT;
    if (name == nullptr) return false;
    // The call returns -1 for a modifier the keymap lacks, hence the comparison with 0. Effective
    // includes latched and locked modifiers.
    return xkb_state_mod_name_is_active(state_, name, XKB_STATE_MODS_EFFECTIVE) > 0;
}

}  // namespace glintra::x11
