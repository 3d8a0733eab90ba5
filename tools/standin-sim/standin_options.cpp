// standin_options.cpp - parsing the stand-in simulator's options (portable).
#include "tools/standin-sim/standin_options.h"

#include <cwchar>

namespace glintra::standin {
namespace {

bool ParseInt(const std::wstring& s, int& out) {
    if (s.empty()) return false;
    wchar_t* end = nullptr;
    const long v = std::wcstol(s.c_str(), &end, 10);
    if (*end != L'\0' || v < -100000 || v > 100000) return false;
    out = int(v);
    return true;
}

// A window handle in hexadecimal (0x...) or decimal, above 0.
bool ParseHandle(const std::wstring& s, std::uintptr_t& out) {
    if (s.empty()) return false;
    wchar_t* end = nullptr;
    const unsigned long long v = std::wcstoull(s.c_str(), &end, 0);
    if (*end != L'\0' || v == 0) return false;
    out = static_cast<std::uintptr_t>(v);
    return true;
}

bool ParsePair(const std::wstring& s, wchar_t separator, int& a, int& b) {
    const auto at = s.find(separator);
    return at != std::wstring::npos && ParseInt(s.substr(0, at), a) &&
           ParseInt(s.substr(at + 1), b);
}

}  // namespace

const wchar_t* StandInUsage() {
    return L"  --size WxH        client area size (default 416x416)\n"
           L"  --pos X,Y         outer top-left corner of the window (default 100,100)\n"
           L"  --title TEXT      window title (default \"Stand-in simulator\"; may be empty)\n"
           L"  --class NAME      window class (default \"wxWindowNR\")\n"
           L"  --minimised       start minimised\n"
           L"  --pattern         fixed blocks of known colours instead of the watch face\n"
           L"  --flip-file PATH  show the flipped pattern while PATH exists\n"
           L"  --close-after N   destroy the window after N seconds\n"
           L"  --hang-after N    stop answering messages after N seconds\n"
           L"  --dpi-aware       a per-monitor DPI-aware window (default: DPI-unaware)\n"
           L"  --parent-window H make the window a child of H (a bad H makes it fail to open)\n";
}

bool ParseStandInOptions(const std::vector<std::wstring>& args, StandInOptions& options,
                         std::wstring& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::wstring& name = args[i];
        const bool hasValue = i + 1 < args.size();
        auto value = [&]() -> const std::wstring& { return args[++i]; };
        bool ok = true;
        if (name == L"--pattern") {
            options.pattern = true;
        } else if (name == L"--minimised") {
            options.minimised = true;
        } else if (name == L"--dpi-aware") {
            options.dpiAware = true;
        } else if (!hasValue &&
                   (name == L"--size" || name == L"--pos" || name == L"--title" ||
                    name == L"--flip-file" || name == L"--class" || name == L"--close-after" ||
                    name == L"--hang-after" || name == L"--parent-window")) {
            error = name + L" needs a value";
            return false;
        } else if (name == L"--size") {
            ok = ParsePair(value(), L'x', options.width, options.height) && options.width > 0 &&
                 options.height > 0;
            if (!ok) error = L"--size wants WIDTHxHEIGHT, both above 0, e.g. 416x416";
        } else if (name == L"--pos") {
            ok = ParsePair(value(), L',', options.x, options.y);
            if (!ok) error = L"--pos wants X,Y, e.g. 100,100";
        } else if (name == L"--title") {
            options.title = value();
        } else if (name == L"--class") {
            options.className = value();
            // Longer names are refused by the system (and Wine 8 crashes on
            // its way out after refusing one), so they are refused here.
            ok = !options.className.empty() && options.className.size() <= 255;
            if (!ok) error = L"--class wants a window class name of 1 to 255 characters";
        } else if (name == L"--flip-file") {
            options.flipFile = value();
        } else if (name == L"--close-after") {
            ok = ParseInt(value(), options.closeAfterSeconds) && options.closeAfterSeconds >= 0;
            if (!ok) error = L"--close-after wants a number of seconds, 0 or more";
        } else if (name == L"--parent-window") {
            ok = ParseHandle(value(), options.parentWindow);
            if (!ok) error = L"--parent-window wants a window handle, e.g. 0x1234";
        } else if (name == L"--hang-after") {
            ok = ParseInt(value(), options.hangAfterSeconds) && options.hangAfterSeconds >= 0;
            if (!ok) error = L"--hang-after wants a number of seconds, 0 or more";
        } else {
            error = L"unknown option " + name;
            return false;
        }
        if (!ok) return false;
    }
    return true;
}

}  // namespace glintra::standin
