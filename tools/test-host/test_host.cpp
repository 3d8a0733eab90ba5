// test_host.cpp - glintra-testhost.exe: the viewer and a stand-in simulator in one process.
//
// Under Wine, PrintWindow across processes returns success and paints
// nothing, so tests that look at captured pixels run the stand-in's window on
// a second thread of this process and the real viewer on the main thread.
// glintra.exe itself is unchanged; this host only adds the stand-in, and a
// log of the frames the viewer presents, so that tests can time what the
// viewer did by its own clock instead of by how fast they read the screen.
//
//   glintra-testhost.exe [--watch X,Y]... [stand-in options]   (see standin-sim.exe --help)
// With --watch (canvas coordinates, repeatable) every frame the viewer
// presents is logged to standard output:
//   testhost: frame N at T ms: X,Y=0xBBGGRR ...
// T the wall clock in ms since 1970, each colour red in the low byte.
// The exit code is the viewer's.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "display/image.h"
#include "platform/win32/pref_storage_win32.h"
#include "platform/win32/win32_platform.h"
#include "tools/common/command_line.h"
#include "tools/standin-sim/standin_sim.h"
#include "viewer/app.h"

namespace {

struct WatchPoint {
    int x = 0;
    int y = 0;
};

// The viewer's platform, logging each presented frame's time and the
// colours at the watched points.
class FrameLoggingPlatform : public glintra::win32::Win32Platform {
  public:
    FrameLoggingPlatform(HINSTANCE instance, std::vector<WatchPoint> points)
        : Win32Platform(instance), points_(std::move(points)) {}

    void Present(glintra::WindowHandle canvas, const glintra::Image& frame) override {
        Win32Platform::Present(canvas, frame);
        if (points_.empty()) return;
        ++frames_;
        std::string line = "testhost: frame " + std::to_string(frames_) + " at " +
                           std::to_string(glintra::standin::WallClockMs()) + " ms:";
        for (const WatchPoint& p : points_) {
            char sample[48];
            const bool inside = p.x < frame.Width() && p.y < frame.Height();
            const unsigned colour = inside ? frame.Pixel(p.x, p.y) & 0xFFFFFFu : 0;
            std::snprintf(sample, sizeof sample, inside ? " %d,%d=0x%06X" : " %d,%d=outside", p.x,
                          p.y, colour);
            line += sample;
        }
        std::fprintf(stdout, "%s\n", line.c_str());
        std::fflush(stdout);
    }

  private:
    std::vector<WatchPoint> points_;
    unsigned long long frames_ = 0;
};

bool ParseWatchPoint(const std::wstring& s, WatchPoint& p) {
    int x = -1, y = -1;
    wchar_t rest = 0;
    if (std::swscanf(s.c_str(), L"%d,%d%lc", &x, &y, &rest) != 2) return false;
    if (x < 0 || y < 0 || x > 100000 || y > 100000) return false;
    p = WatchPoint{x, y};
    return true;
}

}  // namespace

int main() {
    std::vector<std::wstring> args = glintra::tools::CommandLineArguments();

    // --watch is the host's own option; the rest are the stand-in's.
    std::vector<WatchPoint> points;
    std::vector<std::wstring> standInArgs;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] != L"--watch") {
            standInArgs.push_back(args[i]);
            continue;
        }
        WatchPoint p;
        if (i + 1 >= args.size() || !ParseWatchPoint(args[i + 1], p)) {
            std::fwprintf(stderr,
                          L"glintra-testhost: --watch wants X,Y (canvas pixels), e.g. 200,300\n");
            return 2;
        }
        points.push_back(p);
        ++i;
    }

    int exitCode = 0;
    if (!glintra::standin::StartStandInFromArguments(standInArgs, L"glintra-testhost", exitCode)) {
        return exitCode;
    }
    int code = 0;
    {
        FrameLoggingPlatform platform(GetModuleHandleW(nullptr), std::move(points));
        code = glintra::RunApp(platform, glintra::Win32PrefStorage());
    }
    std::fflush(stdout);
    // The stand-in's thread may be hung on purpose; end the process without waiting for it.
    ExitProcess(UINT(code));
}
