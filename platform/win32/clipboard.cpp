// clipboard.cpp - Win32 implementation of Win32Platform::PlaceClipboardDib.
//
// The clipboard is opened without an owner window, emptied, and given one
// CF_DIB block; on any failure the old content stays.
#include <cstring>

#include "platform/win32/win32_platform.h"

namespace glintra::win32 {

bool Win32Platform::PlaceClipboardDib(const std::vector<std::uint8_t>& dib) {
    if (dib.empty()) return false;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, dib.size());
    if (block == nullptr) return false;
    void* bytes = GlobalLock(block);
    if (bytes == nullptr) {
        GlobalFree(block);
        return false;
    }
    std::memcpy(bytes, dib.data(), dib.size());
    GlobalUnlock(block);
    if (!OpenClipboard(nullptr)) {
        GlobalFree(block);
        return false;
    }
    bool placed = false;
    if (EmptyClipboard()) placed = SetClipboardData(CF_DIB, block) != nullptr;
    CloseClipboard();
    if (!placed) GlobalFree(block);  // the clipboard owns the block only once it took it
    return placed;
}

}  // namespace glintra::win32
