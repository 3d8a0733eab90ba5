// light_settings.h - the settings record, its named values and the ten preset slots.
//
// LightSettings holds the eight values of one slot. Code that reads or
// changes one value uses its accessor, which says what the value is:
//
//   if (!s.FiltersOff() && s.Display() == DisplayKind::Amoled) ...
//   s.SetLight(Lighting::Dawn);
//   s.SetBlur(85);
//
// The values also stay addressable by index (s[kBlur]), for the preset file
// and the clamping, which go through all eight in order. PresetTable holds
// ten slots: slot 0 is the current settings that the whole program reads;
// slots 1..9 are the user's presets, copied to and from slot 0 by LoadPreset
// and SavePreset. Every value stays inside 0..SettingLimits[k]: the setters
// clamp, and anything read from outside goes through ClampSetting.
//
// The names of the lightings and displays live here once, for the viewer's
// status line and for the renderer's options alike (LightingNames,
// DisplayNames).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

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

// 0 below the range, SettingLimits[k] above it, v otherwise.
constexpr std::int64_t ClampSetting(int k, std::int64_t v) {
    if (v < 0) return 0;
    const std::int64_t limit = SettingLimits[std::size_t(k)];
    return v > limit ? limit : v;
}

// The light the screen is seen under; the value is the stored filterMode.
enum class Lighting : std::int64_t { BrightSun = 0, Dawn = 1, Cloudy = 2, Icy = 3 };
inline constexpr int kLightingCount = int(SettingLimits[kFilterMode]) + 1;

// The screen that is simulated; the value is the stored displayMode.
enum class DisplayKind : std::int64_t { Mip = 0, Amoled = 1 };
inline constexpr int kDisplayKindCount = int(SettingLimits[kDisplayMode]) + 1;

struct LightSettings {
    std::array<std::int64_t, kSettingCount> values{};

    // By index: for the preset file and the clamping.
    std::int64_t& operator[](int k) { return values[std::size_t(k)]; }
    std::int64_t operator[](int k) const { return values[std::size_t(k)]; }

    Lighting Light() const { return Lighting(values[kFilterMode]); }
    bool FiltersOff() const { return values[kFiltersOff] != 0; }
    bool AutoUpdate() const { return values[kAutoUpdate] != 0; }
    std::int64_t Intensity() const { return values[kIntensity]; }
    std::int64_t Scale() const { return values[kScale]; }  // 255 = full size
    std::int64_t Blur() const { return values[kBlur]; }
    DisplayKind Display() const { return DisplayKind(values[kDisplayMode]); }
    std::int64_t BlueFilter() const { return values[kBlueFilter]; }

    void SetLight(Lighting light) { Set(kFilterMode, std::int64_t(light)); }
    void SetFiltersOff(bool off) { Set(kFiltersOff, off ? 1 : 0); }
    void SetAutoUpdate(bool on) { Set(kAutoUpdate, on ? 1 : 0); }
    void SetIntensity(std::int64_t v) { Set(kIntensity, v); }
    void SetScale(std::int64_t v) { Set(kScale, v); }
    void SetBlur(std::int64_t v) { Set(kBlur, v); }
    void SetDisplay(DisplayKind display) { Set(kDisplayMode, std::int64_t(display)); }
    void SetBlueFilter(std::int64_t v) { Set(kBlueFilter, v); }

    friend bool operator==(const LightSettings&, const LightSettings&) = default;

  private:
    void Set(int k, std::int64_t v) { values[std::size_t(k)] = ClampSetting(k, v); }
};

// The names of one value of an enum: as the viewer's status line shows it
// and as a command-line option takes it.
template <typename Kind>
struct KindNames {
    Kind kind;
    std::string_view shown;
    std::string_view option;
};

// In value order: entry i names the value i.
inline constexpr std::array<KindNames<Lighting>, kLightingCount> LightingNames = {{
    {Lighting::BrightSun, "bright sun", "bright-sun"},
    {Lighting::Dawn, "dawn", "dawn"},
    {Lighting::Cloudy, "cloudy", "cloudy"},
    {Lighting::Icy, "icy", "icy"},
}};
inline constexpr std::array<KindNames<DisplayKind>, kDisplayKindCount> DisplayNames = {{
    {DisplayKind::Mip, "MIP (Memory in Pixel)", "mip"},
    {DisplayKind::Amoled, "Amoled", "amoled"},
}};

template <typename Kind, std::size_t N>
constexpr bool InValueOrder(const std::array<KindNames<Kind>, N>& names) {
    for (std::size_t i = 0; i < N; ++i)
        if (std::size_t(names[i].kind) != i) return false;
    return true;
}
static_assert(InValueOrder(LightingNames) && InValueOrder(DisplayNames));

// The names of `kind`; a value outside the enum's range is named as the
// nearest one inside it.
template <typename Kind, std::size_t N>
constexpr const KindNames<Kind>& NamesOf(const std::array<KindNames<Kind>, N>& names, Kind kind) {
    const std::int64_t i = std::int64_t(kind);
    return names[i < 0 ? 0 : i >= std::int64_t(N) ? N - 1 : std::size_t(i)];
}
constexpr const KindNames<Lighting>& NamesOf(Lighting light) {
    return NamesOf(LightingNames, light);
}
constexpr const KindNames<DisplayKind>& NamesOf(DisplayKind display) {
    return NamesOf(DisplayNames, display);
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
