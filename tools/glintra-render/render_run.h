// render_run.h - one run of glintra-render: the options parsed, then the
// form they name (help, version, the always-on check, a batch or a single
// picture) run, every failure one line on standard error.
//
//   return Run({"--light", "dawn", "face.png", "out.png"});   // the exit code
#pragma once

#include <string>
#include <vector>

namespace glintra::render {

// Runs the program on the arguments (UTF-8, without the program name) and
// returns the exit code (run_limits.h). Help and version go to standard
// output, errors to standard error as one line each.
int Run(const std::vector<std::string>& args);

}  // namespace glintra::render
