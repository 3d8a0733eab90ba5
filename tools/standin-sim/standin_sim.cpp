// standin_sim.cpp - the stand-in simulator's window, its pictures and its options (Win32).
//
// One stand-in per process: a thread that owns a "wxWindowNR" window and pumps
// its messages. Both WM_PAINT and WM_PRINT draw the client picture through
// one back buffer, so what PrintWindow captures is exactly what the screen
// shows. Timers drive the watch face (1 s), the flip file check (50 ms) and
// the fault options (close or hang after N seconds).
#include "tools/standin-sim/standin_sim.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cwchar>

#include "platform/win32/dpi_awareness.h"
#include "tools/standin-sim/test_pattern.h"

namespace glintra::standin {
namespace {

constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW;
constexpr UINT_PTR kTickTimer = 1;
constexpr UINT_PTR kFlipTimer = 2;
constexpr UINT_PTR kCloseTimer = 3;
constexpr UINT_PTR kHangTimer = 4;

struct StandInState {
    StandInOptions options;
    HWND window = nullptr;
    HANDLE thread = nullptr;
    HANDLE ready = nullptr;
    DWORD windowError = 0;  // GetLastError of the step that failed to make the window
    const wchar_t* failedStep = L"";
    bool flipped = false;
    unsigned ticks = 0;  // seconds since start, shown on the watch face
};

StandInState g_state;

COLORREF Ref(Colour c) {
    return RGB(RedOf(c), GreenOf(c), BlueOf(c));
}

void FillBox(HDC dc, int x, int y, int w, int h, COLORREF colour) {
    const RECT r{x, y, x + w, y + h};
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

void DrawPattern(HDC dc, int width, int height, bool flipped) {
    for (int i = 0; i < kPatternBlocks; ++i) {
        const PatternBlock b = PatternBlockAt(width, height, i, flipped);
        FillBox(dc, b.x, b.y, b.width, b.height, Ref(b.colour));
    }
}

void Line(HDC dc, int x1, int y1, int x2, int y2, int thickness, COLORREF colour) {
    HPEN pen = CreatePen(PS_SOLID, thickness, colour);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
    SelectObject(dc, old);
    DeleteObject(pen);
}

// A hand or tick from radius r1 to r2 at `fraction` of a full turn (0 = 12 o'clock).
void Radial(HDC dc, int cx, int cy, double fraction, int r1, int r2, int thickness,
            COLORREF colour) {
    const double angle = fraction * 2.0 * 3.14159265358979323846;
    const double sx = std::sin(angle), sy = -std::cos(angle);
    Line(dc, cx + int(std::lround(sx * r1)), cy + int(std::lround(sy * r1)),
         cx + int(std::lround(sx * r2)), cy + int(std::lround(sy * r2)), thickness, colour);
}

void Text(HDC dc, int cx, int y, int pixelHeight, bool bold, COLORREF colour, const wchar_t* s) {
    HFONT font = CreateFontW(-pixelHeight, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                             DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             NONANTIALIASED_QUALITY, DEFAULT_PITCH, L"Tahoma");
    HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour);
    SetTextAlign(dc, TA_CENTER | TA_TOP);
    TextOutW(dc, cx, y, s, int(std::wcslen(s)));
    SelectObject(dc, old);
    DeleteObject(font);
}

// A round watch face: dial, ticks, three hands, the time in digits, a step
// count and a battery bar. The seconds hand and the digits change every second.
void DrawWatchFace(HDC dc, int width, int height, unsigned ticks) {
    FillBox(dc, 0, 0, width, height, RGB(12, 14, 20));
    const int cx = width / 2, cy = height / 2;
    const int radius = (width < height ? width : height) / 2 - 4;

    HBRUSH dial = CreateSolidBrush(RGB(24, 40, 72));
    HPEN rim = CreatePen(PS_SOLID, 3, RGB(0, 170, 255));
    HGDIOBJ oldBrush = SelectObject(dc, dial);
    HGDIOBJ oldPen = SelectObject(dc, rim);
    Ellipse(dc, cx - radius, cy - radius, cx + radius, cy + radius);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(dial);
    DeleteObject(rim);

    for (int i = 0; i < 60; ++i) {
        const bool hour = i % 5 == 0;
        Radial(dc, cx, cy, i / 60.0, radius - (hour ? 18 : 9), radius - 4, hour ? 4 : 1,
               hour ? RGB(255, 255, 255) : RGB(150, 150, 150));
    }

    SYSTEMTIME now;
    GetLocalTime(&now);
    wchar_t digits[32];
    std::swprintf(digits, 32, L"%02u:%02u:%02u", now.wHour, now.wMinute, now.wSecond);
    Text(dc, cx, cy - radius / 2, radius / 4, true, RGB(255, 255, 255), digits);
    wchar_t steps[32];
    std::swprintf(steps, 32, L"%u steps", 4000 + ticks * 7);
    Text(dc, cx, cy + radius / 3, radius / 8, false, RGB(120, 255, 120), steps);

    const int barWidth = radius * 2 / 3;
    FillBox(dc, cx - barWidth / 2, cy + radius / 2 + 10, barWidth, 10, RGB(60, 60, 60));
    FillBox(dc, cx - barWidth / 2, cy + radius / 2 + 10, barWidth * 3 / 4, 10, RGB(0, 200, 80));

    const double minutes = now.wMinute + now.wSecond / 60.0;
    Radial(dc, cx, cy, (now.wHour % 12 + minutes / 60.0) / 12.0, 0, radius / 2, 7,
           RGB(230, 230, 230));
    Radial(dc, cx, cy, minutes / 60.0, 0, radius * 3 / 4, 5, RGB(230, 230, 230));
    Radial(dc, cx, cy, now.wSecond / 60.0, -radius / 8, radius - 12, 2, RGB(255, 40, 40));
    FillBox(dc, cx - 4, cy - 4, 8, 8, RGB(255, 40, 40));
}

// Draws the client picture into a back buffer and copies it to (x, y) of `target`.
void PaintClient(HDC target, int x, int y) {
    const int w = g_state.options.width, h = g_state.options.height;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP buffer = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!buffer) return;
    HDC memory = CreateCompatibleDC(target);
    HGDIOBJ old = SelectObject(memory, buffer);
    if (g_state.options.pattern) {
        DrawPattern(memory, w, h, g_state.flipped);
    } else {
        DrawWatchFace(memory, w, h, g_state.ticks);
    }
    BitBlt(target, x, y, w, h, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(buffer);
}

// Where the client area begins inside the window rectangle.
POINT ClientOffset(HWND hwnd) {
    RECT window;
    GetWindowRect(hwnd, &window);
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    return POINT{origin.x - window.left, origin.y - window.top};
}

// The frame as a classic window draws it: a grey border, a blue title bar
// with the title, all of the window rectangle outside the client area.
void PaintFrame(HWND hwnd, HDC dc) {
    RECT window;
    GetWindowRect(hwnd, &window);
    const int ww = window.right - window.left, wh = window.bottom - window.top;
    const POINT offset = ClientOffset(hwnd);
    FillBox(dc, 0, 0, ww, wh, RGB(192, 192, 192));
    if (offset.y > offset.x + 2) {
        FillBox(dc, offset.x, offset.x, ww - 2 * offset.x, offset.y - 2 * offset.x, RGB(0, 0, 128));
        Text(dc, ww / 2, offset.x, offset.y - 2 * offset.x - 2, true, RGB(255, 255, 255),
             g_state.options.title.c_str());
    }
}

void PrintWindowContent(HWND hwnd, HDC dc, LPARAM flags) {
    if (flags & PRF_NONCLIENT) PaintFrame(hwnd, dc);
    if (flags & PRF_CLIENT) {
        const POINT offset = (flags & PRF_NONCLIENT) ? ClientOffset(hwnd) : POINT{0, 0};
        PaintClient(dc, offset.x, offset.y);
    }
}

// Writes "standin: WHAT at N ms" to standard output, N the wall clock in
// milliseconds since 1970, so that tests can time what follows an event from
// the moment it really happened, not from when they asked for it.
void LogEvent(const wchar_t* what) {
    std::fwprintf(stdout, L"standin: %ls at %llu ms\n", what, WallClockMs());
    std::fflush(stdout);
}

void StartTimers(HWND hwnd) {
    const StandInOptions& o = g_state.options;
    SetTimer(hwnd, kTickTimer, 1000, nullptr);
    if (!o.flipFile.empty()) SetTimer(hwnd, kFlipTimer, 50, nullptr);
    if (o.closeAfterSeconds >= 0)
        SetTimer(hwnd, kCloseTimer, UINT(o.closeAfterSeconds) * 1000, nullptr);
    if (o.hangAfterSeconds >= 0)
        SetTimer(hwnd, kHangTimer, UINT(o.hangAfterSeconds) * 1000, nullptr);
}

void OnTimer(HWND hwnd, UINT_PTR id) {
    switch (id) {
        case kTickTimer:
            ++g_state.ticks;
            if (!g_state.options.pattern) InvalidateRect(hwnd, nullptr, FALSE);
            break;
        case kFlipTimer: {
            const bool present =
                GetFileAttributesW(g_state.options.flipFile.c_str()) != INVALID_FILE_ATTRIBUTES;
            if (present != g_state.flipped) {
                g_state.flipped = present;
                InvalidateRect(hwnd, nullptr, FALSE);
                UpdateWindow(hwnd);
                LogEvent(present ? L"pattern flipped" : L"pattern back");
            }
            break;
        }
        case kCloseTimer:
            KillTimer(hwnd, kCloseTimer);
            LogEvent(L"window closed");
            DestroyWindow(hwnd);
            break;
        case kHangTimer:
            // A simulator that stops answering: this thread never pumps again.
            KillTimer(hwnd, kHangTimer);
            LogEvent(L"hanging");
            Sleep(INFINITE);
            break;
    }
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            PaintClient(dc, 0, 0);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_PRINT:
            PrintWindowContent(hwnd, reinterpret_cast<HDC>(wparam), lparam);
            return 0;
        case WM_PRINTCLIENT:
            PaintClient(reinterpret_cast<HDC>(wparam), 0, 0);
            return 0;
        case WM_TIMER:
            OnTimer(hwnd, wparam);
            return 0;
        case WM_DESTROY:
            g_state.window = nullptr;
            PostQuitMessage(0);
            return 0;
    }
    return DefWindowProcW(hwnd, message, wparam, lparam);
}

HWND CreateStandInWindow() {
    const StandInOptions& o = g_state.options;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.lpszClassName = o.className.c_str();
    // A class that is already registered (a second stand-in in this process)
    // is fine; any other failure is the reason the window cannot be made.
    if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        g_state.windowError = GetLastError();
        g_state.failedStep = L"RegisterClassExW";
        return nullptr;
    }

