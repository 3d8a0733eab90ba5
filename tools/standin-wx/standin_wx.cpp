// standin_wx.cpp - standin-wx: the stand-in simulator as a wxWidgets (GTK 3) program.
//
// A real toolkit's window for the Linux viewer's tests: GTK makes the
// top-level X window, its WM_CLASS and title, its decorations (drawn by a
// window manager, or by GTK itself with --csd), and the picture is drawn by
// the toolkit's paint handler. It shows the blocks of test_pattern.h (with
// --pattern, flipped while --flip-file exists) or a watch face whose seconds
// hand moves, takes the stand-in's options and writes its log lines
// ("standin: window shown at N ms", "pattern flipped", "pattern back",
// "window closed", "hanging").
//
//   standin-wx --pattern --class simulator --title "Fenix 7" [--csd]
//
// --class sets the class part of WM_CLASS (GTK puts the program's name in
// the instance part, as it does for every GTK program); --csd gives the
// window a GTK header bar, so GTK draws the title bar inside the X window
// itself (client-side decorations), as many GTK programs do.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/wx.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "tools/standin-sim/standin_options.h"
#include "tools/standin-sim/test_pattern.h"

namespace glintra::standin {
namespace {

unsigned long long WallClockMs() {
    using namespace std::chrono;
    return static_cast<unsigned long long>(
        duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

void LogEvent(const char* what) {
    std::printf("standin: %s at %llu ms\n", what, WallClockMs());
    std::fflush(stdout);
}

wxColour ToWx(Colour c) {
    return wxColour(RedOf(c), GreenOf(c), BlueOf(c));
}

StandInOptions g_options;
bool g_csd = false;

// A GTK header bar as the window's title bar. wxWidgets has no call for it,
// and GTK's headers are not needed for two functions: GTK is loaded with
// wxWidgets, so they are looked up in the running program.
bool UseHeaderBar(wxFrame* frame) {
    using NewBar = void* (*)();
    using SetTitlebar = void (*)(void*, void*);
    using ShowWidget = void (*)(void*);
    auto newBar = reinterpret_cast<NewBar>(dlsym(RTLD_DEFAULT, "gtk_header_bar_new"));
    auto setTitlebar =
        reinterpret_cast<SetTitlebar>(dlsym(RTLD_DEFAULT, "gtk_window_set_titlebar"));
    auto showCloseButton = reinterpret_cast<void (*)(void*, int)>(
        dlsym(RTLD_DEFAULT, "gtk_header_bar_set_show_close_button"));
    auto setTitle = reinterpret_cast<void (*)(void*, const char*)>(
        dlsym(RTLD_DEFAULT, "gtk_header_bar_set_title"));
    auto show = reinterpret_cast<ShowWidget>(dlsym(RTLD_DEFAULT, "gtk_widget_show"));
    if (!newBar || !setTitlebar || !showCloseButton || !setTitle || !show) return false;
    void* bar = newBar();
    showCloseButton(bar, 1);
    setTitle(bar, wxString(g_options.title).utf8_str());
    show(bar);
    setTitlebar(frame->GetHandle(), bar);
    return true;
}

class Face : public wxWindow {
  public:
    explicit Face(wxWindow* parent) : wxWindow(parent, wxID_ANY) {
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        Bind(wxEVT_PAINT, &Face::OnPaint, this);
        // The pattern's blocks divide the area afresh at every size.
        Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
            Refresh(false);
            e.Skip();
        });
    }
    bool flipped = false;

  private:
    void OnPaint(wxPaintEvent&) {
        wxPaintDC dc(this);
        const wxSize size = GetClientSize();
        dc.SetPen(*wxTRANSPARENT_PEN);
        if (g_options.pattern) {
            for (int i = 0; i < kPatternBlocks; ++i) {
                const PatternBlock b = PatternBlockAt(size.x, size.y, i, flipped);
                dc.SetBrush(wxBrush(ToWx(b.colour)));
                dc.DrawRectangle(b.x, b.y, b.width, b.height);
            }
        } else {
            DrawWatchFace(dc, size);
        }
        if (!shown_) {
            shown_ = true;
            LogEvent("window shown");
        }
    }

    static void DrawWatchFace(wxDC& dc, wxSize size) {
        dc.SetBrush(wxBrush(wxColour(12, 14, 20)));
        dc.DrawRectangle(0, 0, size.x, size.y);
        const int cx = size.x / 2, cy = size.y / 2;
        const int radius = std::min(size.x, size.y) / 2 - 4;
        dc.SetPen(wxPen(wxColour(0, 170, 255), 3));
        dc.SetBrush(wxBrush(wxColour(24, 40, 72)));
        dc.DrawCircle(cx, cy, radius);
        const std::time_t t = std::time(nullptr);
        std::tm now{};
        localtime_r(&t, &now);
        const double angle = now.tm_sec / 60.0 * 2.0 * 3.14159265358979323846;
        dc.SetPen(wxPen(wxColour(255, 40, 40), 2));
        dc.DrawLine(cx, cy, cx + int(std::lround(std::sin(angle) * (radius - 12))),
                    cy - int(std::lround(std::cos(angle) * (radius - 12))));
        dc.SetTextForeground(*wxWHITE);
        dc.DrawText(wxString::Format("%02d:%02d:%02d", now.tm_hour, now.tm_min, now.tm_sec),
                    cx - 30, cy - radius / 2);
    }

    bool shown_ = false;
};

class StandInFrame : public wxFrame {
  public:
    explicit StandInFrame(const wxString& className)
        : wxFrame(nullptr, wxID_ANY, wxString(g_options.title), wxPoint(g_options.x, g_options.y),
                  wxDefaultSize, wxDEFAULT_FRAME_STYLE, className) {
        face_ = new Face(this);
        face_->flipped = FlipFilePresent();
        SetClientSize(g_options.width, g_options.height);
        tick_.Bind(wxEVT_TIMER, &StandInFrame::OnTick, this);
        tick_.Start(1000);
        if (!g_options.flipFile.empty()) {
            poll_.Bind(wxEVT_TIMER, &StandInFrame::OnPoll, this);
            poll_.Start(50);
        }
        started_ = WallClockMs();
        if (g_options.closeAfterSeconds >= 0 || g_options.hangAfterSeconds >= 0) {
            faults_.Bind(wxEVT_TIMER, &StandInFrame::OnFaults, this);
            faults_.Start(50);
        }
        Bind(wxEVT_CLOSE_WINDOW, &StandInFrame::OnClose, this);
    }

