// status_line.cpp - layout and drawing of the status line (see status_line.h).
#include "viewer/status_line.h"

#include <algorithm>

#include "display/resize.h"

namespace glintra {
namespace {

constexpr std::int64_t kStripHeight = 36;    // the strip of one line, and the least it is
constexpr Colour kStripColour = 0xB8000000;  // black at alpha 0xB8
constexpr int kFontSlot = 3;
constexpr int kSmallerFontSlot = 4;  // as the panel takes the next slot for a line too wide
constexpr int kIconSize = 28;
constexpr std::int64_t kIconX = 10;
constexpr std::int64_t kIconTopInStrip = 4;
constexpr std::int64_t kTextX = 48;
constexpr std::int64_t kTextTopInStrip = 2;
constexpr std::int64_t kTextBottomInStrip = 2;  // free rows under the last line
constexpr std::int64_t kRightMargin = 10;       // free columns right of the widest line
constexpr Colour kTextColour = 0xFFFFFFFF;      // opaque white

// A control character (a line feed, a carriage return, a tab) ends a line
// and is not drawn: a reason the system gives may end in a line break.
bool IsControl(char c) {
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
}

bool IsSeparator(char c) {
    return c == ' ' || IsControl(c);
}

std::size_t SkipSeparators(std::string_view text, std::size_t at) {
    while (at < text.size() && IsSeparator(text[at])) ++at;
    return at;
}

// Where the text from `at` must end at the latest: its next control character.
std::size_t NextControl(std::string_view text, std::size_t at) {
    while (at < text.size() && !IsControl(text[at])) ++at;
    return at;
}

// The end of the UTF-8 character that starts at `at`.
std::size_t NextCharacter(std::string_view text, std::size_t at) {
    ++at;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
    return at;
}

class LineBreaker {
  public:
    LineBreaker(const MeasureFn& measure, int slot, std::string_view text, std::int64_t room)
        : measure_(measure), slot_(slot), text_(text), room_(room) {}

    // Where the line that starts at `at` ends: the rest of the text (up to
    // a control character) when it fits; else after the last whole word that
    // fits; else, when the first word alone is too wide, after as many of
    // its characters as fit (at least one, so that every line moves on).
    std::size_t LineEnd(std::size_t at) const {
        const std::size_t last = NextControl(text_, at);
        if (Fits(at, last)) return last;
        std::size_t end = std::string_view::npos;
        for (std::size_t space = text_.find(' ', at); space < last;
             space = text_.find(' ', space + 1)) {
            if (!Fits(at, space)) break;
            end = space;
        }
        if (end != std::string_view::npos) return end;
        end = NextCharacter(text_, at);
        for (std::size_t next = NextCharacter(text_, end); end < last && Fits(at, next);
             next = NextCharacter(text_, next)) {
            end = next;
        }
        return end;
    }

  private:
    bool Fits(std::size_t begin, std::size_t end) const {
        return measure_(slot_, text_.substr(begin, end - begin)).width <= room_;
    }

    const MeasureFn& measure_;
    int slot_;
    std::string_view text_;
    std::int64_t room_;
};

// The lines of `text` in `slot`, each ending before the spaces it was broken at.
void BreakIntoLines(const MeasureFn& measure, int slot, std::string_view text, std::int64_t room,
                    std::vector<StatusLineText>& lines) {
    const LineBreaker breaker(measure, slot, text, room);
    for (std::size_t at = SkipSeparators(text, 0); at < text.size();) {
        const std::size_t end = breaker.LineEnd(at);
        lines.push_back({at, end - at, kTextX, 0});
        at = SkipSeparators(text, end);
    }
}

// The badge reduced to the status line's size. Reducing the same picture
// gives the same pixels every frame, so the reduction is kept until the
// picture changes; that saves a resample per frame. The badge is 32 bits
// deep, which no halftone stretch takes, so the cubic filter reduces it on
// every platform. Everything runs on the loop's one thread.
const Image* ReducedBadge(const Image& badgeIcon) {
    static Image source;
    static Image reduced;
    static bool valid = false;
    if (source.Empty() || !(source == badgeIcon)) {
        source = badgeIcon;
        reduced = Image();
        valid = !badgeIcon.Empty();
        if (valid) MitchellResize(badgeIcon, kIconSize, kIconSize, reduced);
    }
    return valid ? &reduced : nullptr;
}

}  // namespace

void PlanStatusLine(const MeasureFn& measure, const CanvasGeometry& g, std::string_view text,
                    StatusLinePlan& plan) {
    const std::int64_t room = g.width - kTextX - kRightMargin;
    plan.lines.clear();
    plan.slot = kFontSlot;
    std::int64_t lineHeight = 0;
    if (!text.empty()) {
        TextSize size = measure(kFontSlot, text);
        if (size.width > room) {
            plan.slot = kSmallerFontSlot;
            size = measure(kSmallerFontSlot, text);
        }
        lineHeight = size.height;
        if (size.width <= room && NextControl(text, 0) == text.size()) {
            plan.lines.push_back({0, text.size(), kTextX, 0});
        } else {
            BreakIntoLines(measure, plan.slot, text, room, plan.lines);
        }
    }
    const std::int64_t textHeight = std::int64_t(plan.lines.size()) * lineHeight;
    plan.stripHeight = std::max(kStripHeight, kTextTopInStrip + textHeight + kTextBottomInStrip);
    plan.stripTop = g.barTop - plan.stripHeight;
    plan.iconX = kIconX;
    plan.iconY = plan.stripTop + kIconTopInStrip;
    for (std::size_t i = 0; i < plan.lines.size(); ++i) {
        plan.lines[i].y = plan.stripTop + kTextTopInStrip + std::int64_t(i) * lineHeight;
    }
}

void DrawStatusLine(DrawPass& pass, const CanvasGeometry& g, std::string_view text,
                    const Image& badgeIcon) {
    // Kept from frame to frame, so a status line allocates nothing once drawn.
    thread_local StatusLinePlan plan;
    const MeasureFn measure = [&pass](int slot, std::string_view piece) {
        pass.SelectFont(slot);
        return pass.MeasureText(piece);
    };
    PlanStatusLine(measure, g, text, plan);

    pass.SetMode(DrawMode::AlphaBlend);
    pass.FillBox(0, int(plan.stripTop), int(g.width), int(plan.stripHeight), kStripColour);
    pass.SelectFont(plan.slot);
    if (const Image* icon = ReducedBadge(badgeIcon)) {
        pass.DrawImage(*icon, int(plan.iconX), int(plan.iconY));
    }
    for (const StatusLineText& line : plan.lines) {
        pass.Text(int(line.x), int(line.y), text.substr(line.begin, line.length), kTextColour, 0);
    }
}

}  // namespace glintra
