// test_host.cpp - glintra-testhost.exe: the viewer and a stand-in simulator in one process.
//
// Under Wine, PrintWindow across processes returns success and paints
// nothing, so tests that look at captured pixels run the stand-in's window on
// a second thread of this process and the real viewer on the main thread.
// glintra.exe itself is unchanged; this host only adds the stand-in.
//
//   glintra-testhost.exe [stand-in options]      (see standin-sim.exe --help)
// The exit code is the viewer's.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/win32/viewer_main.h"
#include "tools/common/command_line.h"
#include "tools/standin-sim/standin_sim.h"

int main() {
    const std::vector<std::wstring> args = glintra::tools::CommandLineArguments();

    int exitCode = 0;
    if (!glintra::standin::StartStandInFromArguments(args, L"glintra-testhost", exitCode)) {
        return exitCode;
    }
    const int code = RunGlintraViewer();
    std::fflush(stdout);
    // The stand-in's thread may be hung on purpose; end the process without waiting for it.
    ExitProcess(UINT(code));
}
