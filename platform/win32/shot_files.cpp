// shot_files.cpp - Win32 implementation of what saving pictures needs of the
// platform (Win32Platform::LocalTime): the local time from GetLocalTime.
// Encoding the pictures (display/png_codec.h), naming the files and writing
// them is portable (settings/shots.h).
#include "platform/win32/win32_platform.h"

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

}  // namespace glintra::win32
