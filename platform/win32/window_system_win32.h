// window_system_win32.h - the window system of capture/ on user32.
//
// Each operation is the user32 call of the same name. Two are bounded so that
// a simulator that stops answering cannot freeze the viewer: the title is
// read with SendMessageTimeoutW, and a window that IsHungAppWindow reports,
// or that does not answer a short WM_NULL ping, counts as hung and is not
// painted. PrintWindow is the function looked up at start-up; while it is
// missing nothing is painted.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "capture/window_system.h"
#include "platform/win32/event_queue.h"
#include "platform/win32/window_classes.h"

namespace glintra::win32 {

using PrintWindowFunction = BOOL(WINAPI*)(HWND, HDC, UINT);

class Win32WindowSystem : public WindowSystem {
  public:
    Win32WindowSystem(HINSTANCE instance, EventQueue& events)
        : instance_(instance), events_(events) {}

    void SetPrintWindow(PrintWindowFunction function) { printWindow_ = function; }
    // The state of a canvas made by CreateCanvas, or null.
    CanvasState* CanvasOf(WindowHandle canvas);
    // Destroys every window this object opened.
    void DestroyAll();

    WindowHandle FirstTopLevelWindow() override;
    WindowHandle NextWindow(WindowHandle window) override;
    std::u16string ClassName(WindowHandle window, int capacity) override;
    std::u16string WindowText(WindowHandle window, int capacity) override;
    void AdoptDpiAwareness(WindowHandle window) override;
    void ShowNoActivate(WindowHandle window) override;
    void ShowNormal(WindowHandle window) override;
    void Hide(WindowHandle window) override;
    void Restore(WindowHandle window) override;
    bool IsVisible(WindowHandle window) override;
    bool IsMaximised(WindowHandle window) override;
    bool ClientToScreen(WindowHandle window, Point32& point) override;
    bool WindowRect(WindowHandle window, Rect32& rect) override;
    bool ClientRect(WindowHandle window, Rect32& rect) override;
    bool IsHung(WindowHandle window) override;
    bool PrintWindow(WindowHandle window, Image& shot) override;
    std::uint32_t Style(WindowHandle window) override;
    void SetStyle(WindowHandle window, std::uint32_t style) override;
    std::uint32_t ExStyle(WindowHandle window) override;
    void AdjustWindowRect(Rect32& rect, std::uint32_t style, std::uint32_t exStyle) override;
    void SetWindowPos(WindowHandle window, ZOrder after, std::int32_t x, std::int32_t y,
                      std::int32_t width, std::int32_t height, std::uint32_t flags) override;
    void Invalidate(WindowHandle window) override;
    WindowHandle OpenWindow(WindowRole role, const std::u16string& title, std::uint32_t style,
                            const Rect32& outer) override;
    void DestroyWindow(WindowHandle window) override;
    WindowHandle CreateCanvas(WindowHandle parent, std::int32_t x, std::int32_t y,
                              std::int32_t width, std::int32_t height) override;
    void AddTimer(WindowHandle window, int id, int periodMs) override;

  private:
    HINSTANCE instance_;
    EventQueue& events_;
    PrintWindowFunction printWindow_ = nullptr;
    std::vector<HWND> opened_;
    std::vector<std::pair<HWND, std::unique_ptr<CanvasState>>> canvases_;
};

inline HWND ToHwnd(WindowHandle window) {
    return reinterpret_cast<HWND>(window);
}
inline WindowHandle ToHandle(HWND window) {
    return reinterpret_cast<WindowHandle>(window);
}

}  // namespace glintra::win32
