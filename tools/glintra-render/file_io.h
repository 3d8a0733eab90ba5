// file_io.h - whole-file reads and all-or-nothing writes for glintra-render.
//
// Paths are UTF-8 text; "-" stands for standard input or output, which are
// switched to binary mode. Only regular files are read, and never more than
// the caller's limit. Writing goes through a FileReplacement
// (files/file_access.h): a file is replaced in one step once every byte is
// on disk, keeping its permissions; a link's target is replaced, not the
// link; a device or FIFO is written into. A failed run never leaves a
// half-written, empty or temporary file behind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "files/file_access.h"

namespace glintra::render {

using glintra::PathFromUtf8;

// Reads all of `path` (at most maxBytes). False with a short reason.
bool ReadWholeFile(const std::string& path, std::size_t maxBytes, std::vector<std::uint8_t>& out,
                   std::string& error);

// Writes `bytes` to `path`, replacing what was there. False with a short
// reason; the target is then as it was before.
bool WriteWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes,
                    std::string& error);

}  // namespace glintra::render
