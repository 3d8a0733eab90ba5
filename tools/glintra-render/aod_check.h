// aod_check.h - the timing of the frames an always-on check runs on: how
// long each frame of a sequence is shown, from a fixed interval or from the
// times the viewer's recording names its frames by. The check itself is
// display/always_on.h.
//
//   std::vector<std::uint32_t> durations;
//   if (!FrameDurations(files, intervalMs, durations, error)) ...
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "display/always_on.h"

namespace glintra::render {

// How long each frame is shown, in milliseconds.
//   - intervalMs > 0: every frame lasts intervalMs;
//   - intervalMs == 0: each frame lasts from the time its file name begins
//     with (leading decimal digits of the base name, in milliseconds, as the
//     viewer's recording names its frames) to the next frame's time; the last
//     frame lasts as long as the one before it.
// False with a one-line message (naming the file where one is at fault) when
// a name has no time, times do not rise from frame to frame, there is a
// single frame to time by names, or the whole lasts longer than
// kMaxSequenceMs.
bool FrameDurations(const std::vector<std::string>& files, std::uint32_t intervalMs,
                    std::vector<std::uint32_t>& durations, std::string& error);

// The file name part of a path ("rec/0060000.png" gives "0060000.png"); on
// Windows "\" and a drive's ":" end a folder too.
std::string BaseName(const std::string& path);

}  // namespace glintra::render
