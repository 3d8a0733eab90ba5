// shortcuts.cpp - the shortcut rows, in registration order (see shortcuts.h).
#include "viewer/shortcuts.h"

#include <array>

#include "viewer/commands.h"
#include "viewer/keys.h"

namespace glintra {
namespace {

// Builds the shortcut rows at compile time and hands them out as a read-only span. Small helpers
// fill in the modifier flags, and BuildTable lays the rows out in three blocks: the fixed list, a
// load and a save row for each digit 1 to 9, then the later rows.
constexpr Shortcut Plain(int key, int command) {
    return {key, false, false, false, command};
}
constexpr Shortcut WithShift(int key, int command) {
    return {key, true, false, false, command};
}
constexpr Shortcut WithControl(int key, int command) {
    return {key, false, true, false, command};
}
constexpr Shortcut WithControlShift(int key, int command) {
    return {key, true, true, false, command};
}
constexpr Shortcut WithControlAlt(int key, int command) {
    return {key, false, true, true, command};
}

// Must equal the number of rows listed in BuildTable: a smaller value lets the digit rows
// overwrite the last ones listed, a larger one leaves zeroed rows between.
constexpr int kFixedRows = 22;
constexpr int kDigitRows = 18;
// Saving the picture, recording, the colour vision, saving the raw capture
// and the always-on meter, after the digits.
constexpr int kLaterRows = 7;
constexpr int kRowCount = kFixedRows + kDigitRows + kLaterRows;

constexpr std::array<Shortcut, kRowCount> BuildTable() {
    // B, M and R have a second row with Shift for the same command, because a row fires only with
    // exactly its modifiers. Rows past this list start zeroed and are filled below.
    std::array<Shortcut, kRowCount> rows = {{
        Plain(vk::kF1, kCmdTogglePanel),
        Plain(vk::kEscape, kCmdLeave),
        Plain('A', kCmdToggleAutoUpdate),
        Plain('B', kCmdBlueFilter),
        WithShift('B', kCmdBlueFilter),
        WithControlShift('B', kCmdBlur66),
        WithControl('C', kCmdCopy),
        WithControlShift('C', kCmdBlurClear),
        Plain('D', kCmdToggleFilters),
        WithControlShift('F', kCmdSizeFull),
        WithControlShift('G', kCmdSize75),
        WithControlShift('H', kCmdSize50),
        Plain('L', kCmdDisplayMode),
        Plain('M', kCmdFilterMode),
        WithShift('M', kCmdFilterMode),
        WithControlShift('N', kCmdBlur100),
        Plain('R', kCmdRefresh),
        WithShift('R', kCmdRefresh),
        WithControlShift('T', kCmdToggleOnTop),
        WithControlShift('V', kCmdBlur33),
        WithControlShift('W', kCmdToggleTitleBar),
        Plain(vk::kSpace, kCmdSync),
    }};
    for (int n = 1; n <= 9; ++n) {
        // Digit 1 takes rows 22 and 23, digit 9 takes rows 38 and 39.
        rows[std::size_t(kFixedRows + 2 * (n - 1))] = Plain(vk::Digit(n), kCmdLoadPresetBase + n);
        rows[std::size_t(kFixedRows + 2 * (n - 1) + 1)] =
            WithControl(vk::Digit(n), kCmdSavePresetBase + n);
    }
    // 22 + 18 = 40, so the seven later rows fill 40 to 46, the end of the table.
    const int later = kFixedRows + kDigitRows;
    rows[std::size_t(later)] = WithControl('S', kCmdSaveShot);
    rows[std::size_t(later + 1)] = WithControlShift('S', kCmdToggleRecording);
    rows[std::size_t(later + 2)] = Plain('V', kCmdVision);
    rows[std::size_t(later + 3)] = WithShift('V', kCmdVision);
    rows[std::size_t(later + 4)] = WithControlAlt('S', kCmdSaveRawShot);
    rows[std::size_t(later + 5)] = Plain('O', kCmdAodMeter);
    rows[std::size_t(later + 6)] = WithShift('O', kCmdAodMeter);
    return rows;
}

// Evaluated by the compiler, so an index past the end in BuildTable fails the build.
constexpr auto kTable = BuildTable();

}  // namespace

std::span<const Shortcut> ShortcutTable() {
    return kTable;
}

}  // namespace glintra
