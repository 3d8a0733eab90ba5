// window_system_x11.cpp - XCB implementation of WindowSystem (see window_system_x11.h).
#include "platform/x11/window_system_x11.h"

#include <xcb/composite.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/x11/text_utf8.h"

namespace glintra::x11 {
namespace {

// WM_NORMAL_HINTS: the client area is placed where the viewer asks, whatever
// frame the window manager adds, and it is never resized by the user.
constexpr std::uint32_t kHintUsPosition = 1, kHintPPosition = 4, kHintPSize = 8, kHintMinSize = 16,
                        kHintMaxSize = 32, kHintWinGravity = 512;
// The X protocol's StaticGravity. A manager heeds it because kHintWinGravity is set in the flags
// word of the same property.
constexpr std::uint32_t kStaticGravity = 10;
// WM_NORMAL_HINTS is a block of 18 32-bit words. OpenWindow fills words 0 to 8 and word 17; the
// rest stay zero and no flag announces them.
constexpr std::size_t kNormalHintsWords = 18;

// How long a window manager gets to hand a window back before it is made
// frameless; it answers within milliseconds.
constexpr auto kUnmanageWait = std::chrono::milliseconds(500);

// sizeof counts the literal's closing NUL, so the property gets 16 bytes: two names of seven
// letters, each with its terminator, as WM_CLASS requires.
constexpr char kViewerClassProperty[] = "glintra\0Glintra";  // instance, class

// Owns a reply that XCB allocated with malloc and frees it at the end of the scope. A failed
// request gives a null reply, which free() accepts, so callers need only test the object before
// using ->. Copying is deleted because two owners would free the same block twice.
template <typename Reply>
struct Freed {
    Reply* reply;
    explicit Freed(Reply* r) : reply(r) {}
    ~Freed() { std::free(reply); }
    Freed(const Freed&) = delete;
    Freed& operator=(const Freed&) = delete;
    Reply* operator->() const { return reply; }
    explicit operator bool() const { return reply != nullptr; }
};

// A name read into a buffer of `capacity` characters, the terminator included.
void Truncated(std::u16string_view text, int capacity, std::u16string& out) {
    // The clamp comes before the cast, since a negative number turned into size_t would be a huge
    // limit. A capacity of 256 keeps at most 255 UTF-16 units; 1, 0 or less gives an empty string.
    const std::size_t limit = std::size_t(std::max(capacity - 1, 0));
    out.assign(text.substr(0, limit));
}

}  // namespace

X11WindowSystem::X11WindowSystem(X11Connection& x)
    : x_(x), c_(x.Conn()), readShm_(x.Conn()), putShm_(x.Conn()) {
    // Stacking changes of every top-level window, to stay above them.
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // An event mask belongs to one client, so this leaves other programs' selections on the root
    // alone but replaces whatever this connection had selected there before.
    xcb_change_window_attributes(c_, x_.Root(), XCB_CW_EVENT_MASK, &mask);
}

// Needs the connection to be open still. Canvases are skipped because the server destroys them
// together with their parent window, and the final flush is what sends the buffered requests.
X11WindowSystem::~X11WindowSystem() {
    if (captured_.pixmap != XCB_PIXMAP_NONE) xcb_free_pixmap(c_, captured_.pixmap);
    for (const auto& [window, own] : own_) {
        if (own.parent == XCB_WINDOW_NONE) xcb_destroy_window(c_, window);
    }
    if (gc_ != 0) xcb_free_gc(c_, gc_);
    xcb_flush(c_);
}

// --- the walk over top-level windows -------------------------------------

void X11WindowSystem::ListTopLevelWindows() {
    // Takes one snapshot, topmost window first, and puts the cursor back to its start. Both
    // sources below list windows bottom to top, so both are reversed, and both leave out the
    // viewer's own windows.
    topLevels_.clear();
    nextTopLevel_ = 0;
    const Atoms& a = x_.Atom();
    // An empty result means that no window manager maintains the list; the root's children are
    // then read instead.
    std::vector<std::uint32_t> stacking =
        x_.CardinalsProperty(x_.Root(), a.netClientListStacking, XCB_ATOM_WINDOW);
    if (!stacking.empty()) {
        // A window manager's clients, bottom to top.
        for (auto it = stacking.rbegin(); it != stacking.rend(); ++it) {
            if (!IsOwn(*it)) topLevels_.push_back(*it);
        }
        return;
    }
    Freed tree(xcb_query_tree_reply(c_, xcb_query_tree(c_, x_.Root()), nullptr));
    if (!tree) return;
    const xcb_window_t* children = xcb_query_tree_children(tree.reply);
    const int count = xcb_query_tree_children_length(tree.reply);
    std::vector<xcb_get_window_attributes_cookie_t> cookies;
    cookies.reserve(std::size_t(count));
    // All requests go out before the first reply is awaited, so the whole list costs about one
    // round trip instead of one per window.
    for (int i = 0; i < count; ++i) cookies.push_back(xcb_get_window_attributes(c_, children[i]));
    std::vector<xcb_window_t> shown;
    for (int i = 0; i < count; ++i) {
        Freed attributes(xcb_get_window_attributes_reply(c_, cookies[std::size_t(i)], nullptr));
        // A window that closed since the tree was read has no reply and is passed over. Input-only
        // windows are dropped because they have no picture.
        if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE &&
            attributes->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT && !IsOwn(children[i])) {
            shown.push_back(children[i]);
        }
    }
    // Children A, B, C, with C on top, are stored as C, B, A.
    topLevels_.assign(shown.rbegin(), shown.rend());
}

