// fake_font.h - a FontSource with fixed-size characters for tests that draw
// text: every character of slot s is charWidth[s] x height[s] pixels, fully
// covered. With onlyCornerCovered a text covers just its top-left pixel, so
// each text drawn marks exactly the point it was drawn at. Every Render is
// recorded as (slot, text).
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "display/font.h"

namespace glintra::test_support {

class FakeFont final : public FontSource {
  public:
    std::array<int, kFontSlotCount> charWidth{7, 7, 7, 7, 7};
    std::array<int, kFontSlotCount> height{12, 12, 12, 12, 12};
    bool onlyCornerCovered = false;
    std::vector<std::pair<int, std::string>> rendered;
    GlyphMask mask;  // the last text rendered

    TextSize Measure(int slot, std::string_view text) override {
        if (text.empty()) return {};
        const std::size_t s = std::size_t(slot);
        return {int(text.size()) * charWidth[s], height[s]};
    }

    const GlyphMask& Render(int slot, std::string_view text) override {
        rendered.emplace_back(slot, std::string(text));
        const TextSize size = Measure(slot, text);
        mask = GlyphMask{size.width, size.height, {}};
        mask.coverage.assign(std::size_t(size.width) * std::size_t(size.height),
                             onlyCornerCovered ? 0 : 255);
        if (onlyCornerCovered && !mask.coverage.empty()) mask.coverage[0] = 255;
        return mask;
    }
};

}  // namespace glintra::test_support
