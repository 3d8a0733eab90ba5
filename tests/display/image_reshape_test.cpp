// Re-shaping an image for a caller that overwrites every pixel.
#include <gtest/gtest.h>

#include <random>

#include "display/image.h"
#include "tests/support/test_images.h"

namespace glintra {
namespace {

// Every case fits into the 40 x 40 x 32-bit start image of 6400 bytes, so the data pointer must
// not move.
TEST(ImageReshape, KeepsTheAllocationAndClearsOnlyTheRowPadding) {
    std::mt19937 rng(3);
    struct Case {
        int width, height, bits;
    };
    // 24-bit widths with 0, 3, 2 and 1 padding bytes; a 32-bit image has none.
    for (const Case c :
         {Case{4, 3, 24}, Case{5, 4, 24}, Case{6, 2, 24}, Case{7, 5, 24}, Case{7, 5, 32}}) {
        Image image = NoiseImage(40, 40, 32, rng);
        const std::uint8_t* storage = image.Data();
        image.ReshapeForOverwrite(c.width, c.height, c.bits);
        EXPECT_EQ(image.Data(), storage) << "a smaller shape reuses the storage";
        EXPECT_EQ(image.Width(), c.width);
        EXPECT_EQ(image.Height(), c.height);
        EXPECT_EQ(image.BitsPerPixel(), c.bits);
        EXPECT_EQ(image.Stride(), Image::StrideFor(c.width, c.bits));
        // Asserted, since the loops below index whole rows and must stay inside the storage.
        ASSERT_EQ(image.SizeBytes(), image.Stride() * std::size_t(c.height));
        const std::size_t rowBytes = std::size_t(c.width) * std::size_t(c.bits / 8);
        for (int i = 0; i < c.height; ++i) {
            // Runs over the bytes past the last pixel. A 24-bit row 5 wide has 15 pixel bytes in a
            // stride of 16, so only byte 15 is checked; a 32-bit row has none.
            for (std::size_t b = rowBytes; b < image.Stride(); ++b) {
                EXPECT_EQ(image.StorageRow(i)[b], 0) << c.width << " wide, row " << i;
            }
        }
    }
}

}  // namespace
}  // namespace glintra