// Begins a new walk with a fresh snapshot. It has to come before NextWindow, whose cursor it
// resets, and it drops any walk still in progress.
WindowHandle X11WindowSystem::FirstTopLevelWindow() {
    ListTopLevelWindows();
    return NextWindow(kNoWindow);
}

// The position is held in nextTopLevel_, not taken from the argument, so one walk can run at a
// time. Windows opened after the snapshot do not appear in it, and a window it returns may have
// closed meanwhile.
WindowHandle X11WindowSystem::NextWindow(WindowHandle) {
    if (nextTopLevel_ >= topLevels_.size()) return kNoWindow;
    return WindowHandle(topLevels_[nextTopLevel_++]);
}

std::u16string X11WindowSystem::ClassName(WindowHandle window, int capacity) {
    const std::string both =
        x_.StringProperty(ToWindow(window), XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
    // "instance\0class\0": the class is the second string.
    const std::size_t nul = both.find('\0');
    std::u16string out;
    // A missing or malformed property gives an empty name instead of the instance name.
    if (nul == std::string::npos) return out;
    std::string_view cls(both);
    // For "glintra\0Glintra\0" the first NUL is at 7, so eight characters go and "Glintra\0" is
    // left; the next line cuts at its terminator. If that terminator is missing, find() returns
    // npos and the whole rest is kept.
    cls.remove_prefix(nul + 1);
    cls = cls.substr(0, cls.find('\0'));
    Truncated(Latin1ToUtf16(cls), capacity, out);
    return out;
}

std::u16string X11WindowSystem::WindowText(WindowHandle window, int capacity) {
    const Atoms& a = x_.Atom();
    std::u16string title;
    const std::string utf8 = x_.StringProperty(ToWindow(window), a.netWmName, a.utf8String);
    // The UTF-8 title is preferred. The older WM_NAME is asked for with any type and its bytes are
    // read as Latin-1, so a title results even from programs that set nothing else.
    if (!utf8.empty()) {
        title = Utf8ToUtf16(utf8);
    } else {
        const std::string name =
            x_.StringProperty(ToWindow(window), XCB_ATOM_WM_NAME, XCB_ATOM_ANY);
        title = Latin1ToUtf16(name);
    }
    std::u16string out;
    Truncated(title, capacity, out);
    return out;
}

// --- showing and placing ----------------------------------------------------

void X11WindowSystem::ShowNoActivate(WindowHandle window) {
    // Mapping another program's window goes to its window manager, which
    // shows (and de-iconifies) it without giving it the focus.
    xcb_map_window(c_, ToWindow(window));
    xcb_flush(c_);
}

// Maps any window, but raises, focuses or marks as top-most just those in own_. It relies on the
// stored style being up to date, as that decides between the two ways below.
void X11WindowSystem::ShowNormal(WindowHandle window) {
    const xcb_window_t w = ToWindow(window);
    auto it = own_.find(w);
    xcb_map_window(c_, w);
    if (it != own_.end()) {
        it->second.mapped = true;
        if ((it->second.style & win::kWsCaption) == 0) {
            // No manager acts for a frameless window, so it must raise itself and take the
            // keyboard itself. The focus request has to follow the map request: the server refuses
            // focus to a window that is not viewable.
            const std::uint32_t above = XCB_STACK_MODE_ABOVE;
            xcb_configure_window(c_, w, XCB_CONFIG_WINDOW_STACK_MODE, &above);
            xcb_set_input_focus(c_, XCB_INPUT_FOCUS_PARENT, w, XCB_CURRENT_TIME);
        } else {
            // The manager is told the wanted state after each showing, since it may have forgotten
            // it while the window was withdrawn.
            SetAbove(w, (it->second.exStyle & win::kWsExTopmost) != 0);
        }
    }
    xcb_flush(c_);
}

void X11WindowSystem::Hide(WindowHandle window) {
    const xcb_window_t w = ToWindow(window);
    xcb_unmap_window(c_, w);
    // RaiseIfTopmost, FollowSimulator and MakeManaged go by this flag instead of asking the
    // server, so it has to change together with the map state.
    if (auto it = own_.find(w); it != own_.end()) it->second.mapped = false;
    xcb_flush(c_);
}

void X11WindowSystem::Restore(WindowHandle window) {
    ShowNoActivate(window);
}

bool X11WindowSystem::IsVisible(WindowHandle window) {
    Freed attributes(xcb_get_window_attributes_reply(
        c_, xcb_get_window_attributes(c_, ToWindow(window)), nullptr));
    // A mapped window whose ancestor is unmapped counts as visible here. A window that no longer
    // exists has no reply and counts as hidden.
    return attributes && attributes->map_state != XCB_MAP_STATE_UNMAPPED;
}

// The point is input and output at once, and keeps its old value when the call fails. The protocol
// carries 16-bit coordinates, so input must lie between -32768 and 32767. Each call waits for the
// server.
bool X11WindowSystem::ClientToScreen(WindowHandle window, Point32& point) {
    if (window == kNoWindow) return false;
    Freed reply(xcb_translate_coordinates_reply(
        c_,
        xcb_translate_coordinates(c_, ToWindow(window), x_.Root(), std::int16_t(point.x),
                                  std::int16_t(point.y)),
        nullptr));
    if (!reply) return false;
    point = {reply->dst_x, reply->dst_y};
    return true;
}

bool X11WindowSystem::ClientRect(WindowHandle window, Rect32& rect) {
    if (window == kNoWindow) return false;
    Freed geometry(xcb_get_geometry_reply(c_, xcb_get_geometry(c_, ToWindow(window)), nullptr));
    if (!geometry) return false;
    // The size is that of the window itself, without any frame the manager put around it, and the
    // origin is zero by definition.
    rect = {0, 0, geometry->width, geometry->height};
    return true;
}

bool X11WindowSystem::WindowRect(WindowHandle window, Rect32& rect) {
    Rect32 client;
    Point32 origin;
    if (!ClientRect(window, client) || !ClientToScreen(window, origin)) return false;
    // Built from the client area, so a manager's title bar is not included. An origin of (100, 50)
    // and a client area of 800 by 600 give {100, 50, 900, 650}.
    rect = {origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
    return true;
}

// Styles exist only in own_, as X has no such notion; another program's window reports 0. ExStyle
// works the same way.
std::uint32_t X11WindowSystem::Style(WindowHandle window) {
    auto it = own_.find(ToWindow(window));
    return it == own_.end() ? 0 : it->second.style;
}

std::uint32_t X11WindowSystem::ExStyle(WindowHandle window) {
    auto it = own_.find(ToWindow(window));
    return it == own_.end() ? 0 : it->second.exStyle;
}

void X11WindowSystem::SetStyle(WindowHandle window, std::uint32_t style) {
    auto it = own_.find(ToWindow(window));
    if (it == own_.end()) return;
    const bool wasManaged = (it->second.style & win::kWsCaption) != 0;
    const bool managed = (style & win::kWsCaption) != 0;
    // Stored before MakeManaged is called, because that ends in ShowNormal, which reads the style
    // to choose between raising the window itself and asking the manager.
    it->second.style = style;
    // The caption bit alone decides who manages the window. Other style bits are recorded without
    // touching the server, which spares the window an unmap and a new map.
    if (wasManaged != managed) MakeManaged(it->first, managed);
}

// A window with a title bar is left to the window manager; one without is
// override-redirect, which no manager frames or moves. A mapped window is
// withdrawn first (ICCCM 4.1.4), so that the manager lets it go, and mapped
// again in its new kind.
void X11WindowSystem::MakeManaged(xcb_window_t window, bool managed) {
    // The subscript would add an entry for an unknown window; SetStyle passes a key it has just
    // found.
    OwnWindow& own = own_[window];
    const bool wasMapped = own.mapped;
    if (wasMapped) {
        xcb_unmap_window(c_, window);
        if (!managed) {
            // The ICCCM asks for this synthetic event besides the real unmap, so that a manager
            // also learns of the withdrawal when the window was already unmapped, for instance
            // while iconified.
            xcb_unmap_notify_event_t unmap{};
            unmap.response_type = XCB_UNMAP_NOTIFY;
            unmap.event = x_.Root();
            unmap.window = window;
            xcb_send_event(
                c_, 0, x_.Root(),
                XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                reinterpret_cast<const char*>(&unmap));
            // Wait until the manager has put the window back on the root.
            const auto until = std::chrono::steady_clock::now() + kUnmanageWait;
            // Waiting for the query's reply also pushes out the unmap and the event queued above.
            // The loop ends early when the window is gone, and after the time limit the change
            // goes ahead regardless, so a manager that does not answer cannot hang the viewer.
            while (std::chrono::steady_clock::now() < until) {
                Freed tree(xcb_query_tree_reply(c_, xcb_query_tree(c_, window), nullptr));
                if (!tree || tree->parent == x_.Root()) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
    }
    // Override-redirect is looked at when a window is mapped, so it must be set between the unmap
    // above and the map below. A hidden window just gets the attribute and takes its new kind when
    // next shown.
    const std::uint32_t overrideRedirect = managed ? 0 : 1;
    xcb_change_window_attributes(c_, window, XCB_CW_OVERRIDE_REDIRECT, &overrideRedirect);
    if (wasMapped) ShowNormal(WindowHandle(window));
    xcb_flush(c_);
}

// _NET_WM_STATE_ABOVE of a managed window, asked of its manager.
void X11WindowSystem::SetAbove(xcb_window_t window, bool above) {
    const Atoms& a = x_.Atom();
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = a.netWmState;
    message.data.data32[0] = above ? 1 : 0;  // _NET_WM_STATE_ADD or _REMOVE
    message.data.data32[1] = a.netWmStateAbove;
    message.data.data32[3] = 1;  // a normal application
    // Sent to the root with both masks, as the window manager is the client that listens there;
    // sending it to the window itself would bring it back to the viewer.
    xcb_send_event(c_, 0, x_.Root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    // Read again when the window is mapped (a manager reads it only then).
    if (above) {
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window, a.netWmState, XCB_ATOM_ATOM, 32, 1,
                            &a.netWmStateAbove);
    } else {
        xcb_delete_property(c_, window, a.netWmState);
    }
}

void X11WindowSystem::SetWindowPos(WindowHandle window, ZOrder after, std::int32_t x,
                                   std::int32_t y, std::int32_t width, std::int32_t height,
                                   std::uint32_t flags) {
    const xcb_window_t w = ToWindow(window);
    std::uint16_t mask = 0;
    // The server reads the values in ascending order of their mask bits: x, y, width, height,
    // stack mode. The blocks below must keep that order. Five slots are enough for all of them
    // together.
    std::uint32_t values[5];
    int n = 0;
    if ((flags & win::kSwpNoMove) == 0) {
        mask |= XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y;
        values[n++] = std::uint32_t(x);
        values[n++] = std::uint32_t(y);
    }
    // The server rejects a width or height of zero, which would also lose the move in the same
    // request, so such a size is left out and the window keeps its own.
    if ((flags & win::kSwpNoSize) == 0 && width > 0 && height > 0) {
        mask |= XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT;
        values[n++] = std::uint32_t(width);
        values[n++] = std::uint32_t(height);
    }
    auto it = own_.find(w);
    // Other programs' windows can be moved and sized here, but their place in the stack is left
    // alone.
    if ((flags & win::kSwpNoZOrder) == 0 && it != own_.end()) {
        const bool managed = (it->second.style & win::kWsCaption) != 0;
        const bool wasTopmost = (it->second.exStyle & win::kWsExTopmost) != 0;
        // The manager is asked only when the state changes (a drag moves
        // the window "top-most" at every step).
        if (after == ZOrder::Topmost) {
            // Recorded for frameless windows too: RaiseIfTopmost reads this bit to decide which of
            // them to lift.
            it->second.exStyle |= win::kWsExTopmost;
            if (managed && !wasTopmost) SetAbove(w, true);
        } else if (after == ZOrder::NoTopmost) {
            it->second.exStyle &= ~win::kWsExTopmost;
            if (managed && wasTopmost) SetAbove(w, false);
        }
        // Any order but NoTopmost raises the window; giving up top-most leaves it where it lies. A
        // top-most move without a new size thus sends three values: x, y and Above.
        if (after != ZOrder::NoTopmost) {
            mask |= XCB_CONFIG_WINDOW_STACK_MODE;
            values[n++] = XCB_STACK_MODE_ABOVE;
        }
    }
    if (mask != 0) xcb_configure_window(c_, w, mask, values);
    xcb_flush(c_);
}

// An override-redirect viewer that keeps on top is raised again whenever
// another program's window changed its place in the stack. Windows that are
// override-redirect themselves (menus, tooltips, another viewer) are left on
// top, as the system's own menus stay above top-most windows on Windows, and
// two viewers never take turns at raising themselves.
void X11WindowSystem::RaiseIfTopmost() {
    for (const auto& [window, own] : own_) {
        // Canvases move with their viewer and hidden windows have no need to be raised. Windows
        // with a caption are skipped next, since their manager keeps them above.
        if (own.parent != XCB_WINDOW_NONE || !own.mapped) continue;
        if ((own.exStyle & win::kWsExTopmost) == 0 || (own.style & win::kWsCaption) != 0) continue;
        const std::uint32_t above = XCB_STACK_MODE_ABOVE;
        // Raising the window causes a configure event on the root as well. Notice drops it through
        // its IsOwn test; without that test the viewer would answer its own raise endlessly.
        xcb_configure_window(c_, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    }
}

void X11WindowSystem::Notice(const xcb_generic_event_t* event) {
    // The top bit marks events sent by another client. It is masked off so that the configure
    // events a window manager synthesises are handled like the server's own.
    switch (event->response_type & 0x7F) {
        case XCB_CONFIGURE_NOTIFY: {
            const auto* e = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
            if (e->window == captured_.window) {
                // A resized window gets new off-screen storage while the old pixmap keeps the old
                // picture, so the name must be fetched again. The event does not say whether it
                // was a move or a resize, so both mark it.
                captured_.stale = true;
                FollowSimulator();
            }
            if (e->event == x_.Root() && !IsOwn(e->window) && !e->override_redirect) {
                RaiseIfTopmost();
            }
            break;
        }
        case XCB_MAP_NOTIFY: {
            const auto* e = reinterpret_cast<const xcb_map_notify_event_t*>(event);
            // Storage is allocated anew on each mapping, so a pixmap named before the window was
            // hidden no longer follows it.
            if (e->window == captured_.window) captured_.stale = true;
            if (e->event == x_.Root() && !IsOwn(e->window) && !e->override_redirect) {
                RaiseIfTopmost();
            }
            break;
        }
        case XCB_UNMAP_NOTIFY: {
            const auto* e = reinterpret_cast<const xcb_unmap_notify_event_t*>(event);
            if (e->window == captured_.window) captured_.stale = true;
            break;
        }
        case XCB_DESTROY_NOTIFY: {
            const auto* e = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
            // The event can arrive twice, once through the window's own mask and once through the
            // root's; the closed flag keeps the message to one. It stays set until PrintWindow is
            // given a different window.
            if (e->window == captured_.window && !captured_.closed) {
                captured_.closed = true;
                captured_.stale = true;
                std::fputs(
                    "glintra: the simulator's window was closed; the picture stays black "
                    "until Shift+R finds it again\n",
                    stderr);
            }
            break;
        }
        default:
            break;
    }
}

// A viewer that lies exactly over the simulator goes with it when it moves;
// one the user has dragged elsewhere stays where it is.
void X11WindowSystem::FollowSimulator() {
    Point32 now;
    if (!ClientToScreen(WindowHandle(captured_.window), now)) return;
    const Point32 before = simulatorOrigin_;
    // Updated even if no viewer goes along, so that the next move is measured from here. A mere
    // resize or restacking leaves the origin equal and ends on the next line.
    simulatorOrigin_ = now;
    if (now == before) return;
    for (const auto& [window, own] : own_) {
        if (own.parent != XCB_WINDOW_NONE) continue;
        Point32 viewer;
        // The position must match exactly. If the simulator goes from (100, 100) to (140, 100), a
        // viewer at (100, 100) follows to (140, 100), while one at (101, 100) stays.
        if (!own.mapped || !ClientToScreen(WindowHandle(window), viewer) || viewer != before) {
            continue;
        }
        // Negative coordinates, as on a monitor to the left, survive the cast: the server reads
        // the 32-bit value back as signed.
        const std::uint32_t position[] = {std::uint32_t(now.x), std::uint32_t(now.y)};
        xcb_configure_window(c_, window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, position);
    }
    xcb_flush(c_);
}

// --- reading a window's contents ---------------------------------------------

std::string X11WindowSystem::CaptureProblem(WindowHandle window) {
    // Returns the reason why ReadPixmap could not interpret this window's pixels, or an empty
    // string when nothing stands against it. The checks match the fixed layout that ReadPixmap
    // copies.
    const xcb_setup_t* setup = xcb_get_setup(c_);
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) {
        return "the X server sends pixels with the most significant byte first, which the "
               "viewer cannot read";
    }
    Freed geometry(xcb_get_geometry_reply(c_, xcb_get_geometry(c_, ToWindow(window)), nullptr));
    Freed attributes(xcb_get_window_attributes_reply(
        c_, xcb_get_window_attributes(c_, ToWindow(window)), nullptr));
    if (!geometry || !attributes) return "the simulator's window closed while it was found";
    if (geometry->depth != 24 && geometry->depth != 32) {
        return "the simulator's window has " + std::to_string(geometry->depth) +
               "-bit colour; only 24- and 32-bit windows can be read";
    }
    // Depth counts the colour bits, not the storage: a server may pack 24-bit pixels into three
    // bytes, and ReadPixmap, which steps by four, would then drift along the row.
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem > 0; xcb_format_next(&f)) {
        if (f.data->depth == geometry->depth && f.data->bits_per_pixel != 32) {
            return "the X server stores " + std::to_string(geometry->depth) + "-bit pixels in " +
                   std::to_string(f.data->bits_per_pixel) + " bits; the viewer reads 32";
        }
    }
    for (auto d = xcb_screen_allowed_depths_iterator(x_.Screen()); d.rem > 0; xcb_depth_next(&d)) {
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem > 0; xcb_visualtype_next(&v)) {
            if (v.data->visual_id != attributes->visual) continue;
            // With the low byte first, these masks put blue in byte 0, green in byte 1 and red in
            // byte 2, the order ReadPixmap copies without looking at the masks again.
            if (v.data->_class != XCB_VISUAL_CLASS_TRUE_COLOR || v.data->red_mask != 0xFF0000u ||
                v.data->green_mask != 0x00FF00u || v.data->blue_mask != 0x0000FFu) {
                return "the simulator's window uses a visual other than 8-bit red, green and "
                       "blue, which the viewer cannot read";
            }
            return {};
        }
    }
    return {};
}

// Gives the window's present off-screen storage a pixmap id. The window must already be
// redirected, which PrintWindow sees to. The request is checked, which costs a round trip but
// turns a refusal into a return value instead of an error in the event queue.
bool X11WindowSystem::NamePixmap() {
    if (captured_.pixmap != XCB_PIXMAP_NONE) {
        xcb_free_pixmap(c_, captured_.pixmap);
        captured_.pixmap = XCB_PIXMAP_NONE;
    }
    const xcb_pixmap_t pixmap = xcb_generate_id(c_);
    xcb_generic_error_t* error = xcb_request_check(
        c_, xcb_composite_name_window_pixmap_checked(c_, captured_.window, pixmap));
    if (error != nullptr) {
        // Not mapped (yet), or gone.
        std::free(error);
        // Stale is still set, so the next PrintWindow tries again; that is how reading resumes
        // once a hidden window is shown.
        return false;
    }
    captured_.pixmap = pixmap;
    captured_.stale = false;
    return true;
}

// Width and height must fit both the pixmap and the shot; PrintWindow takes the smaller of each.
// The server refuses a rectangle that reaches beyond the pixmap.
bool X11WindowSystem::ReadPixmap(int width, int height, Image& shot) {
    const std::size_t rowBytes = std::size_t(width) * 4;
    const std::uint8_t* pixels = nullptr;
    xcb_get_image_reply_t* plain = nullptr;
    if (x_.HasShm() && readShm_.Reserve(rowBytes * std::size_t(height))) {
        Freed reply(xcb_shm_get_image_reply(
            c_,
            xcb_shm_get_image(c_, captured_.pixmap, 0, 0, std::uint16_t(width),
                              std::uint16_t(height), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP,
                              readShm_.Segment(), 0),
            nullptr));
        if (!reply) return false;
        // The reply arrives after the server has filled the segment, so the pixels are complete at
        // this point.
        pixels = readShm_.Data();
    } else {
        plain =
            xcb_get_image_reply(c_,
                                xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, captured_.pixmap, 0, 0,
                                              std::uint16_t(width), std::uint16_t(height), ~0u),
                                nullptr);
        // A short reply would let the loop below read past its end: 800 by 600 pixels need
        // 1,920,000 bytes. free() accepts the null reply of a failed request.
        if (plain == nullptr ||
            std::size_t(xcb_get_image_data_length(plain)) < rowBytes * std::size_t(height)) {
            std::free(plain);
            return false;
        }
        pixels = xcb_get_image_data(plain);
    }
    // Blue, green, red, unused: the first three bytes of each pixel are the
    // shot's own layout.
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* from = pixels + std::size_t(y) * rowBytes;
        std::uint8_t* to = shot.Row(y);
        for (int x = 0; x < width; ++x) {
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
            to += 3;
            from += 4;
        }
    }
    // Not earlier, since pixels points into this block on the socket path. On the shared-memory
    // path it is null.
    std::free(plain);
    return true;
}

