// standin_main.cpp - standin-sim.exe: the stand-in simulator as a program of its own.
//
//   standin-sim.exe [--size WxH] [--pos X,Y] [--title T] [--pattern] ...
// Runs until its window is closed or destroyed, then ends with exit code 0.
#include <windows.h>

#include <string>
#include <vector>

#include "tools/common/command_line.h"
#include "tools/standin-sim/standin_sim.h"

int main() {
    const std::vector<std::wstring> args = glintra::tools::CommandLineArguments();

    int exitCode = 0;
    if (!glintra::standin::StartStandInFromArguments(args, L"standin-sim", exitCode)) {
        return exitCode;
    }
    glintra::standin::WaitForStandInSimulator();
    return 0;
}
