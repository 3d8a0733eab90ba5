// clipboard.cpp - X11 implementation of X11Platform::PlaceClipboardDib.
//
// Ctrl+C makes the viewer the owner of the CLIPBOARD selection; programs
// that paste then ask it for the picture, which it offers as image/png (the
// shared PNG codec, lossless) and image/bmp (the Windows bitmap: a file
// header before the very CF_DIB block the Windows build places). X11 keeps
// no copy of its own: the picture stays pasteable while the viewer runs (a
// clipboard manager keeps it beyond). A picture larger than one request can
// carry is refused to the asker rather than sent in pieces.
#include <cstring>

#include "display/png_codec.h"
#include "platform/x11/x11_platform.h"

namespace glintra::x11 {
namespace {

constexpr std::size_t kDibHeaderBytes = 40;
constexpr std::size_t kBmpFileHeaderBytes = 14;

std::uint32_t ReadLe32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

void PutLe32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
}

// The picture of a CF_DIB block as PackDib lays it out: bottom-up rows of 24
// or 32 bits, exactly the Image layout. False for anything else.
bool ImageOfDib(const std::vector<std::uint8_t>& dib, Image& out) {
    if (dib.size() < kDibHeaderBytes || ReadLe32(dib.data()) != kDibHeaderBytes) return false;
    const auto width = std::int32_t(ReadLe32(dib.data() + 4));
    const auto height = std::int32_t(ReadLe32(dib.data() + 8));
    const int bits = dib[14] | dib[15] << 8;
    if (width <= 0 || height <= 0 || (bits != 24 && bits != 32)) return false;
    const std::size_t bytes = Image::StrideFor(width, bits) * std::size_t(height);
    if (dib.size() - kDibHeaderBytes < bytes) return false;
    out.Reset(width, height, bits);
    std::memcpy(out.Data(), dib.data() + kDibHeaderBytes, bytes);
    return true;
}

std::vector<std::uint8_t> BmpFileOf(const std::vector<std::uint8_t>& dib) {
    std::vector<std::uint8_t> file(kBmpFileHeaderBytes, 0);
    file[0] = 'B';
    file[1] = 'M';
    PutLe32(file, 2, std::uint32_t(kBmpFileHeaderBytes + dib.size()));
    PutLe32(file, 10, std::uint32_t(kBmpFileHeaderBytes + kDibHeaderBytes));
    file.insert(file.end(), dib.begin(), dib.end());
    return file;
}

}  // namespace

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
    const xcb_atom_t property = request->property != XCB_ATOM_NONE ? request->property
                                                                   : request->target;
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
