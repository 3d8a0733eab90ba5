// fonts.h - the five font slots on GDI.
//
// Win32Fonts creates "Segoe UI" at 18 bold, 14 bold, 14, 12 and 10 points
// (height -MulDiv(points, 96, 72) whatever the screen's DPI, antialiased),
// measures UTF-8 text with GetTextExtentPoint32W and renders glyph coverage
// by drawing the text white on black into a 32-bit DIB section and keeping
// one channel. Where the
// face is missing (as under Wine) GDI picks its nearest substitute.
#pragma once

#include <windows.h>

#include <array>

#include "display/font.h"

namespace glintra::win32 {

class Win32Fonts : public FontSource {
  public:
    Win32Fonts() = default;
    ~Win32Fonts() override;
    Win32Fonts(const Win32Fonts&) = delete;
    Win32Fonts& operator=(const Win32Fonts&) = delete;

    void Create();

    TextSize Measure(int slot, std::string_view text) override;
    const GlyphMask& Render(int slot, std::string_view text) override;

  private:
    HFONT FontOf(int slot) const;

    std::array<HFONT, kFontSlotCount> fonts_{};
    HDC measureDc_ = nullptr;
    GlyphMask mask_;  // the last text rendered
};

}  // namespace glintra::win32
