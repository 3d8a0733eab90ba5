// standin_x11.cpp - standin-sim on X11: the stand-in simulator as a plain XCB window.
//
// The same program as standin-sim.exe, for the Linux viewer: a top-level
// window whose WM_CLASS (instance and class) is --class and whose title
// (_NET_WM_NAME and WM_NAME) is --title, showing a watch face that changes
// every second or with --pattern the blocks of test_pattern.h, flipped while
// the --flip-file exists. It takes the Windows program's options and writes
// its log lines ("standin: window shown at N ms", "pattern flipped",
// "pattern back", "window closed", "hanging"); --dpi-aware is refused, and
// --parent-window takes an X window id (a bad one makes the window fail to
// open, as on Windows).
//
//   standin-sim --pattern --size 416x416 --pos 100,100 --class simulator --title "Fenix 7"
//
// The picture lives in a server-side pixmap that is the window's background,
// so the X server repaints exposed parts by itself and a window manager or
// compositor always finds the current picture. A resized window gets a
// picture of its new size (the pattern's blocks divide the new area).
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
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

// The arguments as wide strings (the shared parser's form) and back to UTF-8.
std::vector<std::wstring> WideArguments(int argc, char** argv) {
    std::vector<std::wstring> args;
    for (int i = 1; i < argc; ++i) {
        std::mbstate_t state{};
        const char* in = argv[i];
        std::wstring out;
        wchar_t wc;
        std::size_t n;
        while ((n = std::mbrtowc(&wc, in, MB_CUR_MAX, &state)) != 0) {
            if (n == std::size_t(-1) || n == std::size_t(-2)) {
                wc = L'?';  // not UTF-8: one stand-in character per bad byte
                n = 1;
                state = {};
            }
            out.push_back(wc);
            in += n;
        }
        args.push_back(out);
    }
    return args;
}

