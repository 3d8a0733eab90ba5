// Tests of the glyph cache: a text drawn again is not rendered again, the
// entry unused the longest makes room, and masks of fonts not yet created
// are not kept.
#include "display/glyph_cache.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "display/draw.h"
#include "tests/support/fake_font.h"

namespace glintra {
namespace {

using test_support::FakeFont;
using Renders = std::vector<std::pair<int, std::string>>;

TEST(GlyphCache, RendersEachSlotAndTextOnce) {
    FakeFont font;
    font.charWidth[2] = 5;  // slot 2 draws narrower glyphs than slot 1
    GlyphCache glyphs(font);
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(glyphs.Render(1, "A").width, 7);
        EXPECT_EQ(glyphs.Render(2, "A").width, 5);
        EXPECT_EQ(glyphs.Render(1, "AB").width, 14);
    }
    EXPECT_EQ(font.rendered, (Renders{{1, "A"}, {2, "A"}, {1, "AB"}}));
}

// A kept mask draws the same pixels as the source's own.
TEST(GlyphCache, KeptMasksDrawWhatTheSourceDraws) {
    FakeFont font;
    font.onlyCornerCovered = true;
    GlyphCache glyphs(font);
    Image direct(40, 20, 24);
    Image cached(40, 20, 24);
    DrawPass directPass(direct, &font);
    DrawPass cachedPass(cached, &glyphs);
    for (int x : {1, 9, 17}) {
        directPass.Text(x, 3, "Hi", 0xFFFFFF, 0);
        cachedPass.Text(x, 3, "Hi", 0xFFFFFF, 0);
    }
    EXPECT_EQ(cached, direct);
    EXPECT_EQ(font.rendered.size(), 4u);  // three direct renders, one through the cache
}

TEST(GlyphCache, WhenFullTheEntryUnusedLongestGoes) {
    FakeFont font;
    GlyphCache glyphs(font);
    for (std::size_t i = 0; i < GlyphCache::kCapacity; ++i) {
        glyphs.Render(0, "text " + std::to_string(i));
    }
    glyphs.Render(0, "text 0");  // used again: now "text 1" is the oldest
    glyphs.Render(0, "one more");
    font.rendered.clear();

    glyphs.Render(0, "text 0");
    glyphs.Render(0, "text 2");
    EXPECT_TRUE(font.rendered.empty());
    glyphs.Render(0, "text 1");
    EXPECT_EQ(font.rendered, (Renders{{0, "text 1"}}));
}

TEST(GlyphCache, EmptyMasksAreNotKept) {
    FakeFont font;
    font.charWidth.fill(0);  // as before the fonts exist: nothing to draw
    GlyphCache glyphs(font);
    EXPECT_EQ(glyphs.Render(3, "Display refreshed").width, 0);
    font.charWidth.fill(7);
    EXPECT_EQ(glyphs.Render(3, "Display refreshed").width, 7 * 17);
    EXPECT_EQ(glyphs.Render(3, "Display refreshed").width, 7 * 17);
    EXPECT_EQ(font.rendered.size(), 2u);
}

}  // namespace
}  // namespace glintra
