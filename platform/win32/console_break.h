// console_break.h - the Win32 adapter for stopping a console program cleanly.
//
// ExitOnConsoleBreak registers a console control handler: on Ctrl+C,
// Ctrl+Break, the console's close, log-off or shut-down it calls beforeExit
// (on the thread Windows starts for the event, while the program's other
// threads still run) and then ends the process with exitCode.
#pragma once

namespace glintra::win32 {

bool ExitOnConsoleBreak(void (*beforeExit)() noexcept, int exitCode);

}  // namespace glintra::win32
