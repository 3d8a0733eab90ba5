// file_io.h - whole-file reads and all-or-nothing writes for glintra-render.
//
// Paths are UTF-8 text; "-" stands for standard input or output, which are
// switched to binary mode. A file is written through a temporary file in the
// same folder that replaces the target only once every byte is on disk, so a
// failed run never leaves a half-written or empty output behind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace glintra::render {

std::filesystem::path PathFromUtf8(const std::string& path);

// Reads all of `path` (at most maxBytes). False with a short reason.
bool ReadWholeFile(const std::string& path, std::size_t maxBytes, std::vector<std::uint8_t>& out,
                   std::string& error);

// Writes `bytes` to `path`, replacing what was there. False with a short
// reason; the target is then as it was before.
bool WriteWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes,
                    std::string& error);

}  // namespace glintra::render
