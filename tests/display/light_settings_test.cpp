// Tests of the settings record: bounds, start values and preset copies.
#include <gtest/gtest.h>

#include "display/light_settings.h"

namespace glintra {
namespace {

TEST(ClampSetting, KeepsEveryValueInsideItsBounds) {
    struct Case {
        int index;
        std::int64_t value;
        std::int64_t expected;
    };
    const Case cases[] = {
        {1, 128, 1},   {4, 300, 255}, {0, -1, 0}, {7, -1, 0}, {7, 5, 5},         {7, 6, 5},
        {3, 255, 255}, {0, 4, 3},     {6, 2, 1},  {5, 0, 0},  {2, INT64_MAX, 1}, {3, INT64_MIN, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ClampSetting(c.index, c.value), c.expected)
            << "index " << c.index << " value " << c.value;
    }
}

TEST(PresetTable, StartValuesAreThoseOfAFirstRun) {
    PresetTable table;
    table.Slot(4)[kBlur] = 99;
    table.SetStartValues();
    EXPECT_EQ(table.Current(), (LightSettings{{0, 0, 0, 128, 0, 0, 0, 0}}));
    for (int s = 1; s < kSlotCount; ++s) EXPECT_EQ(table.Slot(s), LightSettings{}) << s;
}

TEST(PresetTable, SaveThenLoadRestoresAllEightValues) {
    PresetTable table;
    table.SetStartValues();
    const LightSettings saved{{2, 1, 1, 17, 180, 85, 1, 4}};
    table.Current() = saved;
    SavePreset(table, 7);
    table.Current() = LightSettings{{3, 0, 0, 255, 255, 255, 0, 0}};
    LoadPreset(table, 7);
    EXPECT_EQ(table.Current(), saved);
    EXPECT_EQ(table.Slot(7), saved);
    // A preset never saved loads as all zeros, autoUpdate and displayMode included.
    LoadPreset(table, 3);
    EXPECT_EQ(table.Current(), LightSettings{});
}

}  // namespace
}  // namespace glintra