// Copies the window's picture into the shot, keeping the redirection and the pixmap between calls,
// so a steady stream of shots repeats only the geometry query and the read. False means that no
// new picture was delivered.
bool X11WindowSystem::PrintWindow(WindowHandle window, Image& shot) {
    const xcb_window_t w = ToWindow(window);
    // ReadPixmap writes three bytes per pixel, so a shot of any other depth would be filled
    // wrongly.
    if (w == XCB_WINDOW_NONE || shot.Empty() || shot.BitsPerPixel() != 24) return false;
    if (w != captured_.window) {
        if (captured_.pixmap != XCB_PIXMAP_NONE) xcb_free_pixmap(c_, captured_.pixmap);
        if (captured_.window != XCB_WINDOW_NONE && !captured_.closed) {
            // The window found before is no longer read: the server may
            // drop its off-screen copy.
            xcb_composite_unredirect_window(c_, captured_.window, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
        }
        captured_ = Captured{};
        captured_.window = w;
        // Its own events tell when the pixmap must be named again.
        const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        // Selected before the pixmap is first named, so that a resize or unmap in between is still
        // reported and marks the name stale.
        xcb_change_window_attributes(c_, w, XCB_CW_EVENT_MASK, &mask);
        // Automatic redirection keeps the window's contents off screen, so
        // that they can be read while other windows cover it; the server
        // still shows it as before.
        xcb_composite_redirect_window(c_, w, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
        // The starting point for FollowSimulator, which compares the next position with this one.
        ClientToScreen(window, simulatorOrigin_);
    }
    if (captured_.closed) return false;
    if (captured_.stale && !NamePixmap()) return false;
    // The pixmap is measured, not the window: the window may have been resized since the naming,
    // and its new size could exceed the storage being read.
    Freed geometry(xcb_get_geometry_reply(c_, xcb_get_geometry(c_, captured_.pixmap), nullptr));
    if (!geometry) {
        captured_.stale = true;
        return false;
    }
    // When the pixmap is smaller than the shot, the shot's remaining columns and rows are not
    // written.
    const int width = std::min<int>(geometry->width, shot.Width());
    const int height = std::min<int>(geometry->height, shot.Height());
    if (width <= 0 || height <= 0) return false;
    return ReadPixmap(width, height, shot);
}

// --- the viewer's own windows --------------------------------------------------

WindowHandle X11WindowSystem::OpenWindow(WindowRole role, const std::u16string& title,
                                         std::uint32_t style, const Rect32& outer) {
    const xcb_window_t w = xcb_generate_id(c_);
    const bool managed = (style & win::kWsCaption) != 0;
    // In ascending order of the mask bits, as the server expects. Without a background the server
    // does not clear the window before a repaint, which would flicker. Key events are selected
    // here, pointer events on the canvas.
    const std::uint32_t values[] = {XCB_BACK_PIXMAP_NONE, std::uint32_t(managed ? 0 : 1),
                                    XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE |
                                        XCB_EVENT_MASK_FOCUS_CHANGE |
                                        XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_EXPOSURE};
    // A window of zero width or height is a protocol error, so an empty rectangle still makes one
    // pixel.
    const std::int32_t width = std::max(outer.Width(), 1);
    const std::int32_t height = std::max(outer.Height(), 1);
    xcb_generic_error_t* error = xcb_request_check(
        c_, xcb_create_window_checked(
                c_, XCB_COPY_FROM_PARENT, w, x_.Root(), std::int16_t(outer.left),
                std::int16_t(outer.top), std::uint16_t(width), std::uint16_t(height), 0,
                XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                XCB_CW_BACK_PIXMAP | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values));
    if (error != nullptr) {
        std::free(error);
        return kNoWindow;
    }
    // Entered only after the server accepted the window, so own_ holds no id that failed. The
    // window is not mapped yet; ShowNormal does that.
    OwnWindow& own = own_[w];
    own.style = style;
    if (role == WindowRole::Viewer) {
        const Atoms& a = x_.Atom();
        const std::string utf8 = Utf16ToUtf8(title);
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, a.netWmName, a.utf8String, 8,
                            std::uint32_t(utf8.size()), utf8.data());
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, a.utf8String, 8,
                            std::uint32_t(utf8.size()), utf8.data());
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            sizeof(kViewerClassProperty), kViewerClassProperty);
        // With this protocol announced, the manager's close button sends a message instead of
        // cutting the client's connection.
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, a.wmProtocols, XCB_ATOM_ATOM, 32, 1,
                            &a.wmDeleteWindow);
        std::uint32_t hints[kNormalHintsWords] = {};
        hints[0] = kHintUsPosition | kHintPPosition | kHintPSize | kHintMinSize | kHintMaxSize |
                   kHintWinGravity;
        hints[1] = std::uint32_t(outer.left);
        hints[2] = std::uint32_t(outer.top);
        // Size, minimum and maximum are all equal, which is how a window manager is told that the
        // window cannot be resized. For 800 by 600, words 3, 5 and 7 hold 800 and words 4, 6 and 8
        // hold 600.
        hints[3] = hints[5] = hints[7] = std::uint32_t(width);
        hints[4] = hints[6] = hints[8] = std::uint32_t(height);
        hints[17] = kStaticGravity;
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NORMAL_HINTS,
                            XCB_ATOM_WM_SIZE_HINTS, 32, kNormalHintsWords, hints);
    }
    xcb_flush(c_);
    return WindowHandle(w);
}

