// Tests of the settings record: bounds, start values and preset copies.
#include <gtest/gtest.h>

#include "display/light_settings.h"
#include "tests/support/settings_builder.h"

namespace glintra {
namespace {

using test_support::Settings;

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
    table.Slot(4).SetBlur(99);
    table.SetStartValues();
    EXPECT_EQ(table.Current(), (Settings().Intensity(128)));
    for (int s = 1; s < kSlotCount; ++s) EXPECT_EQ(table.Slot(s), LightSettings{}) << s;
}

TEST(PresetTable, SaveThenLoadRestoresAllEightValues) {
    PresetTable table;
    table.SetStartValues();
    const LightSettings saved = Settings()
                                    .Light(Lighting::Cloudy)
                                    .FiltersOff()
                                    .AutoUpdate()
                                    .Intensity(17)
                                    .Scale(180)
                                    .Blur(85)
                                    .Amoled()
                                    .BlueFilter(4);
    table.Current() = saved;
    SavePreset(table, 7);
    table.Current() = Settings().Light(Lighting::Icy).Intensity(255).FullSize().Blur(255);
    LoadPreset(table, 7);
    EXPECT_EQ(table.Current(), saved);
    EXPECT_EQ(table.Slot(7), saved);
    // A preset never saved loads as all zeros, autoUpdate and displayMode included.
    LoadPreset(table, 3);
    EXPECT_EQ(table.Current(), LightSettings{});
}

// Each accessor reads and writes the value at its own index (the preset
// file's order), and every setter keeps the value inside its bounds.
TEST(LightSettings, EachAccessorOwnsItsIndexAndKeepsItsBounds) {
    struct Case {
        const char* name;
        void (*set)(LightSettings&, std::int64_t);  // a flag is set by a number above 0
        std::int64_t (*get)(const LightSettings&);
        int index;
    };
    const Case cases[] = {
        {"light", [](LightSettings& s, std::int64_t v) { s.SetLight(Lighting(v)); },
         [](const LightSettings& s) { return std::int64_t(s.Light()); }, kFilterMode},
        {"filters off", [](LightSettings& s, std::int64_t v) { s.SetFiltersOff(v > 0); },
         [](const LightSettings& s) { return std::int64_t(s.FiltersOff()); }, kFiltersOff},
        {"auto update", [](LightSettings& s, std::int64_t v) { s.SetAutoUpdate(v > 0); },
         [](const LightSettings& s) { return std::int64_t(s.AutoUpdate()); }, kAutoUpdate},
        {"intensity", [](LightSettings& s, std::int64_t v) { s.SetIntensity(v); },
         [](const LightSettings& s) { return s.Intensity(); }, kIntensity},
        {"scale", [](LightSettings& s, std::int64_t v) { s.SetScale(v); },
         [](const LightSettings& s) { return s.Scale(); }, kScale},
        {"blur", [](LightSettings& s, std::int64_t v) { s.SetBlur(v); },
         [](const LightSettings& s) { return s.Blur(); }, kBlur},
        {"display", [](LightSettings& s, std::int64_t v) { s.SetDisplay(DisplayKind(v)); },
         [](const LightSettings& s) { return std::int64_t(s.Display()); }, kDisplayMode},
        {"blue filter", [](LightSettings& s, std::int64_t v) { s.SetBlueFilter(v); },
         [](const LightSettings& s) { return s.BlueFilter(); }, kBlueFilter},
    };
    for (const Case& c : cases) {
        const std::int64_t limit = SettingLimits[std::size_t(c.index)];
        LightSettings s;
        c.set(s, limit);
        LightSettings expected;
        expected[c.index] = limit;
        EXPECT_EQ(s, expected) << c.name;  // this index and no other
        EXPECT_EQ(c.get(s), limit) << c.name;
        s[c.index] = 0;
        EXPECT_EQ(c.get(s), 0) << c.name;
        c.set(s, limit + 7);
        EXPECT_EQ(s[c.index], limit) << c.name;
        c.set(s, -1);
        EXPECT_EQ(s[c.index], 0) << c.name;
    }
}

// The viewer's status line and the renderer's options name each lighting
// and display from one table, in value order.
TEST(LightSettingsNames, EveryKindHasBothItsNames) {
    const std::pair<Lighting, std::pair<const char*, const char*>> lights[] = {
        {Lighting::BrightSun, {"bright sun", "bright-sun"}},
        {Lighting::Dawn, {"dawn", "dawn"}},
        {Lighting::Cloudy, {"cloudy", "cloudy"}},
        {Lighting::Icy, {"icy", "icy"}},
    };
    for (const auto& [light, names] : lights) {
        EXPECT_EQ(NamesOf(light).shown, names.first);
        EXPECT_EQ(NamesOf(light).option, names.second);
    }
    EXPECT_EQ(NamesOf(DisplayKind::Mip).shown, "MIP (Memory in Pixel)");
    EXPECT_EQ(NamesOf(DisplayKind::Mip).option, "mip");
    EXPECT_EQ(NamesOf(DisplayKind::Amoled).shown, "Amoled");
    EXPECT_EQ(NamesOf(DisplayKind::Amoled).option, "amoled");
    // A value outside the range, as a hand-edited record could hold, is
    // named as the nearest one inside it.
    EXPECT_EQ(NamesOf(Lighting(7)).option, "icy");
    EXPECT_EQ(NamesOf(DisplayKind(-1)).option, "mip");
}

}  // namespace
}  // namespace glintra
