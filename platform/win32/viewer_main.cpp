// viewer_main.cpp - Win32 implementation of RunGlintraViewer (see viewer_main.h).
#include "platform/win32/viewer_main.h"

#include <windows.h>

#include "platform/win32/pref_storage_win32.h"
#include "platform/win32/win32_platform.h"
#include "viewer/app.h"

int RunGlintraViewer() {
    glintra::win32::Win32Platform platform(GetModuleHandleW(nullptr));
    return glintra::RunApp(platform, glintra::Win32PrefStorage());
}
