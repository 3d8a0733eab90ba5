// clip_image.cpp - the exported picture and its CF_DIB bytes (see clip_image.h).
#include "display/clip_image.h"

#include <utility>

#include "display/resize.h"

namespace glintra {
namespace {

constexpr std::size_t kInfoHeaderSize = 40;

void PutLittleEndian(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(std::uint8_t(value >> (8 * i)));
}

}  // namespace

bool MakeClipImage(DisplaySimulation& sim, const Image& work, std::int64_t scale, Image& clip,
                   Vision vision) {
    if (work.Empty()) return false;
    Image reduced;
    const ShownSize shown = ShownSizeFor(scale, work.Width(), work.Height());
    if (scale < kFullScale && sim.resizer.SmoothResize(work, shown.width, shown.height, reduced) &&
        !reduced.Empty()) {
        clip = std::move(reduced);
    } else {
        clip = work;  // full size, or a failed reduction: the picture at full size
    }
    // Last, as on screen: the vision sees the reduced picture.
    sim.seen.Apply(clip, vision);
    return true;
}

std::vector<std::uint8_t> PackDib(const Image& image) {
    const std::uint32_t width = std::uint32_t(image.Width());
    const std::uint32_t height = std::uint32_t(image.Height());
    const std::uint32_t bits = std::uint32_t(image.BitsPerPixel());
    const std::uint32_t pixelBytes = std::uint32_t(image.Stride() * std::size_t(image.Height()));

    std::vector<std::uint8_t> dib;
    dib.reserve(kInfoHeaderSize + pixelBytes);
    PutLittleEndian(dib, std::uint32_t(kInfoHeaderSize), 4);  // biSize
    PutLittleEndian(dib, width, 4);                           // biWidth
    PutLittleEndian(dib, height, 4);      // biHeight, positive: rows run bottom-up
    PutLittleEndian(dib, 1, 2);           // biPlanes
    PutLittleEndian(dib, bits, 2);        // biBitCount
    PutLittleEndian(dib, 0, 4);           // biCompression = BI_RGB
    PutLittleEndian(dib, pixelBytes, 4);  // biSizeImage
    PutLittleEndian(dib, 0, 4);           // biXPelsPerMeter
    PutLittleEndian(dib, 0, 4);           // biYPelsPerMeter
    PutLittleEndian(dib, 0, 4);           // biClrUsed: no colour table
    PutLittleEndian(dib, 0, 4);           // biClrImportant

    // The image is stored exactly as a bottom-up DIB lays its rows out.
    dib.insert(dib.end(), image.Data(), image.Data() + pixelBytes);
    if (bits == 32) {
        // The picture is opaque; say so for readers that honour the fourth byte.
        for (std::size_t i = kInfoHeaderSize + 3; i < dib.size(); i += 4) dib[i] = 255;
    }
    return dib;
}

}  // namespace glintra
