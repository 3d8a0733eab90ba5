// glyph_cache.cpp - the kept glyph masks (see glyph_cache.h).
#include "display/glyph_cache.h"

#include <algorithm>

namespace glintra {

TextSize GlyphCache::Measure(int slot, std::string_view text) {
    return source_.Measure(slot, text);
}

const GlyphMask& GlyphCache::Render(int slot, std::string_view text) {
    // Advancing the counter before the lookup gives each call its own stamp, so no two entries tie
    // in EntryToReplace.
    ++uses_;
    for (Entry& entry : entries_) {
        if (entry.slot == slot && entry.text == text) {
            entry.lastUse = uses_;
            return entry.mask;
        }
    }
    const GlyphMask& rendered = source_.Render(slot, text);
    // Returning here, before EntryToReplace, means an empty result evicts nothing, and the same
    // text is rendered again on the next call.
    if (rendered.width <= 0 || rendered.height <= 0) return rendered;
    Entry& entry = EntryToReplace();
    entry.slot = slot;
    entry.text.assign(text);
    entry.mask.width = rendered.width;
    entry.mask.height = rendered.height;
    // Assigning into the replaced entry lets its old buffer be reused when it is large enough.
    entry.mask.coverage.assign(rendered.coverage.begin(), rendered.coverage.end());
    entry.lastUse = uses_;
    return entry.mask;
}

// A new entry while there is room, else the one unused the longest.
GlyphCache::Entry& GlyphCache::EntryToReplace() {
    if (entries_.size() < kCapacity) return entries_.emplace_back();
    // With 32 entries kept, the smallest stamp marks the one to overwrite.
    return *std::min_element(entries_.begin(), entries_.end(),
                             [](const Entry& a, const Entry& b) { return a.lastUse < b.lastUse; });
}

}  // namespace glintra
