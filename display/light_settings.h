// light_settings.h - the settings record and the ten preset slots.
//
// LightSettings holds the eight values of one slot, addressed by index.
// PresetTable holds ten slots: slot 0 is the current settings that the whole
// program reads; slots 1..9 are the user's presets, copied to and from slot 0
// by LoadPreset and SavePreset. Every value stays inside 0..SettingLimits[k];
// anything read from outside goes through ClampSetting.
#pragma once

#include <array>
#include <cstdint>

namespace glintra {

enum SettingIndex : int {
    kFilterMode = 0,   // lighting preset 0..3
    kFiltersOff = 1,   // 1 = no colour mapping, no blur
    kAutoUpdate = 2,   // 1 = capture on every timer tick
    kIntensity = 3,    // weight of the lighting colour 0..255
    kScale = 4,        // shown size, 255 = full size
    kBlur = 5,         // visibility blur 0..255
    kDisplayMode = 6,  // 0 MIP, 1 AMOLED
    kBlueFilter = 7,   // blue filter level 0..5
};

inline constexpr int kSettingCount = 8;
inline constexpr int kSlotCount = 10;

// Upper bound of each value, in index order; every lower bound is 0.
inline constexpr std::array<std::int64_t, kSettingCount> SettingLimits = {3,   1,   1, 255,
                                                                          255, 255, 1, 5};

struct LightSettings {
    std::array<std::int64_t, kSettingCount> values{};

    std::int64_t& operator[](int k) { return values[std::size_t(k)]; }
    std::int64_t operator[](int k) const { return values[std::size_t(k)]; }
    friend bool operator==(const LightSettings&, const LightSettings&) = default;
};

// 0 below the range, SettingLimits[k] above it, v otherwise.
constexpr std::int64_t ClampSetting(int k, std::int64_t v) {
    if (v < 0) return 0;
    const std::int64_t limit = SettingLimits[std::size_t(k)];
    return v > limit ? limit : v;
}

class PresetTable {
  public:
    LightSettings& Slot(int s) { return slots_[std::size_t(s)]; }
    const LightSettings& Slot(int s) const { return slots_[std::size_t(s)]; }
    LightSettings& Current() { return slots_[0]; }
    const LightSettings& Current() const { return slots_[0]; }

    // The start values of a run: slot 0 = 0,0,0,128,0,0,0,0, slots 1..9 all 0.
    void SetStartValues();

    friend bool operator==(const PresetTable&, const PresetTable&) = default;

  private:
    std::array<LightSettings, kSlotCount> slots_{};
};

// Copies slot n (1..9) into slot 0, all eight values.
void LoadPreset(PresetTable& table, int n);
// Copies slot 0 into slot n (1..9).
void SavePreset(PresetTable& table, int n);

}  // namespace glintra
