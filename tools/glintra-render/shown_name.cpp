// shown_name.cpp - escaping outside text for one-line messages, and
// printing them (see shown_name.h).
#include "tools/glintra-render/shown_name.h"

#include <cstdint>
#include <cstdio>

namespace glintra::render {
namespace {

// Turns outside text into something that fits on one message line. EscapeForLine walks the text
// one UTF-8 sequence at a time: Utf8Sequence checks and decodes it, IsControl decides whether it
// must be escaped, and AppendHex writes the escapes that have no short form. ShownName builds on
// it, and Report escapes the finished message again. That second pass leaves earlier escapes
// alone, because they are printable ASCII and a backslash is not itself escaped.
void AppendHex(std::string& out, const char* format, unsigned value) {
    char buffer[12];
    std::snprintf(buffer, sizeof buffer, format, value);
    out += buffer;
}

// The length of the valid UTF-8 sequence at text[at] (1 to 4) and its code
// point, or 0 when the bytes there are not valid UTF-8 (overlong forms and
// surrogates included).
std::size_t Utf8Sequence(std::string_view text, std::size_t at, std::uint32_t& code) {
    const auto byte = [&](std::size_t i) { return std::uint8_t(text[i]); };
    const std::uint8_t lead = byte(at);
    std::size_t length = 0;
    std::uint32_t minimum = 0;
    if (lead < 0x80) {
        code = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        // Two-byte leads begin at C2 because C0 and C1 could only start overlong forms.
        length = 2, code = lead & 0x1Fu, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code = lead & 0x0Fu, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code = lead & 0x07u, minimum = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is invalid; this must come before the following
    // bytes are read.
    if (at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        code = code << 6 | (byte(at + i) & 0x3Fu);
    }
    // `minimum` catches overlong forms: E0 80 80 decodes to 0, below 0x800. The upper bound is
    // needed because lead F4 reaches past it: F4 90 80 80 gives 0x110000.
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

bool IsControl(std::uint32_t code) {
    return code < 0x20 || code == 0x7F || (code >= 0x80 && code <= 0x9F) || code == 0x2028 ||
           code == 0x2029;
}

}  // namespace

std::string EscapeForLine(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        std::uint32_t code = 0;
        const std::size_t length = Utf8Sequence(text, at, code);
        if (length == 0) {
            AppendHex(out, "\\x%02x", unsigned(std::uint8_t(text[at])));
            // Only the one bad byte is passed over, so a valid character right after it is still
            // decoded and kept.
            ++at;
            continue;
        }
        if (!IsControl(code)) {
            out.append(text.substr(at, length));
        } else if (code == '\n') {
            out += "\\n";
        } else if (code == '\r') {
            out += "\\r";
        } else if (code == '\t') {
            out += "\\t";
        } else if (code < 0x80) {
            AppendHex(out, "\\x%02x", code);
        } else {
            // Four digits are enough, as the highest code IsControl accepts is 0x2029.
            AppendHex(out, "\\u%04x", code);
        }
        at += length;
    }
    return out;
}

std::string ShownName(std::string_view path) {
    if (path.empty()) return "an empty file name";
    std::string shown = EscapeForLine(path);
#ifdef _WIN32
    for (char& c : shown)
        if (c == '/') c = '\\';
#endif
    return shown;
}

std::string InputNamed(std::string_view path) {
    return path == "-" ? "standard input" : ShownName(path);
}

std::string OutputNamed(std::string_view path) {
    return path == "-" ? "output" : ShownName(path);
}

int Report(std::string_view message, int code) {
    std::fprintf(stderr, "%s%s\n", kLinePrefix, EscapeForLine(message).c_str());
    return code;
}

}  // namespace glintra::render
