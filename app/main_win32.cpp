// main_win32.cpp - the entry point of glintra.exe on Windows.
#include <windows.h>

#include "platform/win32/viewer_main.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    return RunGlintraViewer();
}
