// standin_options.h - the stand-in simulator's command-line options, for every platform.
//
// The Win32 stand-in (standin_sim.h) and the X11 ones (standin_x11.cpp, the
// wxWidgets one in tools/standin-wx) take the same options with the same
// messages, so one parser serves them all. Options a platform has no use for
// are parsed everywhere and refused by that platform's program.
//
//   StandInOptions options;
//   std::wstring error;
//   if (!ParseStandInOptions(args, options, error)) { print error; exit 2; }
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace glintra::standin {

struct StandInOptions {
    int width = 416;  // client area
    int height = 416;
    int x = 100;  // outer top-left corner of the window
    int y = 100;
    std::wstring title = L"Stand-in simulator";
    std::wstring className = L"wxWindowNR";  // another name makes a near miss for the search
    bool minimised = false;                  // shown minimised at first
    bool pattern = false;                    // fixed test pattern instead of the watch face
    int closeAfterSeconds = -1;              // destroy the window after this many seconds
    int hangAfterSeconds = -1;               // stop answering messages after this many seconds
    std::wstring flipFile;  // when this file appears, the pattern flips (see test_pattern.h)
    // The window's DPI awareness: unaware, as Windows makes a program without
    // a manifest, or per-monitor aware (Wine makes every thread aware unless told).
    bool dpiAware = false;
    // A parent window handle for the stand-in (0: a top-level window). Tests
    // pass a handle that names no window to see how a failed open is reported.
    std::uintptr_t parentWindow = 0;
};

// Parses the stand-in's options (program name excluded). Unknown options and
// bad values fail with a one-line message in `error`.
bool ParseStandInOptions(const std::vector<std::wstring>& args, StandInOptions& options,
                         std::wstring& error);

// The usage text of the options above, one option per line.
const wchar_t* StandInUsage();

}  // namespace glintra::standin