void X11WindowSystem::DestroyWindow(WindowHandle window) {
    const xcb_window_t w = ToWindow(window);
    for (auto it = own_.begin(); it != own_.end();) {
        // Canvases go with their viewer because the server destroys children with the parent;
        // entries left behind would draw into dead ids. erase() returns the next entry, so the
        // loop does not advance past it.
        it = (it->first == w || it->second.parent == w) ? own_.erase(it) : std::next(it);
    }
    xcb_destroy_window(c_, w);
    xcb_flush(c_);
}

WindowHandle X11WindowSystem::CreateCanvas(WindowHandle parent, std::int32_t x, std::int32_t y,
                                           std::int32_t width, std::int32_t height) {
    const xcb_window_t w = xcb_generate_id(c_);
    const std::uint32_t values[] = {
        XCB_BACK_PIXMAP_NONE, XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                                  XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_ENTER_WINDOW |
                                  XCB_EVENT_MASK_LEAVE_WINDOW | XCB_EVENT_MASK_EXPOSURE};
    xcb_generic_error_t* error = xcb_request_check(
        c_, xcb_create_window_checked(
                c_, XCB_COPY_FROM_PARENT, w, ToWindow(parent), std::int16_t(x), std::int16_t(y),
                std::uint16_t(std::max(width, 1)), std::uint16_t(std::max(height, 1)), 0,
                XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                XCB_CW_BACK_PIXMAP | XCB_CW_EVENT_MASK, values));
    if (error != nullptr) {
        std::free(error);
        return kNoWindow;
    }
    // Mapped at once, yet it appears on screen only when its parent is shown.
    xcb_map_window(c_, w);
    OwnWindow& own = own_[w];
    // A parent marks the entry as a canvas. The loops over own_ that raise, move or destroy
    // viewers test for its absence.
    own.parent = ToWindow(parent);
    own.mapped = true;
    xcb_flush(c_);
    return WindowHandle(w);
}

