// dpi_awareness.h - DPI awareness of windows and threads, where the system has it.
//
// On a scaled display Windows gives every window a DPI awareness: an unaware
// window lives in 96-DPI coordinates that the system stretches, an aware one
// in physical pixels. A thread reading another window's rectangles sees them
// converted to its own awareness, while PrintWindow paints in the window's.
// So the viewer's thread takes the simulator window's awareness before it
// measures anything or creates a window, and all its rectangles, captures
// and canvases are in the same pixels.
//
// The functions are looked up at run time in the system's user32 (Windows 10
// version 1607 and later, and Wine); where they are missing nothing changes.
//
//   AdoptWindowDpiAwareness(simulator);        // before measuring
//   int a = WindowDpiAwareness(hwnd);          // 0 unaware, 1 system, 2 per monitor
#pragma once

#include <windows.h>

namespace glintra::win32 {

// Awareness values as GetAwarenessFromDpiAwarenessContext gives them; -1 when
// it cannot be told (the functions are missing or the window is gone).
inline constexpr int kDpiUnknown = -1;
inline constexpr int kDpiUnaware = 0;
inline constexpr int kDpiPerMonitorAware = 2;

// The calling thread takes `window`'s DPI awareness; windows it creates from
// now on get it too. False when the system cannot do it (nothing changed).
bool AdoptWindowDpiAwareness(HWND window);

// Sets the calling thread unaware (false) or per-monitor aware (true).
bool SetThreadDpiAwareness(bool perMonitorAware);

// The awareness of a window, or of the calling thread.
int WindowDpiAwareness(HWND window);
int ThreadDpiAwareness();

}  // namespace glintra::win32
