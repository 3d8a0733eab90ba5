// wait_timer.cpp - Win32 implementation of the wait resolution and stopwatch (see wait_timer.h).
#include "platform/win32/wait_timer.h"

namespace glintra::win32 {
namespace {

template <typename F>
F Lookup(HMODULE module, const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

}  // namespace

WaitResolution::WaitResolution() {
    winmm_ = LoadLibraryExW(L"winmm.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (winmm_ == nullptr) return;
    const auto begin = Lookup<PeriodFunction>(winmm_, "timeBeginPeriod");
    end_ = Lookup<PeriodFunction>(winmm_, "timeEndPeriod");
    if (begin == nullptr || end_ == nullptr || begin(1) != 0) end_ = nullptr;
}

WaitResolution::~WaitResolution() {
    if (end_ != nullptr) end_(1);
    if (winmm_ != nullptr) FreeLibrary(winmm_);
}

Stopwatch::Stopwatch() {
    QueryPerformanceFrequency(&frequency_);
    QueryPerformanceCounter(&start_);
}

LONGLONG Stopwatch::ElapsedMicroseconds() const {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    if (frequency_.QuadPart <= 0) return 0;
    return (now.QuadPart - start_.QuadPart) * 1000000 / frequency_.QuadPart;
}

}  // namespace glintra::win32
