// clipboard_formats.cpp - the clipboard picture's forms (see clipboard_formats.h).
#include "platform/x11/clipboard_formats.h"

#include <cstring>

namespace glintra::x11 {
namespace {

// ImageOfDib accepts a header of exactly this size, so the pixels begin at byte 40 of the block.
constexpr std::size_t kDibHeaderBytes = 40;
constexpr std::size_t kBmpFileHeaderBytes = 14;

// Built byte by byte, so neither the host's byte order nor alignment matters: 28 00 00 00 reads as
// 40.
std::uint32_t ReadLe32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

void PutLe32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
}

}  // namespace

bool ImageOfDib(const std::vector<std::uint8_t>& dib, Image& out) {
    if (dib.size() < kDibHeaderBytes || ReadLe32(dib.data()) != kDibHeaderBytes) return false;
    const auto width = std::int32_t(ReadLe32(dib.data() + 4));
    // Signed, so a top-down block, whose height is negative, fails the range check below.
    const auto height = std::int32_t(ReadLe32(dib.data() + 8));
    const int bits = dib[14] | dib[15] << 8;
    // X11 windows and pictures are at most 65535 pixels either way.
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535) return false;
    if (bits != 24 && bits != 32) return false;
    const std::size_t bytes = Image::StrideFor(width, bits) * std::size_t(height);
    // The size test at the top keeps this subtraction from wrapping; surplus bytes after the
    // pixels are ignored.
    if (dib.size() - kDibHeaderBytes < bytes) return false;
    // Nothing touches the output before this point, which keeps it unchanged on every refusal.
    out.Reset(width, height, bits);
    std::memcpy(out.Data(), dib.data() + kDibHeaderBytes, bytes);
    return true;
}

std::vector<std::uint8_t> BmpFileOf(const std::vector<std::uint8_t>& dib) {
    std::vector<std::uint8_t> file(kBmpFileHeaderBytes + dib.size(), 0);
    file[0] = 'B';
    file[1] = 'M';
    PutLe32(file, 2, std::uint32_t(kBmpFileHeaderBytes + dib.size()));
    // The pixels start at 14 + 40 = 54, which holds only for a block ImageOfDib accepts;
    // PlaceClipboardDib checks that first.
    PutLe32(file, 10, std::uint32_t(kBmpFileHeaderBytes + kDibHeaderBytes));
    if (!dib.empty()) std::memcpy(file.data() + kBmpFileHeaderBytes, dib.data(), dib.size());
    return file;
}

}  // namespace glintra::x11
