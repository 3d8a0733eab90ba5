// message_box.cpp - X11 implementation of X11Platform::ShowMessageBox.
//
// X11 has no message box, so the viewer draws its own: a small window with
// the title, the text (one line per line break) and an OK button, drawn with
// the overlay's fonts and presented like a frame. Return, Escape, Space, a
// click on OK or the window's close button end it. The text also goes to
// standard error, for a viewer started from a terminal.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "display/draw.h"
#include "platform/x11/text_utf8.h"
#include "platform/x11/x11_platform.h"
#include "viewer/keys.h"

namespace glintra::x11 {
namespace {

// Lays out, draws and runs a modal message box with an event loop of its own. ShowMessageBox
// splits the text with LinesOf, has LayOut measure it, opens a window of that size and lets
// DrawBox paint one picture for it. The same BoxLayout then serves the click test, so drawing and
// hit area agree. The picture is drawn once; later exposures go to Repaint. While the loop runs it
// takes all events of the connection, and those it has no branch for are dropped.
constexpr int kPad = 20;
constexpr int kLineGap = 4;
constexpr int kButtonWidth = 88;
constexpr int kButtonHeight = 30;
constexpr int kTitleSlot = 1;  // 14 points bold
constexpr int kTextSlot = 3;   // 12 points
constexpr Colour kBackground = ComposeColour(0xF2, 0xF2, 0xF2);
constexpr Colour kInk = ComposeColour(0x1E, 0x1E, 0x1E, 0xFF);
constexpr Colour kButtonFace = ComposeColour(0xDD, 0xDD, 0xDD);
constexpr Colour kButtonEdge = ComposeColour(0x70, 0x70, 0x70);
constexpr Colour kNoBack = ComposeColour(0, 0, 0, 0);

// Splits at line breaks and keeps empty lines: "a\n\nb" gives "a", "", "b". A trailing break adds
// an empty last line, and empty text gives one empty line, so the result has at least one entry.
std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    for (;;) {
        const std::size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) return lines;
        at = end + 1;
    }
}

struct BoxLayout {
    int width = 0;
    int height = 0;
    int textTop = 0;
    int lineHeight = 0;
    int buttonX = 0;
    int buttonY = 0;
};

// Stacks title, lines and button from the top down. The minimum sizes keep the box usable when
// texts measure 0 x 0 for want of a font: with one line, width is 240 + 40 = 280, textTop 20 + 16
// + 10 = 46, buttonY 46 + 16 + 14 = 76 and height 76 + 30 + 20 = 126.
BoxLayout LayOut(FontSource& fonts, const std::string& title,
                 const std::vector<std::string>& lines) {
    BoxLayout l;
    const TextSize titleSize = fonts.Measure(kTitleSlot, title);
    int widest = std::max(titleSize.width, 240);
    l.lineHeight = std::max(fonts.Measure(kTextSlot, "Ag").height, 12);
    for (const std::string& line : lines)
        widest = std::max(widest, fonts.Measure(kTextSlot, line).width);
    l.width = widest + 2 * kPad;
    l.textTop = kPad + std::max(titleSize.height, 16) + 10;
    const int textBottom = l.textTop + int(lines.size()) * (l.lineHeight + kLineGap);
    // Centred: in a box 280 wide the button starts at (280 - 88) / 2 = 96.
    l.buttonX = (l.width - kButtonWidth) / 2;
    l.buttonY = textBottom + 14;
    l.height = l.buttonY + kButtonHeight + kPad;
    return l;
}

// Paints back to front: the background first, then texts, then the button. The outline has to
// follow the button's face, which covers the same rectangle.
void DrawBox(Image& canvas, FontSource& fonts, const BoxLayout& l, const std::string& title,
             const std::vector<std::string>& lines) {
    DrawPass pass(canvas, &fonts);
    pass.FillBox(0, 0, l.width, l.height, kBackground);
    pass.SetMode(DrawMode::AlphaBlend);
    pass.SelectFont(kTitleSlot);
    pass.Text(kPad, kPad, title, kInk, kNoBack);
    pass.SelectFont(kTextSlot);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        pass.Text(kPad, l.textTop + int(i) * (l.lineHeight + kLineGap), lines[i], kInk, kNoBack);
    }
    pass.SetMode(DrawMode::Default);
    pass.FillBox(l.buttonX, l.buttonY, kButtonWidth, kButtonHeight, kButtonFace);
    pass.SetMode(DrawMode::Outline);
    pass.FillBox(l.buttonX, l.buttonY, kButtonWidth, kButtonHeight, kButtonEdge);
    pass.SetMode(DrawMode::AlphaBlend);
    // Measured in the text font, which is still selected from the lines above.
    const TextSize ok = pass.MeasureText("OK");
    pass.Text(l.buttonX + (kButtonWidth - ok.width) / 2,
              l.buttonY + (kButtonHeight - ok.height) / 2, "OK", kInk, kNoBack);
}

}  // namespace

