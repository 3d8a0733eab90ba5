// viewer_main.h - the whole viewer as one call, for glintra.exe and test hosts.
//
// RunGlintraViewer brings up the Win32 platform layer, runs the main routine
// on the calling thread (start-up, the event loop, leaving) and returns its
// exit code, 0 on every path. A test host may run a simulator window on
// another thread of its process and call this on its main thread.
#pragma once

int RunGlintraViewer();
