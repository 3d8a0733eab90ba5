// stop_signal.cpp - noting stop signals (see stop_signal.h).
#include "platform/x11/stop_signal.h"

#include <csignal>

namespace glintra::x11 {
namespace {

volatile std::sig_atomic_t gStopSignalled = 0;

extern "C" void NoteStopSignal(int) {
    gStopSignalled = 1;
}

}  // namespace

void CatchStopSignals() {
    struct sigaction action {};
    action.sa_handler = NoteStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: the wait returns at once
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

bool StopSignalled() {
    return gStopSignalled != 0;
}

}  // namespace glintra::x11
