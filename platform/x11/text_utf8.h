// text_utf8.h - text conversions of the X11 layer.
//
// The portable core names windows and titles in UTF-16 (as Win32 does); X11
// hands out UTF-8 (_NET_WM_NAME) and Latin-1 (WM_CLASS, WM_NAME). These turn
// one into the other; a malformed UTF-8 sequence becomes U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace glintra::x11 {

std::u16string Utf8ToUtf16(std::string_view text);
std::u16string Latin1ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

}  // namespace glintra::x11