    RECT outer{0, 0, o.width, o.height};
    AdjustWindowRectEx(&outer, kStyle, FALSE, 0);
    // The parent is null unless a test asks for a bad one, to see the failure reported.
    HWND parent = reinterpret_cast<HWND>(o.parentWindow);
    const DWORD style = parent ? (kStyle | WS_CHILD) : kStyle;
    HWND hwnd = CreateWindowExW(0, o.className.c_str(), o.title.c_str(), style, o.x, o.y,
                                outer.right - outer.left, outer.bottom - outer.top, parent, nullptr,
                                wc.hInstance, nullptr);
    if (!hwnd) {
        g_state.windowError = GetLastError();
        g_state.failedStep = L"CreateWindowExW";
        return nullptr;
    }
    StartTimers(hwnd);
    ShowWindow(hwnd, o.minimised ? SW_SHOWMINNOACTIVE : SW_SHOWNORMAL);
    UpdateWindow(hwnd);
    LogEvent(L"window shown");
    return hwnd;
}

DWORD WINAPI StandInThread(void*) {
    // Awareness is per thread: the stand-in's own does not touch the viewer's.
    glintra::win32::SetThreadDpiAwareness(g_state.options.dpiAware);
    g_state.window = CreateStandInWindow();
    const bool created = g_state.window != nullptr;
    SetEvent(g_state.ready);
    if (!created) return 1;
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}

}  // namespace

