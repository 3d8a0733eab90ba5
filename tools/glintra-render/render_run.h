// render_run.h - one run of glintra-render: options, inputs, pictures,
// outputs, report.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/glintra-render/render_options.h"
#include "tools/glintra-render/render_report.h"
#include "tools/glintra-render/run_outputs.h"

namespace glintra::render {

inline constexpr int kExitOk = 0;
// Every failure, whether an option, the input or the output is at fault or the
// machine (out of memory), exits with 2.
inline constexpr int kExitBadInput = 2;
inline constexpr int kExitFailed = kExitBadInput;
// A check that ran and found a limit broken (the always-on check).
inline constexpr int kExitLimitBroken = 3;

// The largest input file read.
inline constexpr std::size_t kMaxInputBytes = std::size_t(256) << 20;

// Runs the program on the arguments (UTF-8, without the program name) and
// returns the exit code. Help and version go to standard output, errors to
// standard error as one line each.
int Run(const std::vector<std::string>& args);

// Reads `input`, renders it as `options` say and writes `output`, a run of
// its own; measures the input and simulated pictures when `measure` is set.
// Never throws: a failure is in the outcome, with its one-line message.
InputOutcome RenderOneFile(const RenderOptions& options, const std::string& input,
                           const std::string& output, bool measure);

// The same, with the picture given to output `picture` of a run's opened
// outputs (named `output`), which the caller commits.
InputOutcome RenderOneFile(const RenderOptions& options, const std::string& input,
                           const std::string& output, RunOutputs& outputs, int picture,
                           bool measure);

// The JSON report of `outcomes`, as it is written to options.reportPath.
std::vector<std::uint8_t> ReportBytes(const RenderOptions& options,
                                      const std::vector<InputOutcome>& outcomes);

}  // namespace glintra::render
