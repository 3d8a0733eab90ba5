// console_break.cpp - console control handler (see console_break.h).
#include "platform/win32/console_break.h"

#include <windows.h>

#include <atomic>

namespace glintra::win32 {
namespace {

// Ends the process on a console control event. Registration parks the callback and exit code in
// these atomics, because the handler takes no context argument and reads them later on another
// thread.
std::atomic<void (*)() noexcept> gBeforeExit{nullptr};
std::atomic<int> gExitCode{1};

BOOL WINAPI OnConsoleEvent(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            if (auto* beforeExit = gBeforeExit.load()) beforeExit();
            ExitProcess(UINT(gExitCode.load()));
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

bool ExitOnConsoleBreak(void (*beforeExit)() noexcept, int exitCode) {
    // Both values are stored before registration, so the first event already finds them.
    gBeforeExit.store(beforeExit);
    gExitCode.store(exitCode);
    return SetConsoleCtrlHandler(OnConsoleEvent, TRUE) != 0;
}

}  // namespace glintra::win32
