// Tests of the X11 layer's key translation: X keysyms to the core's
// virtual keys, and those to the characters the '+'/'-' keys are told by.
#include "platform/x11/keyboard.h"

#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <vector>

#include "viewer/keys.h"
#include "viewer/shortcuts.h"

namespace glintra::x11 {
namespace {

// Letters give one code in either case: XKB_KEY_a and XKB_KEY_W both map to capitals. The main
// row's equal and plus share kOemPlus, while the keypad's plus keeps its own kAdd. A keysym
// without a code gives 0.
TEST(VirtualKeyOfKeysym, GivesTheWindowsCodeOfEachKeyTheCoreNames) {
    struct Case {
        std::uint32_t keysym;
        int virtualKey;
    };
    const std::vector<Case> cases = {
        {XKB_KEY_a, 'A'},
        {XKB_KEY_z, 'Z'},
        {XKB_KEY_W, 'W'},
        {XKB_KEY_0, '0'},
        {XKB_KEY_9, '9'},
        {XKB_KEY_F1, vk::kF1},
        {XKB_KEY_F12, vk::kF1 + 11},
        {XKB_KEY_Escape, vk::kEscape},
        {XKB_KEY_space, vk::kSpace},
        {XKB_KEY_KP_Add, vk::kAdd},
        {XKB_KEY_KP_Subtract, vk::kSubtract},
        {XKB_KEY_equal, vk::kOemPlus},
        {XKB_KEY_plus, vk::kOemPlus},
        {XKB_KEY_minus, vk::kOemMinus},
        {XKB_KEY_Shift_R, vk::kShift},
        {XKB_KEY_Control_L, vk::kControl},
        {XKB_KEY_Alt_L, vk::kAlt},
        // Keys the core does not name, and symbols of a shifted level.
        {XKB_KEY_exclam, 0},
        {XKB_KEY_F13, 0},
        {XKB_KEY_Cyrillic_a, 0},
        {XKB_KEY_adiaeresis, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keysym);
        EXPECT_EQ(VirtualKeyOfKeysym(c.keysym), c.virtualKey);
    }
}

// This goes the other way, from the shortcut table to the keys: a new row whose virtual key none
// of these keysyms yields fails here until the translation, or this list if the key is missing
// from it, is extended.
TEST(VirtualKeyOfKeysym, ReachesEveryShortcut) {
    // The first-level symbols of a US keyboard's keys.
    std::vector<std::uint32_t> keysyms;
    // Counting up works because these keysyms have consecutive values within each range.
    for (std::uint32_t k = XKB_KEY_a; k <= XKB_KEY_z; ++k) keysyms.push_back(k);
    for (std::uint32_t k = XKB_KEY_0; k <= XKB_KEY_9; ++k) keysyms.push_back(k);
    for (std::uint32_t k = XKB_KEY_F1; k <= XKB_KEY_F12; ++k) keysyms.push_back(k);
    keysyms.insert(keysyms.end(), {XKB_KEY_Escape, XKB_KEY_space, XKB_KEY_equal, XKB_KEY_minus,
                                   XKB_KEY_KP_Add, XKB_KEY_KP_Subtract});
    for (const Shortcut& row : ShortcutTable()) {
        bool reached = false;
        for (std::uint32_t k : keysyms)
            reached = reached || VirtualKeyOfKeysym(k) == row.virtualKey;
        EXPECT_TRUE(reached) << "no key gives virtual key " << row.virtualKey << " (command "
                             << row.command << ")";
    }
}

// Shift plays no part, so kOemPlus gives '=' and not '+'; of the keys tried, the keypad's kAdd
// alone gives '+'. A main-row plus thus goes from XKB_KEY_plus to kOemPlus and on to '='. Keys
// that type nothing, such as kF1 and kShift, give 0, as does the code 0.
TEST(CharOfVirtualKey, GivesTheUnshiftedCharacterOfAUsKeyboard) {
    struct Case {
        int virtualKey;
        int character;
    };
    const std::vector<Case> cases = {
        {'A', 'A'},          {'7', '7'},
        {vk::kOemPlus, '='}, {vk::kOemMinus, '-'},
        {vk::kAdd, '+'},     {vk::kSubtract, '-'},
        {vk::kSpace, ' '},   {vk::kF1, 0},
        {vk::kShift, 0},     {0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.virtualKey);
        EXPECT_EQ(CharOfVirtualKey(c.virtualKey), c.character);
    }
}

}  // namespace
}  // namespace glintra::x11
