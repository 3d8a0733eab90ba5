// win32_platform.cpp - Win32 implementation of Platform: keyboard state, user32,
// shortcuts and frame presentation (see win32_platform.h).
#include "platform/win32/win32_platform.h"

#include <vector>

#include "platform/win32/dib_image.h"
#include "platform/win32/halftone.h"

namespace glintra::win32 {

Win32Platform::Win32Platform(HINSTANCE instance) : windows_(instance, events_) {
    RegisterWindowClasses(instance);
}

Win32Platform::~Win32Platform() {
    windows_.DestroyAll();
    if (accelerators_ != nullptr) DestroyAcceleratorTable(accelerators_);
    windows_.SetPrintWindow(nullptr);
    if (user32_ != nullptr) FreeLibrary(user32_);
}

void Win32Platform::PostCommand(int command) {
    Event event;
    event.kind = EventKind::Command;
    event.command = command;
    events_.Push(event);
}

bool Win32Platform::IsKeyDownAsync(int virtualKey) {
    return (GetAsyncKeyState(virtualKey) & 0x8000) != 0;
}

bool Win32Platform::IsKeyDown(int virtualKey) {
    return (GetKeyState(virtualKey) & 0x8000) != 0;
}

int Win32Platform::MapKeyToChar(int virtualKey) {
    // Dead keys carry the top bit; the character is in the low word.
    return int(MapVirtualKeyW(UINT(virtualKey), MAPVK_VK_TO_CHAR) & 0xFFFFu);
}

bool Win32Platform::OpenUser32() {
    // Only the system folder is searched, so no "user32.dll" planted next to
    // the program or in the working directory is ever loaded.
    user32_ = LoadLibraryExW(L"user32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (user32_ == nullptr) return false;
    FARPROC found = GetProcAddress(user32_, "PrintWindow");
    // Through void(*)() so that the cast between function types is explicit.
    windows_.SetPrintWindow(
        reinterpret_cast<PrintWindowFunction>(reinterpret_cast<void (*)()>(found)));
    return true;
}

HalftoneStretch Win32Platform::Halftone() {
    return &StretchHalftone;
}

void Win32Platform::RegisterShortcuts(WindowHandle viewer, std::span<const Shortcut> rows) {
    std::vector<ACCEL> table;
    table.reserve(rows.size());
    for (const Shortcut& row : rows) {
        BYTE flags = FVIRTKEY;
        if (row.shift) flags |= FSHIFT;
        if (row.control) flags |= FCONTROL;
        if (row.alt) flags |= FALT;
        table.push_back({flags, WORD(row.virtualKey), WORD(row.command)});
    }
    if (accelerators_ != nullptr) DestroyAcceleratorTable(accelerators_);
    accelerators_ = CreateAcceleratorTableW(table.data(), int(table.size()));
    viewer_ = ToHwnd(viewer);
}

void Win32Platform::Present(WindowHandle canvas, const Image& frame) {
    CanvasState* state = windows_.CanvasOf(canvas);
    if (state == nullptr) return;
    state->frame = frame;
    HWND hwnd = ToHwnd(canvas);
    HDC dc = GetDC(hwnd);
    if (dc == nullptr) return;
    BlitImage(dc, state->frame);
    ReleaseDC(hwnd, dc);
}

}  // namespace glintra::win32
