// fonts.cpp - Win32 implementation of the font slots (see fonts.h).
#include "platform/win32/fonts.h"

#include "platform/win32/dib_image.h"
#include "platform/win32/text_utf16.h"

namespace glintra::win32 {
namespace {

struct FontStyle {
    int points;
    bool bold;
};
constexpr std::array<FontStyle, kFontSlotCount> kFontStyles = {
    {{18, true}, {14, true}, {14, false}, {12, false}, {10, false}}};

// Points become pixels at 96 DPI whatever the screen's resolution: the
// overlay places every text in pixels, and 96 is what its layout was made
// for (and what an unaware program always sees). An aware viewer on a scaled
// display, or any program under Wine, would otherwise get fonts half as big
// again at 144 DPI in an unchanged pixel layout.
constexpr int kLayoutDpi = 96;

}  // namespace

Win32Fonts::~Win32Fonts() {
    for (HFONT font : fonts_) {
        if (font != nullptr) DeleteObject(font);
    }
    if (measureDc_ != nullptr) DeleteDC(measureDc_);
}

void Win32Fonts::Create() {
    for (std::size_t i = 0; i < kFontStyles.size(); ++i) {
        const FontStyle& font = kFontStyles[i];
        fonts_[i] = CreateFontW(-MulDiv(font.points, kLayoutDpi, 72), 0, 0, 0,
                                font.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                                DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"Segoe UI");
    }
    measureDc_ = CreateCompatibleDC(nullptr);
}

HFONT Win32Fonts::FontOf(int slot) const {
    if (slot < 0 || slot >= kFontSlotCount) return nullptr;
    return fonts_[std::size_t(slot)];
}

TextSize Win32Fonts::Measure(int slot, std::string_view text) {
    HFONT font = FontOf(slot);
    if (text.empty() || font == nullptr || measureDc_ == nullptr) return {};
    const std::wstring wide = Utf8ToWide(text);
    HGDIOBJ previous = SelectObject(measureDc_, font);
    SIZE size{};
    const BOOL ok = GetTextExtentPoint32W(measureDc_, wide.c_str(), int(wide.size()), &size);
    SelectObject(measureDc_, previous);
    if (!ok) return {};
    return {int(size.cx), int(size.cy)};
}

const GlyphMask& Win32Fonts::Render(int slot, std::string_view text) {
    // The mask of the previous call is reused, keeping its storage.
    GlyphMask& mask = mask_;
    mask.width = 0;
    mask.height = 0;
    mask.coverage.clear();
    const TextSize size = Measure(slot, text);
    if (size.width <= 0 || size.height <= 0) return mask;
    // Top-down rows, so that row y of the section is row y of the mask.
    DibSection canvas(size.width, -size.height, 32);
    if (!canvas.Valid()) return mask;
    const std::wstring wide = Utf8ToWide(text);
    HGDIOBJ previous = SelectObject(canvas.Dc(), FontOf(slot));
    SetTextColor(canvas.Dc(), RGB(255, 255, 255));
    SetBkMode(canvas.Dc(), TRANSPARENT);
    TextOutW(canvas.Dc(), 0, 0, wide.c_str(), int(wide.size()));
    SelectObject(canvas.Dc(), previous);
    GdiFlush();

    mask.width = size.width;
    mask.height = size.height;
    mask.coverage.resize(std::size_t(size.width) * std::size_t(size.height));
    const std::uint8_t* bits = canvas.Bits();
    for (std::size_t i = 0; i < mask.coverage.size(); ++i) {
        mask.coverage[i] = bits[i * 4 + 1];  // the green channel
    }
    return mask;
}

}  // namespace glintra::win32
