// win_probe.cpp - win-probe.exe: looks at and pokes the top-level windows of a Wine session.
//
// The end-to-end tests run it beside the viewer (same Wine server) to see
// what xdotool cannot: Win32 window rectangles and styles, the texts of a
// message box, and to send a close request the way the system's close does.
//
//   win-probe list                 every top-level window, one per line
//   win-probe find TITLE           the window with exactly that title (exit 1 if none)
//   win-probe close TITLE          posts WM_CLOSE to it (exit 1 if none)
//   win-probe dialog TITLE         the class and text of each child control
//   win-probe press TITLE ID       clicks the dialog's button with that control id
//   win-probe move TITLE X Y       moves the window's outer top-left corner to X, Y
//
// A window line reads:
//   hwnd=0x.. class=.. visible=0|1 window=L,T,R,B client=X,Y,W,H style=0x.. exstyle=0x..
//   dpi=N title=..
// where client is the client area's screen origin and size and dpi the
// window's DPI awareness (0 unaware, 2 per-monitor aware, -1 unknown). The
// rectangles are read with the window's own awareness, so they are in its
// own coordinates on a scaled screen too. Titles are read
// with GetWindowTextW, which does not wait for a window that has stopped
// answering.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/win32/dpi_awareness.h"
#include "tools/common/command_line.h"

namespace {

std::string Utf8(const std::wstring& w) {
    if (w.empty()) return {};
    const int n =
        WideCharToMultiByte(CP_UTF8, 0, w.c_str(), int(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(std::size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.c_str(), int(w.size()), s.data(), n, nullptr, nullptr);
    return s;
}

std::wstring ClassOf(HWND hwnd) {
    wchar_t name[256] = {};
    GetClassNameW(hwnd, name, 256);
    return name;
}

std::wstring TitleOf(HWND hwnd) {
    wchar_t title[512] = {};
    GetWindowTextW(hwnd, title, 512);
    return title;
}

std::vector<HWND> TopLevelWindows() {
    std::vector<HWND> all;
    for (HWND w = GetWindow(GetDesktopWindow(), GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
        all.push_back(w);
    }
    return all;
}

HWND FindByTitle(const std::wstring& title) {
    for (HWND w : TopLevelWindows()) {
        if (TitleOf(w) == title) return w;
    }
    return nullptr;
}

void PrintWindowLine(HWND w) {
    const int dpi = glintra::win32::WindowDpiAwareness(w);
    glintra::win32::AdoptWindowDpiAwareness(w);
    RECT r{};
    GetWindowRect(w, &r);
    RECT c{};
    GetClientRect(w, &c);
    POINT origin{0, 0};
    ClientToScreen(w, &origin);
    std::printf(
        "hwnd=0x%llx class=%s visible=%d window=%ld,%ld,%ld,%ld client=%ld,%ld,%ld,%ld "
        "style=0x%08lx exstyle=0x%08lx dpi=%d title=%s\n",
        static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(w)), Utf8(ClassOf(w)).c_str(),
        IsWindowVisible(w) ? 1 : 0, r.left, r.top, r.right, r.bottom, origin.x, origin.y,
        c.right - c.left, c.bottom - c.top,
        static_cast<unsigned long>(GetWindowLongPtrW(w, GWL_STYLE)),
        static_cast<unsigned long>(GetWindowLongPtrW(w, GWL_EXSTYLE)), dpi,
        Utf8(TitleOf(w)).c_str());
}

BOOL CALLBACK PrintChild(HWND child, LPARAM) {
    std::printf("child id=%d class=%s text=%s\n", GetDlgCtrlID(child), Utf8(ClassOf(child)).c_str(),
                Utf8(TitleOf(child)).c_str());
    return TRUE;
}

int Usage() {
    std::fprintf(
        stderr,
        "usage: win-probe list | find TITLE | close TITLE | dialog TITLE | press TITLE ID |\n"
        "       move TITLE X Y\n");
    return 2;
}

}  // namespace

int main() {
    const std::vector<std::wstring> args = glintra::tools::CommandLineArguments();
    if (args.empty()) return Usage();

    const std::wstring& command = args[0];
    if (command == L"list") {
        for (HWND w : TopLevelWindows()) PrintWindowLine(w);
        return 0;
    }
    if (args.size() < 2) return Usage();
    HWND target = FindByTitle(args[1]);
    if (!target) {
        std::fprintf(stderr, "win-probe: no window titled \"%s\"\n", Utf8(args[1]).c_str());
        return 1;
    }
    if (command == L"find") {
        PrintWindowLine(target);
    } else if (command == L"close") {
        if (!PostMessageW(target, WM_CLOSE, 0, 0)) return 1;
    } else if (command == L"dialog") {
        EnumChildWindows(target, PrintChild, 0);
    } else if (command == L"move" && args.size() == 4) {
        if (!SetWindowPos(target, nullptr, _wtoi(args[2].c_str()), _wtoi(args[3].c_str()), 0, 0,
                          SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE)) {
            return 1;
        }
    } else if (command == L"press" && args.size() == 3) {
        HWND button = GetDlgItem(target, _wtoi(args[2].c_str()));
        if (!button) return 1;
        PostMessageW(button, BM_CLICK, 0, 0);
    } else {
        return Usage();
    }
    std::fflush(stdout);
    return 0;
}
