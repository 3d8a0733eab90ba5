// shown_name.h - file names and other outside text made safe for a message
// line, and the one printer of those lines.
//
// A name may hold a newline, an escape sequence or bytes that are not UTF-8;
// printed as it is it could break a message in two, forge a summary line or
// drive the terminal. EscapeForLine writes such characters as \n, \t, \r,
// \xHH (control bytes, bytes that are not UTF-8) or \uHHHH (C1 controls and
// the Unicode line and paragraph separators); everything else stays.
//
// Every message of glintra-render, in every form of a run, goes through
// Report, which escapes the whole line once more: a name that reached a
// message without ShownName still cannot break it.
//
//   return Report(ShownName(input) + ": not a PNG file", kExitBadInput);
#pragma once

#include <string>
#include <string_view>

namespace glintra::render {

// `text` with every control character and every byte that is not part of
// valid UTF-8 escaped; printable text, UTF-8 letters included, unchanged.
std::string EscapeForLine(std::string_view text);

// A file name as messages show it: escaped, "an empty file name" for "",
// and on Windows with the one separator of the system (\).
std::string ShownName(std::string_view path);

// An input as messages name it: "standard input" for "-", else ShownName.
std::string InputNamed(std::string_view path);

// An output as messages name it: "output" for "-" (the reason then says
// standard output), else ShownName.
std::string OutputNamed(std::string_view path);

// What every line of glintra-render on standard error begins with.
inline constexpr const char* kLinePrefix = "glintra-render: ";

// Writes "glintra-render: MESSAGE" as one line on standard error, escaped
// with EscapeForLine, and returns `code`, the exit code it goes with.
int Report(std::string_view message, int code);

}  // namespace glintra::render
