// standin_sim.h - a stand-in for the device simulator, for trying and testing the viewer.
//
// StartStandInSimulator opens a top-level window of class "wxWindowNR" (or
// another class, for near misses) with a title on a thread of its own and returns once the window
// exists. The window shows a watch face that changes every second, or with `pattern` the fixed
// blocks of test_pattern.h. It paints WM_PRINT itself the way Windows does
// (frame first, then the client area at its offset inside the window), so that
// PrintWindow from the same process gives a real picture.
//
//   StandInOptions options;
//   std::wstring error;
//   if (!ParseStandInOptions(args, options, error)) ...;
//   HWND sim = StartStandInSimulator(options);   // nullptr on failure
//   WaitForStandInSimulator();                    // until its window is gone
//
// It writes what happens to standard output, one line each, with the wall
// clock in ms since 1970: "standin: window shown at N ms", "pattern flipped",
// "pattern back", "window closed", "hanging".
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "tools/standin-sim/standin_options.h"

namespace glintra::standin {

// What a program does with its arguments before anything else: prints the
// usage for --help (exit code 0), rejects bad options (2) or a stand-in that
// could not be opened (1), each with `program` in its message. Returns false
// with `exitCode` set in those cases, true once the stand-in runs.
bool StartStandInFromArguments(const std::vector<std::wstring>& args, const wchar_t* program,
                               int& exitCode);

// Starts the stand-in on a new thread; returns its window once it exists and
// is shown, or nullptr when the thread or the window could not be made.
HWND StartStandInSimulator(const StandInOptions& options);

// Why the last StartStandInSimulator returned nullptr, in one line: the call
// that failed, the system's text for its error and the code, e.g.
// "CreateWindowExW failed: Invalid window handle (error 1400)".
std::wstring StandInFailure();

// The wall clock in milliseconds since 1970, as the stand-in's log lines
// give it (the same clock as the shell's `date +%s%N`).
unsigned long long WallClockMs();

// The system's own text for an error code (FormatMessageW), one line.
std::wstring SystemErrorText(DWORD code);

// Waits until the stand-in's thread has ended (its window was closed or
// destroyed). Returns at once when no stand-in was started.
void WaitForStandInSimulator();

}  // namespace glintra::standin
