// Tests of the clipboard picture's forms on X11: the CF_DIB block the core
// packs, read back into its picture and wrapped as a BMP file.
#include "platform/x11/clipboard_formats.h"

#include <gtest/gtest.h>

#include "display/clip_image.h"

namespace glintra::x11 {
namespace {

Image Sample(int width, int height, int bits) {
    Image image(width, height, bits);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.SetPixel(x, y, ComposeColour(unsigned(x * 40), unsigned(y * 30), 200, 255));
        }
    }
    return image;
}

TEST(ImageOfDib, GivesBackThePackedPicture) {
    struct Case {
        int width, height, bits;
    };
    // 24-bit rows padded to whole words; sizes past one byte in each field.
    for (const Case c :
         {Case{5, 3, 24}, Case{5, 3, 32}, Case{300, 2, 24}, Case{2, 260, 32}, Case{1, 1, 24}}) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << "x" << c.bits);
        const Image picture = Sample(c.width, c.height, c.bits);
        Image back;
        ASSERT_TRUE(ImageOfDib(PackDib(picture), back));
        EXPECT_EQ(back, picture);
    }
}

TEST(ImageOfDib, RefusesABlockItCannotRead) {
    const std::vector<std::uint8_t> good = PackDib(Sample(4, 4, 24));
    std::vector<std::vector<std::uint8_t>> bad;
    bad.push_back({});
    bad.push_back(std::vector<std::uint8_t>(good.begin(), good.end() - 1));  // a row cut short
    bad.push_back(good);
    bad.back()[14] = 16;  // 16 bits per pixel
    bad.push_back(good);
    bad.back()[0] = 12;  // an older header
    bad.push_back(good);
    bad.back()[7] = 0x80;  // a negative width
    bad.push_back(good);
    bad.back()[10] = 0x01;  // 65540 rows
    bad.push_back(good);
    bad.back()[4] = 0;                                                          // no columns
    bad.push_back(std::vector<std::uint8_t>(good.begin(), good.begin() + 40));  // a header alone
    for (std::size_t i = 0; i < bad.size(); ++i) {
        SCOPED_TRACE(i);
        Image out(1, 1, 24);
        EXPECT_FALSE(ImageOfDib(bad[i], out));
        EXPECT_EQ(out, Image(1, 1, 24)) << "left untouched";
    }
}

TEST(BmpFileOf, PutsAFileHeaderBeforeTheBlock) {
    const std::vector<std::uint8_t> dib = PackDib(Sample(300, 300, 24));  // over 64 KiB
    const std::vector<std::uint8_t> bmp = BmpFileOf(dib);
    ASSERT_EQ(bmp.size(), dib.size() + 14);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    const auto le32 = [&](std::size_t at) {
        return std::uint32_t(bmp[at]) | std::uint32_t(bmp[at + 1]) << 8 |
               std::uint32_t(bmp[at + 2]) << 16 | std::uint32_t(bmp[at + 3]) << 24;
    };
    EXPECT_EQ(le32(2), bmp.size());
    EXPECT_EQ(le32(6), 0u);
    EXPECT_EQ(le32(10), 54u);  // the pixels begin after both headers
    EXPECT_TRUE(std::equal(dib.begin(), dib.end(), bmp.begin() + 14));
}

}  // namespace
}  // namespace glintra::x11
