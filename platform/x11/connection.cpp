// connection.cpp - opening the display and reading properties (see connection.h).
#include "platform/x11/connection.h"

#include <xcb/composite.h>
#include <xcb/shm.h>
#include "platform/x11/xcb_xkb.h"

#include <cstdlib>

namespace glintra::x11 {
namespace {

// The longest property value read, in 32-bit units: titles, class names and
// window lists are far shorter; a hostile program cannot make us read more.
constexpr std::uint32_t kMaxPropertyUnits = 1u << 16;

// The data belongs to xcb's cache for the connection, so unlike a reply it must not be freed. The
// first call for an extension may wait for the server.
bool HasExtension(xcb_connection_t* c, xcb_extension_t* extension) {
    const xcb_query_extension_reply_t* data = xcb_get_extension_data(c, extension);
    return data != nullptr && data->present != 0;
}

// What the viewer cannot do without and the server lacks, or empty.
std::string MissingExtension(xcb_connection_t* conn) {
    // Presence is tested before any request of the extension is sent, because xcb shuts the whole
    // connection down when asked to send a request of an absent extension.
    if (!HasExtension(conn, &xcb_composite_id)) {
        return "the X server has no Composite extension, so covered windows cannot be read;\n"
               "start Xorg or Xvfb with +extension Composite";
    }
    xcb_composite_query_version_reply_t* composite =
        xcb_composite_query_version_reply(conn, xcb_composite_query_version(conn, 0, 2), nullptr);
    // Version 0.2 or later passes: 0.4 by its minor number, 1.0 by its major one. 0.1 fails, and
    // so does a missing reply.
    const bool compositeOk =
        composite != nullptr && (composite->major_version > 0 || composite->minor_version >= 2);
    std::free(composite);
    if (!compositeOk) {
        return "the X server's Composite extension is older than 0.2";
    }
    if (!HasExtension(conn, &xcb_xkb_id)) {
        return "the X server has no XKEYBOARD extension";
    }
    // This request is more than a question: the server refuses other XKB requests from a client
    // that has not sent it.
    xcb_xkb_use_extension_reply_t* xkb =
        xcb_xkb_use_extension_reply(conn, xcb_xkb_use_extension(conn, 1, 0), nullptr);
    const bool xkbOk = xkb != nullptr && xkb->supported != 0;
    std::free(xkb);
    if (!xkbOk) {
        return "the X server's XKEYBOARD extension is not version 1.0";
    }
    return {};
}

}  // namespace

// The first line that begins with the key decides, even when its number is bad; later ones are not
// looked at. "Xft.dpi:\t120.7" gives 120, because reading stops at the point, and "Xft.dpi: abc"
// gives 96.
int XftDpiOf(std::string_view resources) {
    constexpr std::string_view kKey = "Xft.dpi:";
    std::size_t at = 0;
    while (at < resources.size()) {
        std::size_t end = resources.find('\n', at);
        if (end == std::string_view::npos) end = resources.size();
        std::string_view line = resources.substr(at, end - at);
        // Moved on before the line is examined, so the continue below cannot loop forever. After a
        // last line without a newline this lies past the end and stops the loop.
        at = end + 1;
        if (!line.starts_with(kKey)) continue;
        line.remove_prefix(kKey.size());
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        long value = 0;
        std::size_t digits = 0;
        // The limit is tested before each further digit, so the value never exceeds 10000 * 10 + 9
        // = 100009 and cannot overflow, however long the number. The range check after the loop
        // then rejects it.
        while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9' &&
               value <= 10000) {
            value = value * 10 + (line[digits] - '0');
            ++digits;
        }
        if (digits == 0 || value < 1 || value > 10000) return 96;
        return int(value);
    }
    return 96;
}

