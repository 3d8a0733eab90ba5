// process_guard.cpp - start-up guards of glintra-render (see process_guard.h).
#include "tools/glintra-render/process_guard.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "files/file_access.h"
#include "tools/glintra-render/run_limits.h"
#include "tools/glintra-render/shown_name.h"

#ifdef _WIN32
#include <io.h>

#include "platform/win32/console_break.h"
#else
#include <signal.h>
#include <unistd.h>
#endif

namespace glintra::render {
namespace {

#ifdef _WIN32

constexpr int kExitOnConsoleBreak = 130;  // what a shell reports for Ctrl+C

bool IsClosed(int fd) {
    return _get_osfhandle(fd) == -1 || _get_osfhandle(fd) == -2;
}

int OpenNullDevice(bool writable) {
    return _open("NUL", (writable ? _O_RDWR : _O_RDONLY) | _O_BINARY);
}

bool MoveTo(int from, int to) {
    const bool moved = _dup2(from, to) == 0;
    _close(from);
    return moved;
}

void CatchStoppingSignals() {
    win32::ExitOnConsoleBreak(RemovePendingTemporaryFiles, kExitOnConsoleBreak);
}

#else

bool IsClosed(int fd) {
    return ::fcntl(fd, F_GETFD) == -1 && errno == EBADF;
}

int OpenNullDevice(bool writable) {
    return ::open("/dev/null", (writable ? O_RDWR : O_RDONLY) | O_NOCTTY);
}

bool MoveTo(int from, int to) {
    const bool moved = ::dup2(from, to) == to;
    ::close(from);
    return moved;
}

extern "C" void OnStoppingSignal(int signal) {
    RemovePendingTemporaryFiles();
    ::_exit(128 + signal);
}

void CatchStoppingSignals() {
    struct sigaction action {};
    action.sa_handler = OnStoppingSignal;
    sigemptyset(&action.sa_mask);
    const int signals[] = {SIGINT, SIGTERM, SIGHUP};
    for (const int s : signals) sigaddset(&action.sa_mask, s);
    for (const int s : signals) {
        struct sigaction before {};
        if (::sigaction(s, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
        ::sigaction(s, &action, nullptr);
    }
}

#endif

// Opens the null device on every closed standard descriptor, lowest first,
// so that each open lands on the descriptor it fills. A closed standard
// output gets it for reading only: a picture or report sent there is then
// a failed write, not one thrown away while the run says it succeeded.
bool FillClosedStandardDescriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (!IsClosed(fd)) continue;
        const int opened = OpenNullDevice(fd != 1);
        if (opened < 0) return false;
        if (opened != fd && !MoveTo(opened, fd)) return false;
    }
    return true;
}

}  // namespace

bool GuardProcess() {
    if (!FillClosedStandardDescriptors()) {
        const int err = errno;
        Report(std::string("the null device cannot be opened (") + std::strerror(err) + ")",
               kExitBadInput);
        return false;
    }
    CatchStoppingSignals();
    return true;
}

}  // namespace glintra::render
