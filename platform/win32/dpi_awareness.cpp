// dpi_awareness.cpp - Win32 implementation of the DPI awareness calls (see dpi_awareness.h).
#include "platform/win32/dpi_awareness.h"

namespace glintra::win32 {
namespace {

using WindowContextFunction = DPI_AWARENESS_CONTEXT(WINAPI*)(HWND);
using SetThreadContextFunction = DPI_AWARENESS_CONTEXT(WINAPI*)(DPI_AWARENESS_CONTEXT);
using ThreadContextFunction = DPI_AWARENESS_CONTEXT(WINAPI*)();
using AwarenessOfFunction = int(WINAPI*)(DPI_AWARENESS_CONTEXT);

// The four functions, looked up once in the user32 the program already uses
// (it is linked in, so it is loaded from the system folder).
struct DpiFunctions {
    WindowContextFunction windowContext = nullptr;
    SetThreadContextFunction setThreadContext = nullptr;
    ThreadContextFunction threadContext = nullptr;
    AwarenessOfFunction awarenessOf = nullptr;
};

template <typename F>
F Lookup(HMODULE module, const char* name) {
    // GetProcAddress gives null for a name user32 does not export, and the casts keep it null, so
    // callers test the pointer before use. The step through a plain function pointer avoids
    // compiler warnings about casting between unrelated function types.
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

const DpiFunctions& Functions() {
    // The static local runs this lambda once, on first use, even when several threads arrive
    // together.
    static const DpiFunctions functions = [] {
        DpiFunctions f;
        HMODULE user32 = GetModuleHandleW(L"user32.dll");
        // All four pointers are still null here, so the callers report failure or kDpiUnknown.
        if (user32 == nullptr) return f;
        f.windowContext = Lookup<WindowContextFunction>(user32, "GetWindowDpiAwarenessContext");
        f.setThreadContext =
            Lookup<SetThreadContextFunction>(user32, "SetThreadDpiAwarenessContext");
        f.threadContext = Lookup<ThreadContextFunction>(user32, "GetThreadDpiAwarenessContext");
        f.awarenessOf = Lookup<AwarenessOfFunction>(user32, "GetAwarenessFromDpiAwarenessContext");
        return f;
    }();
    return functions;
}

int AwarenessOf(DPI_AWARENESS_CONTEXT context) {
    const DpiFunctions& f = Functions();
    // A null context is how a failed window query arrives here, so it becomes -1 instead of being
    // passed on.
    if (context == nullptr || f.awarenessOf == nullptr) return kDpiUnknown;
    return f.awarenessOf(context);
}

}  // namespace

bool AdoptWindowDpiAwareness(HWND window) {
    const DpiFunctions& f = Functions();
    // Both functions are needed: one reads the window's context, the other applies it to the
    // thread.
    if (f.windowContext == nullptr || f.setThreadContext == nullptr) return false;
    const DPI_AWARENESS_CONTEXT context = f.windowContext(window);
    // SetThreadDpiAwarenessContext returns the thread's previous context, or null on failure, so
    // non-null means the switch happened.
    return context != nullptr && f.setThreadContext(context) != nullptr;
}

bool SetThreadDpiAwareness(bool perMonitorAware) {
    const DpiFunctions& f = Functions();
    if (f.setThreadContext == nullptr) return false;
    return f.setThreadContext(perMonitorAware ? DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE
                                              : DPI_AWARENESS_CONTEXT_UNAWARE) != nullptr;
}

int WindowDpiAwareness(HWND window) {
    const DpiFunctions& f = Functions();
    // For a per-monitor aware window the context query yields a handle, which AwarenessOf turns
    // into 2.
    return f.windowContext != nullptr ? AwarenessOf(f.windowContext(window)) : kDpiUnknown;
}

int ThreadDpiAwareness() {
    const DpiFunctions& f = Functions();
    return f.threadContext != nullptr ? AwarenessOf(f.threadContext()) : kDpiUnknown;
}

}  // namespace glintra::win32
