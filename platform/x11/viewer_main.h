// viewer_main.h - the Linux viewer as one call, for glintra on X11.
//
// RunGlintraX11(argc, argv) opens the display, then either runs the viewer
// (start-up, the event loop, leaving) over the simulator that Glintra.ini's
// [Simulator] keys name, or, with --pick, lets the user click the simulator
// and writes those keys. Returns the exit code: 0 after a normal run and
// after the start-up box, 1 when the display cannot be used or a pick did
// not happen, 2 for a wrong command line.
#pragma once

int RunGlintraX11(int argc, char** argv);
