// window_system_win32.cpp - Win32 implementation of WindowSystem (see window_system_win32.h).
#include "platform/win32/window_system_win32.h"

#include <algorithm>

#include "platform/win32/dib_image.h"
#include "platform/win32/dpi_awareness.h"
#include "platform/win32/text_utf16.h"

namespace glintra::win32 {
namespace {

// How long a title read and a ping of a window may take before it counts as
// not answering.
constexpr UINT kTitleTimeoutMs = 200;
constexpr UINT kPingTimeoutMs = 100;

}  // namespace

// The portable names carry the values of <windows.h>.
static_assert(win::kWsPopup == std::uint32_t(WS_POPUP) &&
              win::kWsCaption == std::uint32_t(WS_CAPTION) &&
              win::kWsSysMenu == std::uint32_t(WS_SYSMENU) &&
              win::kWsExTopmost == std::uint32_t(WS_EX_TOPMOST));
static_assert(win::kSwpNoSize == std::uint32_t(SWP_NOSIZE) &&
              win::kSwpNoMove == std::uint32_t(SWP_NOMOVE) &&
              win::kSwpNoZOrder == std::uint32_t(SWP_NOZORDER) &&
              win::kSwpNoActivate == std::uint32_t(SWP_NOACTIVATE));

WindowHandle Win32WindowSystem::FirstTopLevelWindow() {
    return ToHandle(GetWindow(GetDesktopWindow(), GW_CHILD));
}

WindowHandle Win32WindowSystem::NextWindow(WindowHandle window) {
    return ToHandle(GetWindow(ToHwnd(window), GW_HWNDNEXT));
}

std::u16string Win32WindowSystem::ClassName(WindowHandle window, int capacity) {
    std::vector<wchar_t> buffer(std::size_t(std::max(capacity, 1)), L'\0');
    const int n = GetClassNameW(ToHwnd(window), buffer.data(), int(buffer.size()));
    return std::u16string(buffer.begin(), buffer.begin() + std::max(n, 0));
}

std::u16string Win32WindowSystem::WindowText(WindowHandle window, int capacity) {
    std::vector<wchar_t> buffer(std::size_t(std::max(capacity, 1)), L'\0');
    DWORD_PTR copied = 0;
    // A window that does not answer within the time-out counts as untitled.
    if (!SendMessageTimeoutW(ToHwnd(window), WM_GETTEXT, WPARAM(buffer.size()),
                             reinterpret_cast<LPARAM>(buffer.data()),
                             SMTO_ABORTIFHUNG | SMTO_NORMAL, kTitleTimeoutMs, &copied)) {
        return {};
    }
    buffer.back() = L'\0';
    const std::size_t n = std::min<std::size_t>(copied, buffer.size() - 1);
    return std::u16string(buffer.begin(), buffer.begin() + std::ptrdiff_t(n));
}

void Win32WindowSystem::AdoptDpiAwareness(WindowHandle window) {
    AdoptWindowDpiAwareness(ToHwnd(window));
}

void Win32WindowSystem::ShowNoActivate(WindowHandle window) {
    ShowWindow(ToHwnd(window), SW_SHOWNOACTIVATE);
}
void Win32WindowSystem::ShowNormal(WindowHandle window) {
    ShowWindow(ToHwnd(window), SW_SHOWNORMAL);
}
void Win32WindowSystem::Hide(WindowHandle window) {
    ShowWindow(ToHwnd(window), SW_HIDE);
}
void Win32WindowSystem::Restore(WindowHandle window) {
    ShowWindow(ToHwnd(window), SW_RESTORE);
}
bool Win32WindowSystem::IsVisible(WindowHandle window) {
    return IsWindowVisible(ToHwnd(window)) != FALSE;
}
bool Win32WindowSystem::IsMaximised(WindowHandle window) {
    return IsZoomed(ToHwnd(window)) != FALSE;
}

bool Win32WindowSystem::ClientToScreen(WindowHandle window, Point32& point) {
    if (window == kNoWindow) return false;
    POINT p{point.x, point.y};
    if (!::ClientToScreen(ToHwnd(window), &p)) return false;
    point = {std::int32_t(p.x), std::int32_t(p.y)};
    return true;
}

bool Win32WindowSystem::WindowRect(WindowHandle window, Rect32& rect) {
    RECT r;
    if (!GetWindowRect(ToHwnd(window), &r)) return false;
    rect = {r.left, r.top, r.right, r.bottom};
    return true;
}

bool Win32WindowSystem::ClientRect(WindowHandle window, Rect32& rect) {
    RECT r;
    if (!GetClientRect(ToHwnd(window), &r)) return false;
    rect = {r.left, r.top, r.right, r.bottom};
    return true;
}

bool Win32WindowSystem::IsHung(WindowHandle window) {
    HWND hwnd = ToHwnd(window);
    // A closed window is not hung: painting it fails at once.
    if (!IsWindow(hwnd)) return false;
    if (IsHungAppWindow(hwnd)) return true;
    DWORD_PTR ignored = 0;
    return SendMessageTimeoutW(hwnd, WM_NULL, 0, 0, SMTO_ABORTIFHUNG | SMTO_NORMAL, kPingTimeoutMs,
                               &ignored) == 0;
}

bool Win32WindowSystem::PrintWindow(WindowHandle window, Image& shot) {
    if (printWindow_ == nullptr || shot.Empty()) return false;
    DibSection target(shot.Width(), shot.Height(), shot.BitsPerPixel());
    if (!target.Valid()) return false;
    target.CopyFrom(shot);
    const bool painted = printWindow_(ToHwnd(window), target.Dc(), 0) != FALSE;
    target.CopyTo(shot);
    return painted;
}

std::uint32_t Win32WindowSystem::Style(WindowHandle window) {
    return std::uint32_t(GetWindowLongPtrW(ToHwnd(window), GWL_STYLE));
}

void Win32WindowSystem::SetStyle(WindowHandle window, std::uint32_t style) {
    SetWindowLongPtrW(ToHwnd(window), GWL_STYLE, LONG_PTR(style));
}

std::uint32_t Win32WindowSystem::ExStyle(WindowHandle window) {
    return std::uint32_t(GetWindowLongPtrW(ToHwnd(window), GWL_EXSTYLE));
}

void Win32WindowSystem::AdjustWindowRect(Rect32& rect, std::uint32_t style, std::uint32_t exStyle) {
    RECT r{rect.left, rect.top, rect.right, rect.bottom};
    if (AdjustWindowRectEx(&r, style, FALSE, exStyle)) rect = {r.left, r.top, r.right, r.bottom};
}

void Win32WindowSystem::SetWindowPos(WindowHandle window, ZOrder after, std::int32_t x,
                                     std::int32_t y, std::int32_t width, std::int32_t height,
                                     std::uint32_t flags) {
    HWND insertAfter = HWND_TOP;
    if (after == ZOrder::Topmost) insertAfter = HWND_TOPMOST;
    if (after == ZOrder::NoTopmost) insertAfter = HWND_NOTOPMOST;
    ::SetWindowPos(ToHwnd(window), insertAfter, x, y, width, height, flags);
}

void Win32WindowSystem::Invalidate(WindowHandle window) {
    InvalidateRect(ToHwnd(window), nullptr, FALSE);
}

WindowHandle Win32WindowSystem::OpenWindow(WindowRole role, const std::u16string& title,
                                           std::uint32_t style, const Rect32& outer) {
    const wchar_t* cls = role == WindowRole::Viewer ? kViewerClass : kMeasuringClass;
    void* param = role == WindowRole::Viewer ? &events_ : nullptr;
    const std::wstring wideTitle = ToWide(title);
    HWND hwnd = CreateWindowExW(0, cls, wideTitle.c_str(), style, outer.left, outer.top,
                                outer.Width(), outer.Height(), nullptr, nullptr, instance_, param);
    if (hwnd != nullptr) opened_.push_back(hwnd);
    return ToHandle(hwnd);
}

void Win32WindowSystem::DestroyWindow(WindowHandle window) {
    HWND hwnd = ToHwnd(window);
    opened_.erase(std::remove(opened_.begin(), opened_.end(), hwnd), opened_.end());
    ::DestroyWindow(hwnd);
}

WindowHandle Win32WindowSystem::CreateCanvas(WindowHandle parent, std::int32_t x, std::int32_t y,
                                             std::int32_t width, std::int32_t height) {
    auto state = std::make_unique<CanvasState>();
    state->events = &events_;
    HWND hwnd = CreateWindowExW(0, kCanvasClass, L"", WS_CHILD | WS_VISIBLE, x, y, width, height,
                                ToHwnd(parent), nullptr, instance_, state.get());
    if (hwnd == nullptr) return kNoWindow;
    canvases_.emplace_back(hwnd, std::move(state));
    return ToHandle(hwnd);
}

CanvasState* Win32WindowSystem::CanvasOf(WindowHandle canvas) {
    for (auto& [hwnd, state] : canvases_) {
        if (hwnd == ToHwnd(canvas)) return state.get();
    }
    return nullptr;
}

void Win32WindowSystem::AddTimer(WindowHandle window, int id, int periodMs) {
    SetTimer(ToHwnd(window), UINT_PTR(id), UINT(periodMs), nullptr);
}

void Win32WindowSystem::DestroyAll() {
    // Children go with their parents; the canvas states outlive their windows.
    for (auto it = opened_.rbegin(); it != opened_.rend(); ++it) ::DestroyWindow(*it);
    opened_.clear();
    canvases_.clear();
}

}  // namespace glintra::win32
