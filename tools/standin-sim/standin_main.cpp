// standin_main.cpp - standin-sim.exe: the stand-in simulator as a program of its own.
//
//   standin-sim.exe [--size WxH] [--pos X,Y] [--title T] [--pattern] ...
// Runs until its window is closed or destroyed, then ends with exit code 0.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tools/common/command_line.h"
#include "tools/standin-sim/standin_sim.h"

int main() {
    const std::vector<std::wstring> args = glintra::tools::CommandLineArguments();

    if (!args.empty() && (args[0] == L"--help" || args[0] == L"-h")) {
        std::fwprintf(stdout, L"usage: standin-sim.exe [options]\n%ls",
                      glintra::standin::StandInUsage());
        return 0;
    }
    glintra::standin::StandInOptions options;
    std::wstring error;
    if (!glintra::standin::ParseStandInOptions(args, options, error)) {
        std::fwprintf(stderr, L"standin-sim: %ls\n", error.c_str());
        return 2;
    }
    if (!glintra::standin::StartStandInSimulator(options)) {
        std::fwprintf(stderr, L"standin-sim: could not open the window\n");
        return 1;
    }
    glintra::standin::WaitForStandInSimulator();
    return 0;
}
