// clipboard.cpp - X11 implementation of X11Platform::PlaceClipboardDib.
//
// Ctrl+C makes the viewer the owner of the CLIPBOARD selection; programs
// that paste then ask it for the picture, which it offers as image/png (the
// shared PNG codec, lossless) and image/bmp (the Windows bitmap: a file
// header before the very CF_DIB block the Windows build places). X11 keeps
// no copy of its own: the picture stays pasteable while the viewer runs (a
// clipboard manager keeps it beyond). A picture larger than one request can
// carry is refused to the asker rather than sent in pieces.
#include "display/png_codec.h"
#include "platform/x11/clipboard_formats.h"
#include "platform/x11/x11_platform.h"

namespace glintra::x11 {
bool X11Platform::PlaceClipboardDib(const std::vector<std::uint8_t>& dib) {
    Image picture;
    if (viewer_ == XCB_WINDOW_NONE || !ImageOfDib(dib, picture)) return false;
    std::vector<std::uint8_t> png = render::EncodePng(picture);
    if (png.empty()) return false;
    const xcb_atom_t clipboard = x_.Atom().clipboard;
    xcb_set_selection_owner(c_, viewer_, clipboard, lastInputTime_);
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, clipboard), nullptr);
    const bool owned = owner != nullptr && owner->owner == viewer_;
    std::free(owner);
    if (!owned) return false;
    clipPng_ = std::move(png);
    clipBmp_ = BmpFileOf(dib);
    return true;
}

void X11Platform::HandleSelectionRequest(const xcb_selection_request_event_t* request) {
    const Atoms& a = x_.Atom();
    // Obsolete clients name no property: the target is the property then.
    const xcb_atom_t property =
        request->property != XCB_ATOM_NONE ? request->property : request->target;
    bool served = false;
    const std::size_t room = x_.MaxRequestBytes() > 64 ? x_.MaxRequestBytes() - 64 : 0;
    if (request->selection == a.clipboard && !clipPng_.empty()) {
        if (request->target == a.targets) {
            const xcb_atom_t targets[] = {a.targets, a.imagePng, a.imageBmp};
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, request->requestor, property,
                                XCB_ATOM_ATOM, 32, 3, targets);
            served = true;
        } else if (request->target == a.imagePng || request->target == a.imageBmp) {
            const std::vector<std::uint8_t>& data =
                request->target == a.imagePng ? clipPng_ : clipBmp_;
            if (data.size() <= room) {
                xcb_change_property(c_, XCB_PROP_MODE_REPLACE, request->requestor, property,
                                    request->target, 8, std::uint32_t(data.size()), data.data());
                served = true;
            }
        }
    }
    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request->time;
    notify.requestor = request->requestor;
    notify.selection = request->selection;
    notify.target = request->target;
    notify.property = served ? property : xcb_atom_t(XCB_ATOM_NONE);
    xcb_send_event(c_, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&notify));
    xcb_flush(c_);
}

}  // namespace glintra::x11