WindowHandle X11WindowSystem::ViewerOf(WindowHandle canvas) const {
    auto it = own_.find(ToWindow(canvas));
    return it == own_.end() ? kNoWindow : WindowHandle(it->second.parent);
}

void X11WindowSystem::AddTimer(WindowHandle, int, int periodMs) {
    // One period is kept for all timers: the last call wins, whichever window or timer it names.
    timerPeriodMs_ = periodMs;
}

void X11WindowSystem::Invalidate(WindowHandle window) {
    // Given a viewer, this redraws its canvases; given a canvas, that one alone. Drawing happens
    // at once from the stored frame, and an entry without a frame is passed over by BlitFrame.
    for (auto& [w, own] : own_) {
        if (own.parent == ToWindow(window) || w == ToWindow(window)) BlitFrame(w, own.frame);
    }
}

void X11WindowSystem::Present(WindowHandle canvas, const Image& frame) {
    auto it = own_.find(ToWindow(canvas));
    if (it == own_.end()) return;
    // Kept with the canvas so that Repaint and Invalidate can restore the picture after it was
    // uncovered, without asking for a new frame.
    it->second.frame = frame;
    BlitFrame(it->first, it->second.frame);
}

void X11WindowSystem::Repaint(xcb_window_t canvas) {
    auto it = own_.find(canvas);
    if (it != own_.end()) BlitFrame(canvas, it->second.frame);
}

