// wait_timer.h - fine-grained waits for the event loop on Win32.
//
// Windows wakes waiting threads on its timer tick, 15.6 ms by default, which
// would stretch the loop's 5 ms wait threefold. WaitResolution asks for a
// 1 ms tick for as long as it lives (timeBeginPeriod / timeEndPeriod, looked
// up in winmm.dll from the system folder; without them the default tick
// stays). Stopwatch measures the wait with the performance counter.
#pragma once

#include <windows.h>

namespace glintra::win32 {

class WaitResolution {
  public:
    WaitResolution();
    ~WaitResolution();
    WaitResolution(const WaitResolution&) = delete;
    WaitResolution& operator=(const WaitResolution&) = delete;

  private:
    using PeriodFunction = UINT(WINAPI*)(UINT);
    HMODULE winmm_ = nullptr;
    PeriodFunction end_ = nullptr;
};

class Stopwatch {
  public:
    Stopwatch();
    // Microseconds since construction.
    LONGLONG ElapsedMicroseconds() const;

  private:
    LARGE_INTEGER frequency_{};
    LARGE_INTEGER start_{};
};

}  // namespace glintra::win32