std::string Utf8(const std::wstring& s) {
    std::string out;
    for (wchar_t c : s) {
        const auto u = static_cast<std::uint32_t>(c);
        if (u < 0x80) {
            out.push_back(char(u));
        } else if (u < 0x800) {
            out.push_back(char(0xC0 | (u >> 6)));
            out.push_back(char(0x80 | (u & 0x3F)));
        } else if (u < 0x10000) {
            out.push_back(char(0xE0 | (u >> 12)));
            out.push_back(char(0x80 | ((u >> 6) & 0x3F)));
            out.push_back(char(0x80 | (u & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (u >> 18)));
            out.push_back(char(0x80 | ((u >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((u >> 6) & 0x3F)));
            out.push_back(char(0x80 | (u & 0x3F)));
        }
    }
    return out;
}

// WM_NAME's type STRING is Latin-1: what it cannot hold becomes '?'.
std::string Latin1(const std::wstring& s) {
    std::string out;
    for (wchar_t c : s) out.push_back(static_cast<std::uint32_t>(c) < 0x100 ? char(c) : '?');
    return out;
}

// The client picture as 32-bit pixels 0x00RRGGBB, row by row.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    void Fill(int x, int y, int w, int h, std::uint32_t rgb) {
        const int x1 = std::clamp(x + w, 0, width), y1 = std::clamp(y + h, 0, height);
        for (int row = std::max(y, 0); row < y1; ++row)
            for (int col = std::max(x, 0); col < x1; ++col)
                pixels[std::size_t(row) * width + col] = rgb;
    }
};

std::uint32_t Rgb(Colour c) {
    return std::uint32_t(RedOf(c)) << 16 | std::uint32_t(GreenOf(c)) << 8 | BlueOf(c);
}

void DrawPattern(Picture& p, bool flipped) {
    for (int i = 0; i < kPatternBlocks; ++i) {
        const PatternBlock b = PatternBlockAt(p.width, p.height, i, flipped);
        p.Fill(b.x, b.y, b.width, b.height, Rgb(b.colour));
    }
}

// A hand or tick from radius r1 to r2 at `fraction` of a turn, as square dots.
void Radial(Picture& p, int cx, int cy, double fraction, int r1, int r2, int thickness,
            std::uint32_t rgb) {
    const double angle = fraction * 2.0 * 3.14159265358979323846;
    const double sx = std::sin(angle), sy = -std::cos(angle);
    for (int r = r1; r <= r2; ++r) {
        const int x = cx + int(std::lround(sx * r)), y = cy + int(std::lround(sy * r));
        p.Fill(x - thickness / 2, y - thickness / 2, thickness, thickness, rgb);
    }
}

// A round watch face: dial, ticks and three hands after the local time; the
// seconds hand moves every second, so automatic updates have something to show.
void DrawWatchFace(Picture& p) {
    p.Fill(0, 0, p.width, p.height, 0x0C0E14);
    const int cx = p.width / 2, cy = p.height / 2;
    const int radius = std::min(p.width, p.height) / 2 - 4;
    for (int y = -radius; y <= radius; ++y)
        for (int x = -radius; x <= radius; ++x) {
            const int d2 = x * x + y * y;
            if (d2 <= radius * radius)
                p.Fill(cx + x, cy + y, 1, 1,
                       d2 >= (radius - 3) * (radius - 3) ? 0x00AAFF : 0x182848);
        }
    for (int i = 0; i < 60; ++i) {
        const bool hour = i % 5 == 0;
        Radial(p, cx, cy, i / 60.0, radius - (hour ? 18 : 9), radius - 4, hour ? 4 : 1,
               hour ? 0xFFFFFF : 0x969696);
    }
    const std::time_t t = std::time(nullptr);
    std::tm now{};
    localtime_r(&t, &now);
    const double minutes = now.tm_min + now.tm_sec / 60.0;
    Radial(p, cx, cy, (now.tm_hour % 12 + minutes / 60.0) / 12.0, 0, radius / 2, 7, 0xE6E6E6);
    Radial(p, cx, cy, minutes / 60.0, 0, radius * 3 / 4, 5, 0xE6E6E6);
    Radial(p, cx, cy, now.tm_sec / 60.0, -radius / 8, radius - 12, 2, 0xFF2828);
    p.Fill(cx - 4, cy - 4, 8, 8, 0xFF2828);
}

const char* ErrorName(int code) {
    static const char* const names[] = {
        "Success",   "BadRequest", "BadValue",         "BadWindow", "BadPixmap",
        "BadAtom",   "BadCursor",  "BadFont",          "BadMatch",  "BadDrawable",
        "BadAccess", "BadAlloc",   "BadColormap",      "BadGC",     "BadIDChoice",
        "BadName",   "BadLength",  "BadImplementation"};
    return code >= 0 && code < int(sizeof names / sizeof names[0]) ? names[code] : "X error";
}

class StandIn {
  public:
    explicit StandIn(const StandInOptions& options) : options_(options) {}
    ~StandIn() {
        if (connection_) xcb_disconnect(connection_);
    }

    // Opens the window; on failure `error` says which step failed and why.
    bool Open(std::string& error);
    // Runs until the window is closed (exit code 0) or the server goes (1).
    int Run();

  private:
    xcb_atom_t Atom(const char* name);
    void SetProperty(xcb_atom_t property, xcb_atom_t type, const std::string& value);
    bool FindVisual(std::string& error);
    void Repaint();
    void Resize(int width, int height);
    bool FlipFilePresent() const;

    StandInOptions options_;
    xcb_connection_t* connection_ = nullptr;
    xcb_screen_t* screen_ = nullptr;
    xcb_window_t window_ = 0;
    xcb_pixmap_t pixmap_ = 0;
    xcb_gcontext_t gc_ = 0;
    xcb_atom_t deleteWindow_ = 0;
    Picture picture_;
    bool flipped_ = false;
};

xcb_atom_t StandIn::Atom(const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, std::uint16_t(std::strlen(name)), name),
        nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

void StandIn::SetProperty(xcb_atom_t property, xcb_atom_t type, const std::string& value) {
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, property, type, 8,
                        std::uint32_t(value.size()), value.data());
}

// The picture is written as 32-bit pixels: the screen must have a 24-bit
// root visual with a 32-bit pixmap format (what Xvfb and every desktop give).
bool StandIn::FindVisual(std::string& error) {
    if (screen_->root_depth != 24) {
        error = "the screen's depth is " + std::to_string(screen_->root_depth) + ", not 24";
        return false;
    }
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it)) {
        if (it.data->depth == 24 && it.data->bits_per_pixel == 32) return true;
    }
    error = "the screen has no 32-bit pixel format for depth 24";
    return false;
}

