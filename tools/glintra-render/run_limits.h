// run_limits.h - the exit codes of glintra-render and the limits of what one
// run reads. A leaf: every part of a run includes it, it includes nothing of
// the renderer.
//
//   return failed ? kExitBadInput : kExitOk;
#pragma once

#include <cstddef>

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

}  // namespace glintra::render
