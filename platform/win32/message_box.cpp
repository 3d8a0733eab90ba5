// message_box.cpp - Win32 implementation of Win32Platform::ShowMessageBox.
#include "platform/win32/text_utf16.h"
#include "platform/win32/win32_platform.h"

namespace glintra::win32 {

// Shows an ownerless OK box and blocks until it closes. The views are first copied into strings,
// since MessageBoxW needs null-terminated text.
void Win32Platform::ShowMessageBox(std::u16string_view title, std::u16string_view text) {
    const std::wstring wideTitle = ToWide(title);
    const std::wstring wideText = ToWide(text);
    MessageBoxW(nullptr, wideText.c_str(), wideTitle.c_str(), MB_OK);
}

}  // namespace glintra::win32