  private:
    bool FlipFilePresent() const {
        if (g_options.flipFile.empty()) return false;
        struct stat st;
        return stat(wxString(g_options.flipFile).utf8_str(), &st) == 0;
    }
    void OnTick(wxTimerEvent&) {
        if (!g_options.pattern) face_->Refresh(false);
    }
    void OnPoll(wxTimerEvent&) {
        const bool present = FlipFilePresent();
        if (present == face_->flipped) return;
        face_->flipped = present;
        face_->Refresh(false);
        face_->Update();
        LogEvent(present ? "pattern flipped" : "pattern back");
    }
    void OnFaults(wxTimerEvent&) {
        const unsigned long long elapsed = WallClockMs() - started_;
        if (g_options.closeAfterSeconds >= 0 &&
            elapsed >= 1000ull * unsigned(g_options.closeAfterSeconds)) {
            faults_.Stop();
            LogEvent("window closed");
            Destroy();
        } else if (g_options.hangAfterSeconds >= 0 &&
                   elapsed >= 1000ull * unsigned(g_options.hangAfterSeconds)) {
            // A simulator that stops answering: the event loop never runs again.
            LogEvent("hanging");
            for (;;) pause();
        }
    }
    void OnClose(wxCloseEvent&) {
        LogEvent("window closed");
        Destroy();
    }

    Face* face_ = nullptr;
    wxTimer tick_, poll_, faults_;
    unsigned long long started_ = 0;
};

class StandInApp : public wxApp {
  public:
    bool OnInit() override {
        const wxString cls(g_options.className);
        SetAppName(cls);
        SetClassName(cls);
        auto* frame = new StandInFrame(cls);
        if (g_csd && !UseHeaderBar(frame)) {
            std::fprintf(
                stderr,
                "standin-wx: could not open the stand-in simulator: this GTK has no header bars\n");
            return false;
        }
        if (g_options.minimised) frame->Iconize(true);
        frame->Show();
        return true;
    }
};

}  // namespace
}  // namespace glintra::standin

wxIMPLEMENT_APP_NO_MAIN(glintra::standin::StandInApp);

int main(int argc, char** argv) {
    using namespace glintra::standin;
    std::setlocale(LC_ALL, "");
    std::vector<std::wstring> args;
    for (int i = 1; i < argc; ++i) {
        const std::wstring arg = wxString::FromUTF8(argv[i]).ToStdWstring();
        if (arg == L"--csd") {
            g_csd = true;
        } else {
            args.push_back(arg);
        }
    }
    if (!args.empty() && (args[0] == L"--help" || args[0] == L"-h")) {
        std::printf(
            "usage: standin-wx [options]\n%ls  --csd             a GTK header bar: GTK draws the "
            "title bar inside the window\n",
            StandInUsage());
        return 0;
    }
    std::wstring error;
    if (!ParseStandInOptions(args, g_options, error)) {
        std::fprintf(stderr, "standin-wx: %s\n", wxString(error).utf8_str().data());
        return 2;
    }
    if (g_options.dpiAware || g_options.parentWindow) {
        std::fprintf(
            stderr,
            "standin-wx: --dpi-aware and --parent-window are for the Windows stand-in only\n");
        return 2;
    }
    if (g_options.width > 8192 || g_options.height > 8192) {
        std::fprintf(stderr, "standin-wx: --size wants at most 8192x8192\n");
        return 2;
    }
    // GTK's own choice of decorations would follow GTK_CSD; the option decides.
    unsetenv("GTK_CSD");
    // wxEntry opens the display; a missing one ends it with GTK's own message.
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        std::fprintf(stderr,
                     "standin-wx: could not open the stand-in simulator: DISPLAY is not set\n");
        return 1;
    }
    // The options are the stand-in's own: the toolkit sees only the program name.
    int toolkitArgc = argc > 0 ? 1 : 0;
    return wxEntry(toolkitArgc, argv);
}
