// file_io.h - whole-file reads and writes to standard output for glintra-render.
//
// Paths are UTF-8 text; "-" stands for standard input or output, which are
// switched to binary mode. Only regular files are read, and never more than
// the caller's limit. Files are written by the outputs of a run
// (run_outputs.h), through FileReplacement (files/file_access.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_access.h"

namespace glintra::render {

using glintra::PathFromUtf8;

// An input read in two steps: its first bytes, then the rest, so that a
// caller can learn from a header how much memory the whole will take before
// it holds the whole.
//
//   InputFile in;
//   if (!in.Open(path, maxBytes, error) || !in.Read(24, bytes, error)) ...
//   ... bytes hold at most 24 bytes; in.Size() is the file's size ...
//   if (!in.Read(maxBytes, bytes, error)) ...   // appends the rest
class InputFile {
  public:
    InputFile() = default;
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Opens a regular file of at most maxBytes, or standard input for "-".
    bool Open(const std::string& path, std::size_t maxBytes, std::string& error);

    // Appends up to `count` more bytes to `out` (fewer at the end of the
    // file); false with a short reason on a read error or when the input
    // holds more than the limit given to Open.
    bool Read(std::size_t count, std::vector<std::uint8_t>& out, std::string& error);

    // The file's size when it is a regular file (0 for standard input).
    std::uintmax_t Size() const { return size_; }

  private:
    std::FILE* stream_ = nullptr;
    bool owned_ = false;
    std::size_t maxBytes_ = 0;
    std::size_t read_ = 0;
    std::uintmax_t size_ = 0;
};

// Reads all of `path` (at most maxBytes). False with a short reason.
bool ReadWholeFile(const std::string& path, std::size_t maxBytes, std::vector<std::uint8_t>& out,
                   std::string& error);

// Writes `bytes` to standard output and flushes it. False with a short
// reason ("cannot write to standard output (Broken pipe)").
bool WriteToStandardOutput(std::string_view bytes, std::string& error);

}  // namespace glintra::render