bool StandIn::Open(std::string& error) {
    int screenNumber = 0;
    connection_ = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection_)) {
        const char* display = std::getenv("DISPLAY");
        error = std::string("cannot connect to the X display \"") + (display ? display : "") + "\"";
        return false;
    }
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    for (int i = 0; i < screenNumber && screens.rem; ++i) xcb_screen_next(&screens);
    screen_ = screens.data;
    if (!FindVisual(error)) return false;

    const xcb_window_t parent =
        options_.parentWindow ? xcb_window_t(options_.parentWindow) : screen_->root;
    window_ = xcb_generate_id(connection_);
    const std::uint32_t mask = XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK;
    const std::uint32_t values[] = {screen_->black_pixel,
                                    XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_generic_error_t* failure = xcb_request_check(
        connection_,
        xcb_create_window_checked(
            connection_, XCB_COPY_FROM_PARENT, window_, parent, std::int16_t(options_.x),
            std::int16_t(options_.y), std::uint16_t(options_.width), std::uint16_t(options_.height),
            0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual, mask, values));
    if (failure) {
        error = std::string("xcb_create_window failed: ") + ErrorName(failure->error_code) +
                " (error " + std::to_string(failure->error_code) + ")";
        std::free(failure);
        return false;
    }

    const std::string title = Utf8(options_.title);
    const std::string cls = Utf8(options_.className);
    SetProperty(Atom("_NET_WM_NAME"), Atom("UTF8_STRING"), title);
    SetProperty(XCB_ATOM_WM_NAME, XCB_ATOM_STRING, Latin1(options_.title));
    SetProperty(XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, cls + '\0' + cls + '\0');
    const std::uint32_t pid = std::uint32_t(getpid());
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, Atom("_NET_WM_PID"),
                        XCB_ATOM_CARDINAL, 32, 1, &pid);
    deleteWindow_ = Atom("WM_DELETE_WINDOW");
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, Atom("WM_PROTOCOLS"),
                        XCB_ATOM_ATOM, 32, 1, &deleteWindow_);
    // WM_NORMAL_HINTS: the position and size are the user's (a window
    // manager keeps them); the window may be resized, and the picture
    // follows its size.
    std::uint32_t hints[18] = {};
    hints[0] = 1 | 2;  // USPosition, USSize
    hints[1] = std::uint32_t(options_.x);
    hints[2] = std::uint32_t(options_.y);
    hints[3] = std::uint32_t(options_.width);
    hints[4] = std::uint32_t(options_.height);
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NORMAL_HINTS,
                        XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
    // WM_HINTS: input wanted; iconic at first with --minimised.
    const std::uint32_t wmHints[9] = {1 | 2, 1, options_.minimised ? 3u : 1u, 0, 0, 0, 0, 0, 0};
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_HINTS,
                        XCB_ATOM_WM_HINTS, 32, 9, wmHints);

    gc_ = xcb_generate_id(connection_);
    xcb_create_gc(connection_, gc_, window_, 0, nullptr);
    flipped_ = FlipFilePresent();
    Resize(options_.width, options_.height);

    // Without a window manager an iconic window is simply not mapped.
    if (!options_.minimised) xcb_map_window(connection_, window_);
    // A round trip, so that the window exists before the log line says so.
    xcb_get_input_focus_reply_t* sync =
        xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr);
    std::free(sync);
    if (xcb_connection_has_error(connection_)) {
        error = "the X server closed the connection while the window was made";
        return false;
    }
    LogEvent("window shown");
    return true;
}

bool StandIn::FlipFilePresent() const {
    if (options_.flipFile.empty()) return false;
    struct stat st;
    return stat(Utf8(options_.flipFile).c_str(), &st) == 0;
}

// A new picture and background pixmap of the window's new size.
void StandIn::Resize(int width, int height) {
    picture_.width = width;
    picture_.height = height;
    picture_.pixels.assign(std::size_t(width) * std::size_t(height), 0);
    if (pixmap_) xcb_free_pixmap(connection_, pixmap_);
    pixmap_ = xcb_generate_id(connection_);
    xcb_create_pixmap(connection_, 24, pixmap_, window_, std::uint16_t(width),
                      std::uint16_t(height));
    const std::uint32_t background[] = {pixmap_};
    xcb_change_window_attributes(connection_, window_, XCB_CW_BACK_PIXMAP, background);
    Repaint();
}