HWND StartStandInSimulator(const StandInOptions& options) {
    if (g_state.thread) return g_state.window;
    g_state.options = options;
    g_state.ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!g_state.ready) {
        g_state.windowError = GetLastError();
        g_state.failedStep = L"CreateEventW";
        return nullptr;
    }
    g_state.thread = CreateThread(nullptr, 0, StandInThread, nullptr, 0, nullptr);
    if (!g_state.thread) {
        g_state.windowError = GetLastError();
        g_state.failedStep = L"CreateThread";
        return nullptr;
    }
    WaitForSingleObject(g_state.ready, INFINITE);
    return g_state.window;
}

unsigned long long WallClockMs() {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    const unsigned long long ticks =
        (static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    constexpr unsigned long long kFrom1601To1970 = 116444736000000000ULL;  // in 100 ns
    return (ticks - kFrom1601To1970) / 10000ULL;
}

std::wstring SystemErrorText(DWORD code) {
    wchar_t* text = nullptr;
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring result = n && text ? std::wstring(text, n) : std::wstring();
    if (text) LocalFree(text);
    // The system's texts end in a full stop and a line break; one line is wanted.
    while (!result.empty() && (result.back() == L'\n' || result.back() == L'\r' ||
                               result.back() == L' ' || result.back() == L'.')) {
        result.pop_back();
    }
    return result.empty() ? L"no text for this error" : result;
}

std::wstring StandInFailure() {
    wchar_t code[64];
    std::swprintf(code, 64, L" (error %lu)", static_cast<unsigned long>(g_state.windowError));
    return std::wstring(g_state.failedStep) + L" failed: " + SystemErrorText(g_state.windowError) +
           code;
}

void WaitForStandInSimulator() {
    if (g_state.thread) WaitForSingleObject(g_state.thread, INFINITE);
}

bool StartStandInFromArguments(const std::vector<std::wstring>& args, const wchar_t* program,
                               int& exitCode) {
    if (!args.empty() && (args[0] == L"--help" || args[0] == L"-h")) {
        std::fwprintf(stdout, L"usage: %ls [options]\n%ls", program, StandInUsage());
        exitCode = 0;
        return false;
    }
    StandInOptions options;
    std::wstring error;
    if (!ParseStandInOptions(args, options, error)) {
        std::fwprintf(stderr, L"%ls: %ls\n", program, error.c_str());
        exitCode = 2;
        return false;
    }
    if (!StartStandInSimulator(options)) {
        std::fwprintf(stderr, L"%ls: could not open the stand-in simulator: %ls\n", program,
                      StandInFailure().c_str());
        std::fflush(stderr);
        exitCode = 1;
        return false;
    }
    return true;
}

}  // namespace glintra::standin
