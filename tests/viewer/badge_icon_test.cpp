// Tests of the badge picture: its size and depth, and a transparency that
// cuts exactly the four rounded corners out of an otherwise opaque square.
#include "viewer/badge_icon.h"

#include <gtest/gtest.h>

namespace glintra {
namespace {

bool Transparent(const Image& icon, int x, int y) {
    return AlphaOf(icon.Pixel(x, y)) == 0;
}

TEST(BadgeIcon, IsA68PixelSquareWithAlpha) {
    const Image& icon = BadgeIcon();
    EXPECT_EQ(icon.Width(), 68);
    EXPECT_EQ(icon.Height(), 68);
    EXPECT_EQ(icon.BitsPerPixel(), 32);
    EXPECT_EQ(&BadgeIcon(), &icon);  // made once
    EXPECT_EQ(MakeBadgeIcon(), icon);
}

TEST(BadgeIcon, OnlyTheRoundedCornersAreTransparent) {
    const Image& icon = BadgeIcon();
    int transparent = 0;
    for (int y = 0; y < 68; ++y) {
        for (int x = 0; x < 68; ++x) {
            const unsigned alpha = AlphaOf(icon.Pixel(x, y));
            ASSERT_TRUE(alpha == 0 || alpha == 255) << x << "," << y;
            if (alpha != 0) continue;
            ++transparent;
            // Inside a corner's 5 x 5 square, and the same in all four corners.
            const int cx = x < 34 ? x : 67 - x;
            const int cy = y < 34 ? y : 67 - y;
            EXPECT_LT(cx, 5) << x << "," << y;
            EXPECT_LT(cy, 5) << x << "," << y;
            EXPECT_TRUE(Transparent(icon, cx, cy) && Transparent(icon, 67 - cx, cy) &&
                        Transparent(icon, cx, 67 - cy) && Transparent(icon, 67 - cx, 67 - cy))
                << x << "," << y;
            // A corner cut grows toward the corner: nothing opaque lies outside it.
            EXPECT_TRUE(cx == 0 || Transparent(icon, cx - 1, cy)) << x << "," << y;
            EXPECT_TRUE(cy == 0 || Transparent(icon, cx, cy - 1)) << x << "," << y;
        }
    }
    EXPECT_EQ(transparent, 48);
    EXPECT_TRUE(Transparent(icon, 0, 0));
    EXPECT_FALSE(Transparent(icon, 5, 0));
    EXPECT_FALSE(Transparent(icon, 34, 34));
}

}  // namespace
}  // namespace glintra