// Draws the picture into the background pixmap, in strips that fit the
// server's request size, and has the window show it.
void StandIn::Repaint() {
    if (options_.pattern) {
        DrawPattern(picture_, flipped_);
    } else {
        DrawWatchFace(picture_);
    }
    const std::uint32_t maxBytes = xcb_get_maximum_request_length(connection_) * 4u - 64u;
    const std::uint32_t rowBytes = std::uint32_t(picture_.width) * 4u;
    const int rowsPerStrip = std::max(1, int(maxBytes / rowBytes));
    for (int y = 0; y < picture_.height; y += rowsPerStrip) {
        const int rows = std::min(rowsPerStrip, picture_.height - y);
        xcb_put_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap_, gc_,
                      std::uint16_t(picture_.width), std::uint16_t(rows), 0, std::int16_t(y), 0, 24,
                      rowBytes * std::uint32_t(rows),
                      reinterpret_cast<const std::uint8_t*>(
                          &picture_.pixels[std::size_t(y) * picture_.width]));
    }
    xcb_clear_area(connection_, 0, window_, 0, 0, 0, 0);
    xcb_flush(connection_);
}

int StandIn::Run() {
    const unsigned long long start = WallClockMs();
    unsigned long long nextTick = start + 1000;
    bool closeLogged = false;
    const int fd = xcb_get_file_descriptor(connection_);
    for (;;) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            const auto type = event->response_type & 0x7F;
            if (type == XCB_CONFIGURE_NOTIFY) {
                auto* configure = reinterpret_cast<xcb_configure_notify_event_t*>(event);
                // Sizes beyond the option's limit keep the old picture's size.
                if (configure->window == window_ && configure->width <= 8192 &&
                    configure->height <= 8192 &&
                    (configure->width != picture_.width || configure->height != picture_.height))
                    Resize(configure->width, configure->height);
            }
            if (type == XCB_CLIENT_MESSAGE) {
                auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
                if (message->data.data32[0] == deleteWindow_) {
                    std::free(event);
                    LogEvent("window closed");
                    return 0;
                }
            }
            std::free(event);
        }
        if (xcb_connection_has_error(connection_)) {
            std::fprintf(stderr, "standin-sim: the X server closed the connection\n");
            return 1;
        }
        const unsigned long long now = WallClockMs();
        if (options_.closeAfterSeconds >= 0 &&
            now >= start + 1000ull * unsigned(options_.closeAfterSeconds) && !closeLogged) {
            closeLogged = true;
            LogEvent("window closed");
            xcb_destroy_window(connection_, window_);
            xcb_flush(connection_);
            return 0;
        }
        if (options_.hangAfterSeconds >= 0 &&
            now >= start + 1000ull * unsigned(options_.hangAfterSeconds)) {
            // A simulator that stops answering: no event is read again.
            LogEvent("hanging");
            for (;;) pause();
        }
        if (now >= nextTick) {
            nextTick += 1000;
            if (!options_.pattern) Repaint();
        }
        const bool present = FlipFilePresent();
        if (present != flipped_) {
            flipped_ = present;
            Repaint();
            LogEvent(present ? "pattern flipped" : "pattern back");
        }
        pollfd wait{fd, POLLIN, 0};
        poll(&wait, 1, 50);
    }
}

}  // namespace
}  // namespace glintra::standin

int main(int argc, char** argv) {
    using namespace glintra::standin;
    std::setlocale(LC_ALL, "");
    const std::vector<std::wstring> args = WideArguments(argc, argv);
    if (!args.empty() && (args[0] == L"--help" || args[0] == L"-h")) {
        std::printf("usage: standin-sim [options]\n%ls", StandInUsage());
        return 0;
    }
    StandInOptions options;
    std::wstring error;
    if (!ParseStandInOptions(args, options, error)) {
        std::fprintf(stderr, "standin-sim: %s\n", Utf8(error).c_str());
        return 2;
    }
    if (options.dpiAware) {
        std::fprintf(stderr, "standin-sim: --dpi-aware is for the Windows stand-in only\n");
        return 2;
    }
    // X windows stop at 32767 pixels; far less keeps the picture's memory small.
    if (options.width > 8192 || options.height > 8192) {
        std::fprintf(stderr, "standin-sim: --size wants at most 8192x8192 on X11\n");
        return 2;
    }
    StandIn standIn(options);
    std::string failure;
    if (!standIn.Open(failure)) {
        std::fprintf(stderr, "standin-sim: could not open the stand-in simulator: %s\n",
                     failure.c_str());
        return 1;
    }
    return standIn.Run();
}
