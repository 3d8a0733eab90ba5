// shot_files.cpp - Win32 implementation of what saving pictures needs of the
// platform (Win32Platform::LocalTime, Win32Platform::EncodePng): the local
// time from GetLocalTime and the PNG codec of glintra-render. Naming the
// files and writing them is portable (settings/shots.h).
#include "platform/win32/win32_platform.h"
#include "tools/glintra-render/png_codec.h"

namespace glintra::win32 {

ShotTime Win32Platform::LocalTime() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    ShotTime t;
    t.year = now.wYear;
    t.month = now.wMonth;
    t.day = now.wDay;
    t.hour = now.wHour;
    t.minute = now.wMinute;
    t.second = now.wSecond;
    t.millisecond = now.wMilliseconds;
    return t;
}

std::vector<std::uint8_t> Win32Platform::EncodePng(const Image& picture) {
    return render::EncodePng(picture);
}

}  // namespace glintra::win32
