// text_utf16.h - UTF-8 and UTF-16 conversion for the Win32 layer.
#pragma once

#include <string>
#include <string_view>

namespace glintra::win32 {

std::wstring Utf8ToWide(std::string_view text);
std::wstring ToWide(std::u16string_view text);

}  // namespace glintra::win32
