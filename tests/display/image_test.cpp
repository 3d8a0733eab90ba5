// Tests of the image's shape: sizes, depth and the DIB row layout.
#include "display/image.h"

#include <gtest/gtest.h>

#include <string>

namespace glintra {
namespace {

TEST(Image, ShapeOfEverySize) {
    struct Case {
        int width, height, bits;
        int shownWidth, shownHeight, depth;
        std::size_t stride;
        bool empty;
    };
    const Case cases[] = {
        {3, 2, 24, 3, 2, 24, 12, false},  // 9 bytes padded to a multiple of 4
        {4, 1, 24, 4, 1, 24, 12, false}, {5, 1, 24, 5, 1, 24, 16, false},
        {1, 1, 24, 1, 1, 24, 4, false},  {3, 2, 32, 3, 2, 32, 12, false},
        {2, 2, 8, 2, 2, 24, 8, false},  // any depth but 32 is 24 bits
        {0, 7, 24, 0, 7, 24, 0, true},   {5, 0, 32, 5, 0, 32, 0, true},
        {-3, 4, 24, 0, 4, 24, 0, true},  {0, 0, 32, 0, 0, 32, 0, true},
    };
    for (const Case& c : cases) {
        const Image image(c.width, c.height, c.bits);
        const std::string what =
            std::to_string(c.width) + "x" + std::to_string(c.height) + "x" + std::to_string(c.bits);
        EXPECT_EQ(image.Width(), c.shownWidth) << what;
        EXPECT_EQ(image.Height(), c.shownHeight) << what;
        EXPECT_EQ(image.BitsPerPixel(), c.depth) << what;
        EXPECT_EQ(image.Empty(), c.empty) << what;
        if (c.empty) {
            EXPECT_EQ(image.SizeBytes(), 0u) << what;
        } else {
            EXPECT_EQ(image.Stride(), c.stride) << what;
            EXPECT_EQ(image.SizeBytes(), c.stride * std::size_t(c.shownHeight)) << what;
        }
    }
}

// A default image (a capture that never succeeded, say) holds no pixels, so
// every reader must see it as empty rather than reach for bytes it lacks.
TEST(Image, ADefaultImageIsEmpty) {
    const Image image;
    EXPECT_TRUE(image.Empty());
    EXPECT_EQ(image.Width(), 0);
    EXPECT_EQ(image.Height(), 0);
    EXPECT_EQ(image.SizeBytes(), 0u);
}

}  // namespace
}  // namespace glintra
