// clip_check.cpp - clip-check.exe: tells what bitmap the clipboard holds as CF_DIB.
//
// Used by the end-to-end tests after Ctrl+C, in the same Wine session as the
// viewer (the clipboard lives in the Wine server).
//
//   clip-check                     the header: width, height, bits, compression, size
//   clip-check --pixel X Y ...     also the colour at each (X, Y), y = 0 the top row
//   clip-check --ppm FILE          also writes the pixels as a binary PPM, top row first
//
// Output lines:
//   dib width=W height=H planes=P bits=B compression=C sizeimage=S header=40 bytes=N
//   pixel X Y 0xBBGGRR             (red in the low byte, as the viewer's colour values)
//   alpha min=A max=B              (32-bit pictures only)
// Exit code 1 when the clipboard holds no CF_DIB, 2 for bad options.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/common/command_line.h"

namespace {

struct Dib {
    BITMAPINFOHEADER header{};
    std::vector<std::uint8_t> bytes;  // everything after the header
    std::size_t size = 0;             // the clipboard block's whole size
};

bool ReadClipboardDib(Dib& dib) {
    if (!OpenClipboard(nullptr)) return false;
    bool ok = false;
    HANDLE data = GetClipboardData(CF_DIB);
    if (data) {
        const auto* p = static_cast<const std::uint8_t*>(GlobalLock(data));
        dib.size = GlobalSize(data);
        if (p && dib.size >= sizeof(BITMAPINFOHEADER)) {
            std::memcpy(&dib.header, p, sizeof(BITMAPINFOHEADER));
            dib.bytes.assign(p + sizeof(BITMAPINFOHEADER), p + dib.size);
            ok = true;
        }
        if (p) GlobalUnlock(data);
    }
    CloseClipboard();
    return ok;
}

// Colour value of picture pixel (x, y), y = 0 the top row; -1 when outside.
long long PixelAt(const Dib& dib, int x, int y) {
    const int w = dib.header.biWidth,
              h = dib.header.biHeight < 0 ? -dib.header.biHeight : dib.header.biHeight;
    const int bpp = dib.header.biBitCount / 8;
    if (x < 0 || y < 0 || x >= w || y >= h || (bpp != 3 && bpp != 4)) return -1;
    const std::size_t stride = (std::size_t(w) * bpp + 3) / 4 * 4;
    const int row = dib.header.biHeight < 0 ? y : h - 1 - y;
    const std::size_t at = std::size_t(row) * stride + std::size_t(x) * bpp;
    if (at + bpp > dib.bytes.size()) return -1;
    const std::uint8_t* p = dib.bytes.data() + at;
    return (long long)(p[2] | (p[1] << 8) | (p[0] << 16));
}

bool WritePpm(const Dib& dib, const std::wstring& path) {
    const int w = dib.header.biWidth,
              h = dib.header.biHeight < 0 ? -dib.header.biHeight : dib.header.biHeight;
    FILE* f = nullptr;
    if (_wfopen_s(&f, path.c_str(), L"wb") != 0 || !f) return false;
    std::fprintf(f, "P6\n%d %d\n255\n", w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const long long c = PixelAt(dib, x, y);
            const unsigned char rgb[3] = {static_cast<unsigned char>(c & 255),
                                          static_cast<unsigned char>((c >> 8) & 255),
                                          static_cast<unsigned char>((c >> 16) & 255)};
            std::fwrite(rgb, 1, 3, f);
        }
    }
    return std::fclose(f) == 0;
}

}  // namespace

int main() {
    const std::vector<std::wstring> args = glintra::tools::CommandLineArguments();

    Dib dib;
    if (!ReadClipboardDib(dib)) {
        std::printf("no CF_DIB on the clipboard\n");
        return 1;
    }
    const BITMAPINFOHEADER& h = dib.header;
    std::printf(
        "dib width=%ld height=%ld planes=%u bits=%u compression=%lu sizeimage=%lu "
        "header=%lu bytes=%zu\n",
        h.biWidth, h.biHeight, h.biPlanes, h.biBitCount, h.biCompression, h.biSizeImage, h.biSize,
        dib.size);
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == L"--pixel" && i + 2 < args.size()) {
            const int x = _wtoi(args[i + 1].c_str()), y = _wtoi(args[i + 2].c_str());
            std::printf("pixel %d %d 0x%06llX\n", x, y, PixelAt(dib, x, y));
            i += 2;
        } else if (args[i] == L"--ppm" && i + 1 < args.size()) {
            if (!WritePpm(dib, args[++i])) return 1;
        } else {
            std::fprintf(stderr, "usage: clip-check [--pixel X Y]... [--ppm FILE]\n");
            return 2;
        }
    }
    if (h.biBitCount == 32) {
        int lo = 255, hi = 0;
        const int rows = h.biHeight < 0 ? -h.biHeight : h.biHeight;
        const std::size_t pixels = std::size_t(h.biWidth) * std::size_t(rows);
        for (std::size_t i = 0; i < pixels && i * 4 + 3 < dib.bytes.size(); ++i) {
            const int a = dib.bytes[i * 4 + 3];
            lo = a < lo ? a : lo;
            hi = a > hi ? a : hi;
        }
        std::printf("alpha min=%d max=%d\n", lo, hi);
    }
    std::fflush(stdout);
    return 0;
}
