// badge_icon.h - the program's 68 x 68 badge picture.
//
// A cartoon penguin holding a magic wand on a white square with rounded
// corners. The picture is 32 bits deep: the 48 pixels outside the rounded
// corners have alpha 0, all others alpha 255, so drawing it in the
// alpha-blend mode lets the picture underneath show at the corners. The
// status line shows it reduced to 28 x 28, the shortcut panel at full size.
#pragma once

#include "display/image.h"

namespace glintra {

inline constexpr int kBadgeIconSize = 68;

// A new copy of the badge.
Image MakeBadgeIcon();
// The badge, made once on first use.
const Image& BadgeIcon();

}  // namespace glintra
