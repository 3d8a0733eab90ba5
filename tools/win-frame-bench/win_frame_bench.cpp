// win_frame_bench.cpp - one frame of the Windows viewer: PrintWindow of a
// simulator window into the shot and the blit of the composed frame, as the
// viewer does them (Win32WindowSystem::PrintWindow, BlitImage), timed.
//
// The simulator is a window on a second thread of this process that paints
// its picture on WM_PRINT (under Wine PrintWindow paints only windows of its
// own process); the viewer's window lies over it.
//
//   wine64 win-frame-bench.exe [SIZE] [FRAMES]     (default 454 and 500)
// Prints the mean microseconds of a capture, of a present and of both.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "capture/simulator.h"
#include "platform/win32/dib_image.h"
#include "platform/win32/window_system_win32.h"

namespace {

glintra::Image gPicture;

LRESULT CALLBACK SimulatorProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PRINT || message == WM_PRINTCLIENT) {
        glintra::win32::BlitImage(reinterpret_cast<HDC>(wParam), gPicture);
        return 0;
    }
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        glintra::win32::BlitImage(dc, gPicture);
        EndPaint(window, &paint);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND OpenPopup(const wchar_t* cls, WNDPROC proc, int size) {
    WNDCLASSW c{};
    c.lpfnWndProc = proc;
    c.hInstance = GetModuleHandleW(nullptr);
    c.lpszClassName = cls;
    RegisterClassW(&c);
    HWND w = CreateWindowExW(0, cls, cls, WS_POPUP | WS_VISIBLE, 50, 50, size, size, nullptr,
                             nullptr, c.hInstance, nullptr);
    return w;
}

double Microseconds(LARGE_INTEGER from, LARGE_INTEGER to, LARGE_INTEGER frequency) {
    return double(to.QuadPart - from.QuadPart) * 1e6 / double(frequency.QuadPart);
}

}  // namespace

int main(int argc, char** argv) {
    const int size = argc > 1 ? std::atoi(argv[1]) : 454;
    const int frames = argc > 2 ? std::atoi(argv[2]) : 500;
    if (size <= 0 || size > 4096 || frames <= 0) {
        std::fputs("usage: win-frame-bench [SIZE 1..4096] [FRAMES]\n", stderr);
        return 2;
    }
    gPicture.Reset(size, size, 24);
    for (std::size_t i = 0; i < gPicture.SizeBytes(); ++i) {
        gPicture.Data()[i] = std::uint8_t(i * 2654435761u >> 13);
    }

    HWND simulator = nullptr;
    DWORD simulatorThreadId = 0;
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread simulatorThread([&] {
        simulatorThreadId = GetCurrentThreadId();
        simulator = OpenPopup(L"BenchSimulator", SimulatorProc, size);
        SetEvent(ready);
        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    });
    WaitForSingleObject(ready, INFINITE);
    HWND viewer = OpenPopup(L"BenchViewer", DefWindowProcW, size);

    glintra::win32::EventQueue events;
    glintra::win32::Win32WindowSystem windows(GetModuleHandleW(nullptr), events);
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    windows.SetPrintWindow(reinterpret_cast<glintra::win32::PrintWindowFunction>(
        reinterpret_cast<void (*)()>(GetProcAddress(user32, "PrintWindow"))));

    glintra::Image shot(size, size, 24);
    glintra::Image capture;
    LARGE_INTEGER frequency, t0, t1, t2;
    QueryPerformanceFrequency(&frequency);
    double captureUs = 0, presentUs = 0;
    for (int i = 0; i < frames; ++i) {
        QueryPerformanceCounter(&t0);
        shot.Reset(size, size, 24);
        windows.PrintWindow(glintra::win32::ToHandle(simulator), shot);
        glintra::CopyRect(shot, 0, 0, size, size, capture);
        QueryPerformanceCounter(&t1);
        HDC dc = GetDC(viewer);
        glintra::win32::BlitImage(dc, capture);
        ReleaseDC(viewer, dc);
        GdiFlush();
        QueryPerformanceCounter(&t2);
        captureUs += Microseconds(t0, t1, frequency);
        presentUs += Microseconds(t1, t2, frequency);
    }
    const bool painted = capture.Pixel(size / 2, size / 2) == gPicture.Pixel(size / 2, size / 2);
    std::printf("%dx%d, %d frames: capture %.0f us, present %.0f us, both %.0f us per frame%s\n",
                size, size, frames, captureUs / frames, presentUs / frames,
                (captureUs + presentUs) / frames, painted ? "" : " (the capture stayed black)");
    PostThreadMessageW(simulatorThreadId, WM_QUIT, 0, 0);
    simulatorThread.join();
    return painted ? 0 : 1;
}