void X11Platform::ShowMessageBox(std::u16string_view title, std::u16string_view text) {
    const std::string title8 = Utf16ToUtf8(title);
    const std::string text8 = Utf16ToUtf8(text);
    const std::vector<std::string> lines = LinesOf(text8);
    // Written before a window is tried, so the message is out even if none can be opened.
    for (const std::string& line : lines) std::fprintf(stderr, "glintra: %s\n", line.c_str());

    // Must come before LayOut, which measures with these fonts.
    CreateFonts();
    const BoxLayout l = LayOut(fonts_, title8, lines);
    const xcb_screen_t* screen = x_.Screen();
    // A box larger than the screen starts at 0, so its title stays visible.
    const std::int32_t left = std::max((screen->width_in_pixels - l.width) / 2, 0);
    const std::int32_t top = std::max((screen->height_in_pixels - l.height) / 2, 0);
    const WindowHandle box = windows_.OpenWindow(WindowRole::Viewer, std::u16string(title),
                                                 win::kWsCaption | win::kWsSysMenu,
                                                 {left, top, left + l.width, top + l.height});
    if (box == kNoWindow) return;
    const WindowHandle canvas = windows_.CreateCanvas(box, 0, 0, l.width, l.height);
    Image picture(l.width, l.height, 24);
    DrawBox(picture, fonts_, l, title8, lines);
    windows_.Present(canvas, picture);
    windows_.ShowNormal(box);

    bool done = false;
    bool pressedOnButton = false;
    auto onButton = [&](int x, int y) {
        return x >= l.buttonX && x < l.buttonX + kButtonWidth && y >= l.buttonY &&
               y < l.buttonY + kButtonHeight;
    };
    while (!done) {
        xcb_generic_event_t* event = xcb_wait_for_event(c_);
        if (event == nullptr) break;  // the connection is gone
        // The top bit marks events sent by another client, as window managers send the close
        // request; without the mask those would match no branch.
        const std::uint8_t type = event->response_type & 0x7F;
        // Type 0 is an X error, and EventBase() is also 0 when XKB is not available, so the first
        // test keeps errors from being read as XKB events.
        if (type != 0 && type == keyboard_.EventBase()) {
            keyboard_.HandleEvent(event);
        } else if (type == XCB_EXPOSE) {
            windows_.Repaint(reinterpret_cast<xcb_expose_event_t*>(event)->window);
        } else if (type == XCB_MAP_NOTIFY &&
                   reinterpret_cast<xcb_map_notify_event_t*>(event)->window == ToWindow(box)) {
            // Focus can only be given to a viewable window, so this waits for the map event.
            xcb_set_input_focus(c_, XCB_INPUT_FOCUS_PARENT, ToWindow(box), XCB_CURRENT_TIME);
            xcb_flush(c_);
        } else if (type == XCB_KEY_PRESS) {
            const int key =
                keyboard_.VirtualKey(reinterpret_cast<xcb_key_press_event_t*>(event)->detail);
            // 0x0D covers Return and the keypad's Enter.
            done = key == 0x0D || key == vk::kEscape || key == vk::kSpace;
        } else if (type == XCB_BUTTON_PRESS || type == XCB_BUTTON_RELEASE) {
            // Press and release events share one layout, so one cast serves both. Coordinates are
            // relative to the canvas, as the layout's are.
            const auto* button = reinterpret_cast<xcb_button_press_event_t*>(event);
            if (button->detail == XCB_BUTTON_INDEX_1 && button->event == ToWindow(canvas)) {
                const bool on = onButton(button->event_x, button->event_y);
                if (type == XCB_BUTTON_PRESS) {
                    pressedOnButton = on;
                } else {
                    // Both ends of the click must lie on the button: pressing OK and sliding off
                    // before letting go leaves the box open.
                    done = pressedOnButton && on;
                }
            }
        } else if (type == XCB_CLIENT_MESSAGE) {
            const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
            done = message->window == ToWindow(box) && message->type == x_.Atom().wmProtocols &&
                   message->data.data32[0] == x_.Atom().wmDeleteWindow;
        }
        std::free(event);
    }
    windows_.DestroyWindow(box);
}

}  // namespace glintra::x11
