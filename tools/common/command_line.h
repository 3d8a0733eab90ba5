// command_line.h - the arguments of a Windows test tool, as wide strings.
//
// The test tools take non-ASCII titles and paths, so they read their command
// line with CommandLineToArgvW instead of the narrow main() arguments.
//
//   const std::vector<std::wstring> args = glintra::tools::CommandLineArguments();
// Link shell32.
#pragma once

#include <windows.h>

#include <shellapi.h>  // after windows.h, which it needs

#include <string>
#include <vector>

namespace glintra::tools {

// The program's arguments without the program name.
inline std::vector<std::wstring> CommandLineArguments() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    std::vector<std::wstring> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    LocalFree(argv);
    return args;
}

}  // namespace glintra::tools
