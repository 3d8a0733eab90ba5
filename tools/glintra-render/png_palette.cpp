// png_palette.cpp - finding the palette of a picture (see png_palette.h).
#include "tools/glintra-render/png_palette.h"

#include <array>

namespace glintra::render {
namespace {

// An open-addressing table from 24-bit colour to palette index, large
// enough that 256 colours never fill it.
class ColourTable {
  public:
    ColourTable() { keys_.fill(kEmpty); }

    // The index of `colour`, adding it when new; -1 when a 257th colour
    // would be added.
    int IndexOf(std::uint32_t colour, IndexedPicture& out) {
        std::uint32_t slot = (colour * 0x9E3779B1u) >> (32 - kBits);
        for (;; slot = (slot + 1) & (kSize - 1)) {
            if (keys_[slot] == colour) return values_[slot];
            if (keys_[slot] != kEmpty) continue;
            const int index = out.ColourCount();
            if (index >= kMaxPaletteColours) return -1;
            keys_[slot] = colour;
            values_[slot] = std::uint8_t(index);
            out.palette.push_back(std::uint8_t(colour));        // red
            out.palette.push_back(std::uint8_t(colour >> 8));   // green
            out.palette.push_back(std::uint8_t(colour >> 16));  // blue
            return index;
        }
    }

  private:
    static constexpr int kBits = 10;
    static constexpr std::uint32_t kSize = 1u << kBits;
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;  // no 24-bit colour
    std::array<std::uint32_t, kSize> keys_;
    std::array<std::uint8_t, kSize> values_{};
};

}  // namespace

bool IndexColours(const Image& image, IndexedPicture& out) {
    out.palette.clear();
    out.indices.clear();
    if (image.Empty()) return true;
    const int width = image.Width();
    const int bytes = image.BytesPerPixel();
    out.indices.resize(std::size_t(width) * std::size_t(image.Height()));
    ColourTable table;
    std::uint32_t last = 0xFFFFFFFFu;  // the colour before, for runs of one colour
    int lastIndex = 0;
    std::uint8_t* dst = out.indices.data();
    for (int y = 0; y < image.Height(); ++y) {
        const std::uint8_t* src = image.Row(y);
        for (int x = 0; x < width; ++x, src += bytes) {
            const std::uint32_t colour =
                std::uint32_t(src[2]) | std::uint32_t(src[1]) << 8 | std::uint32_t(src[0]) << 16;
            if (colour != last) {
                lastIndex = table.IndexOf(colour, out);
                if (lastIndex < 0) return false;
                last = colour;
            }
            *dst++ = std::uint8_t(lastIndex);
        }
    }
    return true;
}

}  // namespace glintra::render
