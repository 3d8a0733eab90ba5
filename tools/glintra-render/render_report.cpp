// render_report.cpp - writing the JSON report (see render_report.h).
#include "tools/glintra-render/render_report.h"

#include <charconv>
#include <cstdint>

namespace glintra::render {
namespace {

// The length of the UTF-8 sequence at text[at], or 0 when it is not one.
std::size_t Utf8Length(const std::string& text, std::size_t at) {
    // Going through uint8_t keeps bytes from 0x80 up positive where char is signed; the range
    // checks below need that. `at` must lie inside the text.
    const auto byte = [&](std::size_t i) { return std::uint8_t(text[i]); };
    const std::uint8_t lead = byte(at);
    std::size_t length = 0;
    std::uint32_t code = 0;
    if (lead < 0x80) return 1;
    // C0 and C1 could only begin overlong two-byte forms, so the range starts at C2. F5 and above
    // would exceed U+10FFFF, and a lone continuation byte (80 to BF) falls through to 0 as well.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code = lead & 0x07u;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is refused here, before the loop reads its
    // continuation bytes.
    if (at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0u) != 0x80u) return 0;
        code = (code << 6) | (byte(at + i) & 0x3Fu);
    }
    // The lead byte alone cannot rule these out: E0 80 80 decodes to 0, below 0x800, so it is
    // overlong; ED A0 80 gives the surrogate D800; F4 90 80 80 gives 0x110000, past the last code
    // point.
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    return overlong || surrogate || code > 0x10FFFF ? 0 : length;
}

std::string Figures(const PictureFigures& f) {
    return "{\"lit_percent\": " + JsonFixed(f.litPercent) +
           ", \"mean_luminance_percent\": " + JsonFixed(f.meanLuminancePercent) +
           ", \"colours\": " + std::to_string(f.colours) + "}";
}

const char* KindName(OutputKind kind) {
    switch (kind) {
        case OutputKind::Clip:
            return "clip";
        case OutputKind::Sheet:
            return "sheet";
        case OutputKind::VisionSheet:
            return "vision-sheet";
        case OutputKind::Viewer:
            // Leaves the switch for the return below, which also names a value outside the
            // enumeration.
            break;
    }
    return "viewer";
}

std::string Settings(const RenderOptions& options) {
    std::string json = LightSettingsJson(options.settings);
    // Relies on LightSettingsJson ending in exactly one brace with nothing after it.
    json.pop_back();  // the closing brace: the vision and the picture's kind follow
    return json + ", \"vision\": \"" + VisionName(options.vision.kind) +
           "\", \"severity\": " + std::to_string(options.vision.severity) + ", \"picture\": \"" +
           KindName(options.output) + "\", \"compare\": " + (options.compare ? "true" : "false") +
           "}";
}

std::string Entry(const RenderOptions& options, const InputOutcome& o) {
    std::string entry =
        "    {\"input\": " + JsonString(o.input) + ", \"output\": " + JsonString(o.output);
    // A failed input closes its object here, so its unfilled size and figures never reach the
    // report.
    if (!o.ok) return entry + ",\n     \"error\": " + JsonString(o.error) + "}";
    entry +=
        ", \"width\": " + std::to_string(o.width) + ", \"height\": " + std::to_string(o.height);
    entry += ",\n     \"settings\": " + Settings(options);
    entry += ",\n     \"input_picture\": " + Figures(o.inputFigures);
    entry += ",\n     \"simulated_picture\": " + Figures(o.simulatedFigures);
    entry += ",\n     \"vision\": " + VisionFiguresJson(o.vision, "     ") + "}";
    return entry;
}

}  // namespace

std::string LightSettingsJson(const LightSettings& s) {
    // The filters flag is written as a boolean: 0 is false, any other value true.
    return std::string("{\"light\": \"") + LightName(s[kFilterMode]) +
           "\", \"intensity\": " + std::to_string(s[kIntensity]) +
           ", \"blue_filter\": " + std::to_string(s[kBlueFilter]) + ", \"display\": \"" +
           DisplayName(s[kDisplayMode]) + "\", \"blur\": " + std::to_string(s[kBlur]) +
           ", \"scale\": " + std::to_string(s[kScale]) +
           ", \"filters_off\": " + (s[kFiltersOff] != 0 ? "true" : "false") + "}";
}

std::string JsonFixed(double value) {
    char buffer[64];
    // to_chars ignores the locale, so the decimal separator is a point, as JSON requires; 12.5
    // becomes 12.500. It writes no terminating null, hence the length taken from result.ptr.
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3);
    return std::string(buffer, result.ptr);
}

std::string JsonString(const std::string& text) {
    static const char kHex[] = "0123456789abcdef";
    std::string out = "\"";
    for (std::size_t at = 0; at < text.size();) {
        // Unsigned, or a byte such as 0xE9 could turn negative and be taken for a control
        // character below.
        const unsigned char c = static_cast<unsigned char>(text[at]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else if (c >= 0x80) {
            const std::size_t length = Utf8Length(text, at);
            if (length == 0) {
                out += "\\ufffd";
                ++at;
                continue;
            }
            // A valid sequence is copied whole and unescaped, and `at` moves past all its bytes,
            // bypassing the single step at the loop's end.
            out.append(text, at, length);
            at += length;
            continue;
        } else {
            out += char(c);
        }
        ++at;
    }
    return out + "\"";
}

std::string ReportJson(const RenderOptions& options, const std::vector<InputOutcome>& outcomes) {
    std::string json = "{\"files\": [\n";
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        json += Entry(options, outcomes[i]);
        // JSON allows no comma after the last element. With no outcomes the loop adds nothing and
        // the array is empty but still valid.
        json += i + 1 < outcomes.size() ? ",\n" : "\n";
    }
    return json + "]}\n";
}

std::vector<std::uint8_t> ReportBytes(const RenderOptions& options,
                                      const std::vector<InputOutcome>& outcomes) {
    const std::string json = ReportJson(options, outcomes);
    return std::vector<std::uint8_t>(json.begin(), json.end());
}

}  // namespace glintra::render
