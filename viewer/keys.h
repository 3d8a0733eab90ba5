// keys.h - the Windows virtual-key codes the portable core names.
//
// The values are those of <windows.h>; they are repeated here so that the
// core, its shortcut table and its tests build without Windows headers.
#pragma once

namespace glintra::vk {

inline constexpr int kShift = 0x10;
inline constexpr int kControl = 0x11;
inline constexpr int kAlt = 0x12;  // VK_MENU
inline constexpr int kEscape = 0x1B;
inline constexpr int kSpace = 0x20;
inline constexpr int kF1 = 0x70;
inline constexpr int kAdd = 0x6B;       // keypad '+'
inline constexpr int kSubtract = 0x6D;  // keypad '-'
inline constexpr int kOemPlus = 0xBB;   // the '=' / '+' key of the main keyboard
inline constexpr int kOemMinus = 0xBD;  // the '-' / '_' key of the main keyboard

// Letters and digits are their upper-case ASCII codes: 'A'..'Z', '0'..'9'.
constexpr int Digit(int n) {
    return '0' + n;
}

}  // namespace glintra::vk
