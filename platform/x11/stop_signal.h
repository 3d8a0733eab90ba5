// stop_signal.h - Ctrl+C, SIGTERM and a closed terminal end the viewer as its
// close button does.
//
// CatchStopSignals installs handlers for SIGINT, SIGTERM and SIGHUP that only
// note the signal; the event wait sees StopSignalled() (its poll() is cut
// short by the signal) and hands the loop a close request, so the settings
// are written before the viewer ends.
#pragma once

namespace glintra::x11 {

void CatchStopSignals();
bool StopSignalled();

}  // namespace glintra::x11
