// window_classes.h - the window classes of the viewer and what their procedures raise.
//
// Three classes: the viewer window (its commands, timer ticks and close
// request become events), the canvas child (left-button events with pointer
// capture; it repaints from the last presented frame) and the frameless
// window that only measures. Each window carries its state in
// GWLP_USERDATA, handed over through CreateWindowExW's last argument.
#pragma once

#include <windows.h>

#include "display/image.h"
#include "platform/win32/event_queue.h"

namespace glintra::win32 {

inline constexpr wchar_t kViewerClass[] = L"GlintraLightViewer";
inline constexpr wchar_t kCanvasClass[] = L"GlintraLightCanvas";
inline constexpr wchar_t kMeasuringClass[] = L"GlintraLightMeasure";

// Registers the three classes once per process; false when that failed.
bool RegisterWindowClasses(HINSTANCE instance);

// What a canvas window keeps: where its events go, the frame it shows, and
// the pointer state that turns button messages into canvas events.
struct CanvasState {
    EventQueue* events = nullptr;
    Image frame;
    bool pointerInside = false;  // a move has been seen since the pointer entered
    bool pressed = false;        // the left button went down on the canvas
};

// The canvas event of a mouse message, or false when it raises none. Kept
// apart from the window procedure so that its rules are plain to read.
bool CanvasEventFor(CanvasState& state, UINT message, LPARAM lParam, HWND canvas, Event& event);

}  // namespace glintra::win32
