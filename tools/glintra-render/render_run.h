// render_run.h - one run of glintra-render: options, input, picture, output.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace glintra::render {

inline constexpr int kExitOk = 0;
// Every failure, whether an option, the input or the output is at fault or the
// machine (out of memory), exits with 2.
inline constexpr int kExitBadInput = 2;
inline constexpr int kExitFailed = kExitBadInput;

// The largest input file read.
inline constexpr std::size_t kMaxInputBytes = std::size_t(256) << 20;

// Runs the program on the arguments (UTF-8, without the program name) and
// returns the exit code. Help and version go to standard output, errors to
// standard error as one line.
int Run(const std::vector<std::string>& args);

}  // namespace glintra::render
