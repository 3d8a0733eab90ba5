// connection.h - the X server connection the X11 layer runs on.
//
// X11Connection opens the display of $DISPLAY, checks what the viewer cannot
// do without (a 24-bit TrueColor screen, Composite for reading covered
// windows, XKB for the keyboard) and what it can (MIT-SHM, else pixels go
// through the socket), interns the atoms of the window and clipboard
// protocols once, and reads Xft.dpi. Every failure is one line.
//
//   std::string error;
//   auto x = X11Connection::Open(error);
//   if (!x) { fputs(error.c_str(), stderr); ... }
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace glintra::x11 {

struct Atoms {
    xcb_atom_t utf8String;
    xcb_atom_t netWmName;
    xcb_atom_t netClientListStacking;
    xcb_atom_t netWmState;
    xcb_atom_t netWmStateAbove;
    xcb_atom_t netActiveWindow;
    xcb_atom_t wmState;
    xcb_atom_t wmProtocols;
    xcb_atom_t wmDeleteWindow;
    xcb_atom_t clipboard;
    xcb_atom_t targets;
    xcb_atom_t imagePng;
    xcb_atom_t imageBmp;
};

class X11Connection {
  public:
    // Null when the display cannot be opened or its screen is not 24-bit.
    static std::unique_ptr<X11Connection> Open(std::string& error);
    // The extension the viewer needs and the server lacks (one line), or
    // empty. The connection still serves a message box that says so.
    const std::string& Missing() const { return missing_; }
    ~X11Connection();
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    xcb_connection_t* Conn() const { return conn_; }
    xcb_screen_t* Screen() const { return screen_; }
    xcb_window_t Root() const { return screen_->root; }
    const Atoms& Atom() const { return atoms_; }
    bool HasShm() const { return hasShm_; }
    // The largest request the server takes, in bytes.
    std::size_t MaxRequestBytes() const { return maxRequestBytes_; }
    // Xft.dpi of the screen's resources, 96 when it is not set.
    int XftDpi() const { return xftDpi_; }

    // Property reads; empty when the property is missing or of another type
    // (XCB_ATOM_ANY takes any).
    std::string StringProperty(xcb_window_t window, xcb_atom_t property, xcb_atom_t type);
    std::vector<std::uint32_t> CardinalsProperty(xcb_window_t window, xcb_atom_t property,
                                                 xcb_atom_t type);
    bool HasProperty(xcb_window_t window, xcb_atom_t property);
    xcb_atom_t Intern(std::string_view name);

  private:
    X11Connection() = default;

    xcb_connection_t* conn_ = nullptr;
    xcb_screen_t* screen_ = nullptr;
    Atoms atoms_{};
    std::string missing_;
    bool hasShm_ = false;
    std::size_t maxRequestBytes_ = 0;
    int xftDpi_ = 96;
};

// The Xft.dpi value of an X resource string ("Xft.dpi:\t144\n..."); 96 when
// it is missing or not a number from 1 to 10000. Fractions are cut.
int XftDpiOf(std::string_view resources);

}  // namespace glintra::x11
