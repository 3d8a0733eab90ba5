// aod_run.h - the always-on check as a run of glintra-render
// (--aod-check FRAME.png...).
//
// The frames are read one at a time in the order given, each decoded,
// added to the check (aod_check.h) and dropped before the next is read.
// With --report each frame is also shown as the options' screen (AMOLED by
// default) to measure what that screen lights. At the end one summary line
// goes to standard error, then the heat map and the report are written.
//
//   return RunAodCheck(options);   // the exit code
#pragma once

#include <string>

#include "tools/glintra-render/render_options.h"

namespace glintra::render {

// The exit code of a check that ran and found a limit broken (0 is a pass,
// 2 bad options or input, as everywhere in glintra-render).
inline constexpr int kExitLimitBroken = 3;

int RunAodCheck(const RenderOptions& options);

}  // namespace glintra::render