std::unique_ptr<X11Connection> X11Connection::Open(std::string& error) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        error = "no X display: DISPLAY is not set";
        return nullptr;
    }
    int screenNumber = 0;
    xcb_connection_t* conn = xcb_connect(display, &screenNumber);
    // xcb_connect returns a connection object even on failure, and that object must still be
    // disconnected. No X11Connection owns it yet, so it is done by hand here.
    if (xcb_connection_has_error(conn)) {
        xcb_disconnect(conn);
        error = std::string("cannot open the X display \"") + display + "\"";
        return nullptr;
    }
    // From here the object owns the connection, and the early returns below close it through the
    // destructor.
    std::unique_ptr<X11Connection> x(new X11Connection);
    x->conn_ = conn;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(conn));
    for (int i = 0; it.rem > 0 && i < screenNumber; ++i) xcb_screen_next(&it);
    x->screen_ = it.data;
    if (x->screen_ == nullptr) {
        error = "the X display has no screen";
        return nullptr;
    }
    if (x->screen_->root_depth != 24 && x->screen_->root_depth != 32) {
        error = "the X screen has " + std::to_string(x->screen_->root_depth) +
                "-bit colour; the viewer needs a 24-bit screen";
        return nullptr;
    }

    // These only send the questions. Asking all four before reading an answer lets them share a
    // round trip instead of waiting for the server once each.
    xcb_prefetch_extension_data(conn, &xcb_composite_id);
    xcb_prefetch_extension_data(conn, &xcb_shm_id);
    xcb_prefetch_extension_data(conn, &xcb_xkb_id);
    xcb_prefetch_maximum_request_length(conn);
    // A lack is recorded and Open goes on, so a non-null result is not enough to start the viewer:
    // the caller must also find Missing() empty.
    x->missing_ = MissingExtension(conn);
    if (HasExtension(conn, &xcb_shm_id)) {
        xcb_shm_query_version_reply_t* shm =
            xcb_shm_query_version_reply(conn, xcb_shm_query_version(conn), nullptr);
        x->hasShm_ = shm != nullptr;
        std::free(shm);
    }
    // xcb counts in units of four bytes: 65535 units are 262140 bytes. HandleSelectionRequest
    // measures the clipboard data against this limit.
    x->maxRequestBytes_ = std::size_t(xcb_get_maximum_request_length(conn)) * 4;

    // Intern waits for its reply, so each name costs a round trip; this is done once, and the
    // event code then compares plain numbers.
    Atoms& a = x->atoms_;
    a.utf8String = x->Intern("UTF8_STRING");
    a.netWmName = x->Intern("_NET_WM_NAME");
    a.netClientListStacking = x->Intern("_NET_CLIENT_LIST_STACKING");
    a.netWmState = x->Intern("_NET_WM_STATE");
    a.netWmStateAbove = x->Intern("_NET_WM_STATE_ABOVE");
    a.netActiveWindow = x->Intern("_NET_ACTIVE_WINDOW");
    a.wmState = x->Intern("WM_STATE");
    a.wmProtocols = x->Intern("WM_PROTOCOLS");
    a.wmDeleteWindow = x->Intern("WM_DELETE_WINDOW");
    a.clipboard = x->Intern("CLIPBOARD");
    a.targets = x->Intern("TARGETS");
    a.imagePng = x->Intern("image/png");
    a.imageBmp = x->Intern("image/bmp");

    // Needs the connection and screen set above. A root window without the property yields an
    // empty string, and so 96.
    x->xftDpi_ = XftDpiOf(x->StringProperty(x->Root(), XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING));
    return x;
}

X11Connection::~X11Connection() {
    // This also frees the setup data that screen_ points into, so pointers from Conn() and
    // Screen() must not outlive this object.
    if (conn_ != nullptr) xcb_disconnect(conn_);
}

xcb_atom_t X11Connection::Intern(std::string_view name) {
    // The 0 asks the server to create the atom if no program has used the name yet. The length is
    // sent along, so the name needs no terminating zero.
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        conn_, xcb_intern_atom(conn_, 0, std::uint16_t(name.size()), name.data()), nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

std::string X11Connection::StringProperty(xcb_window_t window, xcb_atom_t property,
                                          xcb_atom_t type) {
    // With no place given for an error, a window that has vanished simply gives a null reply, and
    // the result is empty. A value longer than 65536 * 4 = 262144 bytes is cut there.
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        conn_, xcb_get_property(conn_, 0, window, property, type, 0, kMaxPropertyUnits), nullptr);
    std::string value;
    // When the type differs, the server reports the real type and format but sends no bytes, so
    // the string stays empty even if the format is 8.
    if (reply != nullptr && reply->format == 8 && reply->type != XCB_ATOM_NONE) {
        const auto* bytes = static_cast<const char*>(xcb_get_property_value(reply));
        value.assign(bytes, std::size_t(xcb_get_property_value_length(reply)));
    }
    std::free(reply);
    return value;
}

std::vector<std::uint32_t> X11Connection::CardinalsProperty(xcb_window_t window,
                                                            xcb_atom_t property, xcb_atom_t type) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        conn_, xcb_get_property(conn_, 0, window, property, type, 0, kMaxPropertyUnits), nullptr);
    std::vector<std::uint32_t> values;
    if (reply != nullptr && reply->format == 32) {
        const auto* words = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        // The length is in bytes whatever the format: 12 bytes make 3 values. They are copied
        // because the words live inside the reply freed below.
        values.assign(words, words + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return values;
}

bool X11Connection::HasProperty(xcb_window_t window, xcb_atom_t property) {
    // Reading zero units fetches the type without the value; type None means the window has no
    // such property.
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        conn_, xcb_get_property(conn_, 0, window, property, XCB_ATOM_ANY, 0, 0), nullptr);
    const bool has = reply != nullptr && reply->type != XCB_ATOM_NONE;
    std::free(reply);
    return has;
}

}  // namespace glintra::x11