// The frame goes to the server as rows of blue, green, red and a spare byte,
// top row first: through the shared segment in one request, or through the
// socket in bands that each fit into one request.
void X11WindowSystem::BlitFrame(xcb_window_t canvas, const Image& frame) {
    if (frame.Empty()) return;
    // Made with the first frame and reused. A graphics context fits drawables of the root's depth,
    // which the canvases inherit through their parents.
    if (gc_ == 0) {
        gc_ = xcb_generate_id(c_);
        const std::uint32_t noExposures = 0;
        xcb_create_gc(c_, gc_, x_.Root(), XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    }
    const int width = frame.Width();
    const int height = frame.Height();
    const int bpp = frame.BytesPerPixel();
    const std::size_t rowBytes = std::size_t(width) * 4;
    auto convertRows = [&](std::uint8_t* to, int first, int count) {
        for (int y = first; y < first + count; ++y) {
            const std::uint8_t* from = frame.Row(y);
            for (int x = 0; x < width; ++x) {
                to[0] = from[0];
                to[1] = from[1];
                to[2] = from[2];
                to[3] = 0xFF;
                to += 4;
                from += bpp;
            }
        }
    };
    // Must equal the canvas's depth or the server rejects the image. The conversion assumes that
    // this depth is stored in 32 bits per pixel.
    const std::uint8_t depth = x_.Screen()->root_depth;
    if (x_.HasShm() && putShm_.Reserve(rowBytes * std::size_t(height))) {
        convertRows(putShm_.Data(), 0, height);
        xcb_shm_put_image(c_, canvas, gc_, std::uint16_t(width), std::uint16_t(height), 0, 0,
                          std::uint16_t(width), std::uint16_t(height), 0, 0, depth,
                          XCB_IMAGE_FORMAT_Z_PIXMAP, 0, putShm_.Segment(), 0);
        // The segment is written again by the next frame: wait until the
        // server has read this one.
        std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
        return;
    }
    // The 64 bytes leave room for the request's header. The comparison comes first because the
    // subtraction is unsigned and would wrap round to a huge number.
    const std::size_t room = x_.MaxRequestBytes() > 64 ? x_.MaxRequestBytes() - 64 : 0;
    // A width of 800 makes rows of 3,200 bytes. With a limit of 262,144 bytes the room is 262,080,
    // hence 81 rows a band; 600 rows then go out as seven bands of 81 and one of 33.
    const int bandRows = int(std::min<std::size_t>(std::size_t(height), room / rowBytes));
    // Not even one row fits, so the frame is not drawn. A step of zero would also keep the loop
    // below from ending.
    if (bandRows <= 0) return;
    rowBuffer_.resize(rowBytes * std::size_t(bandRows));
    for (int top = 0; top < height; top += bandRows) {
        const int rows = std::min(bandRows, height - top);
        // The buffer can be refilled for the next band because xcb_put_image has copied or sent
        // the bytes by the time it returns.
        convertRows(rowBuffer_.data(), top, rows);
        xcb_put_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, canvas, gc_, std::uint16_t(width),
                      std::uint16_t(rows), 0, std::int16_t(top), 0, depth,
                      std::uint32_t(rowBytes * std::size_t(rows)), rowBuffer_.data());
    }
    xcb_flush(c_);
}

}  // namespace glintra::x11
