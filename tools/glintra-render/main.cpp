// main.cpp - entry point of glintra-render: guards the process (standard
// descriptors, stopping signals), then hands the arguments, as UTF-8, to
// Run. On Windows the wide-character entry point keeps file names that fall
// outside the ANSI code page intact, file patterns are expanded first (no
// Windows shell does it), and a start by double-click shows the help until
// Enter is pressed instead of a console that closes at once.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/glintra-render/process_guard.h"
#include "tools/glintra-render/render_run.h"
#include "tools/glintra-render/run_limits.h"

#ifdef _WIN32

#include "tools/glintra-render/shown_name.h"
#include "tools/glintra-render/wildcards_win32.h"

namespace {

// UTF-16 (with surrogate pairs) to UTF-8; a lone surrogate becomes U+FFFD.
std::string Utf8FromWide(const wchar_t* text) {
    std::string out;
    for (const wchar_t* p = text; *p != 0; ++p) {
        std::uint32_t code = std::uint32_t(*p) & 0xFFFFu;
        if (code >= 0xD800 && code <= 0xDBFF && (std::uint32_t(p[1]) & 0xFC00u) == 0xDC00u) {
            code = 0x10000 + ((code - 0xD800) << 10) + ((std::uint32_t(p[1]) & 0xFFFFu) - 0xDC00);
            ++p;
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            code = 0xFFFD;
        }
        if (code < 0x80) {
            out += char(code);
        } else if (code < 0x800) {
            out += char(0xC0 | (code >> 6));
            out += char(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += char(0xE0 | (code >> 12));
            out += char(0x80 | ((code >> 6) & 0x3F));
            out += char(0x80 | (code & 0x3F));
        } else {
            out += char(0xF0 | (code >> 18));
            out += char(0x80 | ((code >> 12) & 0x3F));
            out += char(0x80 | ((code >> 6) & 0x3F));
            out += char(0x80 | (code & 0x3F));
        }
    }
    return out;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    using namespace glintra::render;
    if (!GuardProcess()) return kExitBadInput;
    if (argc <= 1 && StartedInOwnConsole()) {
        const int code = Run({"--help"});
        WaitForEnter();
        return code;
    }
    std::vector<std::wstring> expanded;
    std::wstring unmatched;
    if (!ExpandWildcards(std::vector<std::wstring>(argv + 1, argv + argc), expanded, unmatched)) {
        return Report(ShownName(Utf8FromWide(unmatched.c_str())) + ": no file matches this pattern",
                      kExitBadInput);
    }
    std::vector<std::string> args;
    for (const std::wstring& arg : expanded) args.push_back(Utf8FromWide(arg.c_str()));
    return Run(args);
}

#else

int main(int argc, char** argv) {
    if (!glintra::render::GuardProcess()) return glintra::render::kExitBadInput;
    return glintra::render::Run(std::vector<std::string>(argv + 1, argv + argc));
}

#endif
