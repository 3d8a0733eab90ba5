// window_classes.cpp - Win32 window procedures of the viewer, its canvas and the
// measuring window (see window_classes.h).
#include "platform/win32/window_classes.h"

#include <windowsx.h>

#include "platform/win32/dib_image.h"
#include "viewer/viewer_window.h"

namespace glintra::win32 {
namespace {

template <typename T>
T* StateOf(HWND window) {
    return reinterpret_cast<T*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

void KeepCreateParam(HWND window, LPARAM lParam) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
}

// Alt and the keys pressed with it are read as raw key-downs. What Windows
// does with them besides (a beep for an Alt+key that no menu takes, the menu
// mode that a press and release of Alt or F10 enters) has no place in a
// window without a menu, so those messages end here. Alt+F4 still closes.
bool SwallowsMenuKeys(UINT message, WPARAM wParam) {
    if (message == WM_SYSCHAR) return true;
    return message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_KEYMENU;
}

void Raise(EventQueue* events, EventKind kind, int command = 0) {
    if (events == nullptr) return;
    Event event;
    event.kind = kind;
    event.command = command;
    events->Push(event);
}

LRESULT CALLBACK ViewerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (SwallowsMenuKeys(message, wParam)) return 0;
    switch (message) {
        case WM_NCCREATE:
            KeepCreateParam(window, lParam);
            break;
        case WM_COMMAND:
            // Accelerators (HIWORD 1) and menu items (0) carry the command number.
            if (HIWORD(wParam) <= 1) {
                Raise(StateOf<EventQueue>(window), EventKind::Command, LOWORD(wParam));
            }
            return 0;
        case WM_TIMER:
            if (wParam == WPARAM(kViewerTimerId)) {
                Raise(StateOf<EventQueue>(window), EventKind::Timer);
            }
            return 0;
        case WM_CLOSE:
            // The loop decides; the window stays until the program ends.
            Raise(StateOf<EventQueue>(window), EventKind::CloseRequest);
            return 0;
        case WM_ERASEBKGND:
            return 1;  // the canvas covers the whole client area
        default:
            break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK CanvasProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) KeepCreateParam(window, lParam);
    CanvasState* state = StateOf<CanvasState>(window);
    if (state == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    if (SwallowsMenuKeys(message, wParam)) return 0;

    switch (message) {
        case WM_ERASEBKGND:
            return 1;  // the frame is blitted whole; erasing first would flicker
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(window, &paint);
            BlitImage(dc, state->frame);
            EndPaint(window, &paint);
            return 0;
        }
        case WM_CAPTURECHANGED:
            if (reinterpret_cast<HWND>(lParam) != window) state->pressed = false;
            return 0;
        default:
            break;
    }
    Event event;
    if (CanvasEventFor(*state, message, lParam, window, event)) {
        if (state->events != nullptr) state->events->Push(event);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK MeasuringProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

bool Register(HINSTANCE instance, const wchar_t* name, WNDPROC proc, HCURSOR cursor) {
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof(existing);
    if (GetClassInfoExW(instance, name, &existing)) return true;
    WNDCLASSEXW cls{};
    cls.cbSize = sizeof(cls);
    cls.lpfnWndProc = proc;
    cls.hInstance = instance;
    cls.hCursor = cursor;
    cls.lpszClassName = name;
    return RegisterClassExW(&cls) != 0;
}

}  // namespace

bool CanvasEventFor(CanvasState& state, UINT message, LPARAM lParam, HWND canvas, Event& event) {
    event = Event{};
    event.kind = EventKind::Canvas;
    event.x = GET_X_LPARAM(lParam);
    event.y = GET_Y_LPARAM(lParam);
    switch (message) {
        case WM_MOUSEMOVE:
            if (!state.pointerInside) {
                // The first move after entering only reports the entry.
                state.pointerInside = true;
                TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, canvas, 0};
                TrackMouseEvent(&track);
                return false;
            }
            event.canvas = CanvasEventKind::PointerMoved;
            return true;
        case WM_MOUSELEAVE:
            state.pointerInside = false;
            return false;
        case WM_LBUTTONDOWN:
            state.pressed = true;
            SetCapture(canvas);
            event.canvas = CanvasEventKind::LeftPressed;
            return true;
        case WM_LBUTTONUP: {
            const bool wasPressed = state.pressed;
            state.pressed = false;
            if (GetCapture() == canvas) ReleaseCapture();
            event.canvas = CanvasEventKind::LeftReleased;
            RECT client;
            GetClientRect(canvas, &client);
            const POINT at{event.x, event.y};
            if (wasPressed && PtInRect(&client, at)) {
                // The click follows the release of the same button press.
                state.events->Push(event);
                event.canvas = CanvasEventKind::LeftClick;
            }
            return true;
        }
        default:
            return false;
    }
}

bool RegisterWindowClasses(HINSTANCE instance) {
    HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    return Register(instance, kViewerClass, ViewerProc, arrow) &&
           Register(instance, kCanvasClass, CanvasProc, arrow) &&
           Register(instance, kMeasuringClass, MeasuringProc, arrow);
}

}  // namespace glintra::win32
