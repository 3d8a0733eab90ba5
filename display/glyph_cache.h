// glyph_cache.h - keeps the glyph masks of the texts drawn lately.
//
// Every frame draws the same few texts again: the auto-update badge's "A"
// nine times for its halo and once more, the status line, the shortcut
// panel's lines. Rendering a text through the system's fonts costs far more
// than copying a whole frame, so GlyphCache sits between the drawing passes
// and the platform's font source: it renders a (slot, text) pair once and
// hands out the kept mask again, until it has gone unused the longest while
// the cache is full. Measuring passes straight through.
//
//   GlyphCache glyphs(platform.Fonts());
//   DrawPass pass(canvas, &glyphs);
//
// The fonts of the source must not change while masks are kept; an empty
// mask (fonts not created yet) is never kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "display/font.h"

namespace glintra {

class GlyphCache : public FontSource {
  public:
    // Enough for every text of a frame with the shortcut panel open.
    static constexpr std::size_t kCapacity = 32;

    explicit GlyphCache(FontSource& source) : source_(source) {}

    TextSize Measure(int slot, std::string_view text) override;
    // The kept mask stays valid until a later Render replaces it.
    const GlyphMask& Render(int slot, std::string_view text) override;

  private:
    struct Entry {
        int slot = 0;
        std::string text;
        GlyphMask mask;
        std::uint64_t lastUse = 0;
    };
    Entry& EntryToReplace();

    FontSource& source_;
    std::vector<Entry> entries_;
    std::uint64_t uses_ = 0;
};

}  // namespace glintra
