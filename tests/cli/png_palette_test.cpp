// Palettes of pictures with few colours: every pixel maps back to its
// colour, entries in first-seen order, 256 at most, alpha not looked at.
#include "tools/glintra-render/png_palette.h"

#include <gtest/gtest.h>

namespace glintra::render {
namespace {

Colour PaletteColour(const IndexedPicture& p, int index) {
    const std::size_t at = std::size_t(index) * 3;
    return ComposeColour(p.palette[at], p.palette[at + 1], p.palette[at + 2]);
}

// The picture made of `colours` distinct colours, each pixel one of them.
Image WithColours(int colours, int bitsPerPixel) {
    Image img(37, 23, bitsPerPixel);
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x) {
            const int k = (x * 7 + y * 13) % colours;
            img.SetPixel(x, y,
                         ComposeColour(k & 0xFF, (k * 3) & 0xFF, k >> 8) |
                             (Colour((x * 31) & 0xFF) << 24));  // alpha varies
        }
    return img;
}

TEST(PngPalette, EveryPixelMapsBackUpTo256Colours) {
    for (int bits : {24, 32}) {
        for (int colours : {1, 2, 64, 255, 256}) {
            const Image img = WithColours(colours, bits);
            IndexedPicture p;
            ASSERT_TRUE(IndexColours(img, p)) << colours;
            EXPECT_EQ(p.ColourCount(), colours) << colours;
            ASSERT_EQ(p.indices.size(), std::size_t(img.Width() * img.Height()));
            for (int y = 0; y < img.Height(); ++y)
                for (int x = 0; x < img.Width(); ++x)
                    ASSERT_EQ(PaletteColour(p, p.indices[std::size_t(y * img.Width() + x)]),
                              img.Pixel(x, y) & 0xFFFFFFu)
                        << colours << " colours, " << bits << " bits, at " << x << "," << y;
        }
        IndexedPicture p;
        EXPECT_FALSE(IndexColours(WithColours(257, bits), p));
    }
}

TEST(PngPalette, EntriesComeInTheOrderTheColoursFirstOccur) {
    Image img(3, 2, 24);  // top row: red, red, white; bottom row: black, white, red
    img.SetPixel(0, 0, 0x0000FF);
    img.SetPixel(1, 0, 0x0000FF);
    img.SetPixel(2, 0, 0xFFFFFF);
    img.SetPixel(1, 1, 0xFFFFFF);
    img.SetPixel(2, 1, 0x0000FF);
    IndexedPicture p;
    ASSERT_TRUE(IndexColours(img, p));
    EXPECT_EQ(p.palette, (std::vector<std::uint8_t>{255, 0, 0, 255, 255, 255, 0, 0, 0}));
    EXPECT_EQ(p.indices, (std::vector<std::uint8_t>{0, 0, 1, 2, 1, 0}));

    ASSERT_TRUE(IndexColours(Image(), p));
    EXPECT_EQ(p.ColourCount(), 0);
    EXPECT_TRUE(p.indices.empty());
}

}  // namespace
}  // namespace glintra::render
