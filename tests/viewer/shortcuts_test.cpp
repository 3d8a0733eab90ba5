// Tests of the keyboard shortcut table: its rows in registration order, the
// exact modifiers each row asks for, and that every row raises a command the
// handler knows.
#include "viewer/shortcuts.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <set>
#include <tuple>
#include <vector>

#include "tests/support/fake_app_actions.h"
#include "viewer/commands.h"
#include "viewer/keys.h"

namespace glintra {

// Found by argument-dependent lookup, so they live in the namespace of Shortcut.
bool operator==(const Shortcut& a, const Shortcut& b) {
    // All five fields take part, the command included, so a row with the right keys but another
    // command number counts as different.
    return std::tie(a.virtualKey, a.shift, a.control, a.alt, a.command) ==
           std::tie(b.virtualKey, b.shift, b.control, b.alt, b.command);
}

// GoogleTest finds this operator when it prints a failed row. Keys appear as numbers, so the row
// for Ctrl+Shift+B reads {key 66 Shift Ctrl -> 19}.
std::ostream& operator<<(std::ostream& out, const Shortcut& s) {
    return out << "{key " << s.virtualKey << (s.shift ? " Shift" : "") << (s.control ? " Ctrl" : "")
               << (s.alt ? " Alt" : "") << " -> " << s.command << "}";
}

namespace {

// The command a key press raises: the row with exactly these modifiers, if any.
std::optional<int> Fire(int key, bool shift, bool control, bool alt) {
    // The scan returns the first match. Row order cannot change the answer as long as no two rows
    // share a key and modifiers, which NoTwoRowsShareAKeyAndModifiers checks.
    for (const Shortcut& s : ShortcutTable()) {
        // All three modifiers are compared for equality, so an extra held modifier rules a row out
        // just as a missing one does.
        if (s.virtualKey == key && s.shift == shift && s.control == control && s.alt == alt)
            return s.command;
    }
    return std::nullopt;
}

// The whole table is spelled out here, so adding, moving or renumbering a row means changing this
// list at the same position.
TEST(ShortcutTable, RowsComeInRegistrationOrder) {
    // key, Shift, Control, Alt, command
    std::vector<Shortcut> expected = {
        {vk::kF1, false, false, false, 22}, {vk::kEscape, false, false, false, 4},
        {'A', false, false, false, 7},      {'B', false, false, false, 15},
        {'B', true, false, false, 15},      {'B', true, true, false, 19},
        {'C', false, true, false, 21},      {'C', true, true, false, 17},
        {'D', false, false, false, 8},      {'F', true, true, false, 10},
        {'G', true, true, false, 11},       {'H', true, true, false, 12},
        {'L', false, false, false, 16},     {'M', false, false, false, 6},
        {'M', true, false, false, 6},       {'N', true, true, false, 20},
        {'R', false, false, false, 5},      {'R', true, false, false, 5},
        {'T', true, true, false, 13},       {'V', true, true, false, 18},
        {'W', true, true, false, 14},       {vk::kSpace, false, false, false, 9},
    };
    // Each digit adds its plain row and then its Control row, so the two kinds alternate. For n =
    // 5 the key is '5', with command 28 plain and 38 with Control.
    for (int n = 1; n <= 9; ++n) {
        expected.push_back({'0' + n, false, false, false, 23 + n});
        expected.push_back({'0' + n, false, true, false, 33 + n});
    }
    expected.push_back({'S', false, true, false, 43});
    expected.push_back({'S', true, true, false, 44});
    expected.push_back({'V', false, false, false, 45});
    // A key that should work with or without Shift needs two rows with the same command, because
    // modifiers must match exactly. V and O both do this here.
    expected.push_back({'V', true, false, false, 45});
    expected.push_back({'S', false, true, true, 46});
    expected.push_back({'O', false, false, false, 47});
    expected.push_back({'O', true, false, false, 47});
    // Copying the rows into a vector lets one comparison cover their number, order and contents.
    const auto table = ShortcutTable();
    EXPECT_EQ(std::vector<Shortcut>(table.begin(), table.end()), expected);
}

TEST(ShortcutTable, KeysFireOnlyWithExactlyTheirModifiers) {
    struct Press {
        int key;
        bool shift, control, alt;
        // An empty value means that the press must raise no command at all.
        std::optional<int> command;
    };
    // Many presses sit one modifier away from a real row: Ctrl+Shift+B raises 19, but adding Alt
    // must raise nothing.
    const Press presses[] = {
        {'D', false, false, false, 8},
        {'D', true, false, false, std::nullopt},
        {'A', true, false, false, std::nullopt},
        {'M', false, true, false, std::nullopt},
        {'M', true, true, false, std::nullopt},
        {'C', false, true, false, 21},
        {'C', true, true, false, 17},
        {'C', false, false, false, std::nullopt},
        {'B', true, true, true, std::nullopt},
        {'5', false, false, false, 28},
        {'5', false, true, false, 38},
        {'5', true, true, false, std::nullopt},
        {vk::kF1, true, false, false, std::nullopt},
        {vk::kSpace, false, true, false, std::nullopt},
        {'S', false, true, false, 43},
        {'S', true, true, false, 44},
        {'S', false, false, false, std::nullopt},
        {'S', true, false, false, std::nullopt},
        {'S', false, true, true, 46},
        {'S', true, true, true, std::nullopt},
        {'S', false, false, true, std::nullopt},
        {'V', false, false, false, 45},
        {'V', true, false, false, 45},
        {'V', true, true, false, 18},
        {'V', false, true, false, std::nullopt},
        {'V', false, false, true, std::nullopt},
    };
    for (const Press& p : presses) {
        EXPECT_EQ(Fire(p.key, p.shift, p.control, p.alt), p.command)
            << "key " << p.key << " shift " << p.shift << " control " << p.control << " alt "
            << p.alt;
    }
}

TEST(ShortcutTable, NoTwoRowsShareAKeyAndModifiers) {
    std::set<std::tuple<int, bool, bool, bool>> seen;
    for (const Shortcut& s : ShortcutTable()) {
        // The command is left out of the tuple on purpose: two rows with equal keys and different
        // commands must still collide. The insert's second value is false for a repeat.
        EXPECT_TRUE(seen.insert({s.virtualKey, s.shift, s.control, s.alt}).second) << s;
    }
}

// Every row's command must reach a branch of the handler: it leaves a status
// line, toggles the panel or asks the program for something.
TEST(ShortcutTable, EveryRowRaisesACommandTheHandlerKnows) {
    for (const Shortcut& s : ShortcutTable()) {
        // Loop state, presets and fake are built anew for each row, so what one command leaves
        // behind cannot make a later row pass.
        LoopState loop;
        loop.redrawRequest = Redraw::None;
        PresetTable presets;
        test_support::FakeAppActions actions(loop);
        CommandContext context{loop, presets, actions};
        HandleCommand(s.command, context);
        // One of the three signs is enough. The panel counts only when it ends up visible, so a
        // command that toggles it passes here only from a hidden start.
        const bool acted =
            loop.statusCountdown == kStatusTicks || loop.panelVisible || !actions.calls.empty();
        EXPECT_TRUE(acted) << s;
    }
}

}  // namespace
}  // namespace glintra
