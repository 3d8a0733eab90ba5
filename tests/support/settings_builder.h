// settings_builder.h - a settings record for a test, each value written by its name.
//
//   const LightSettings dawn =
//       Settings().Light(Lighting::Dawn).Intensity(128).Scale(105).Blur(20).Amoled();
//
// Every value not named is 0, as in a preset slot never saved (so the
// picture is at its smallest size unless Scale or FullSize is named). The
// values go through the record's setters, so they stay inside their bounds;
// a test that needs a value outside them writes it by index.
#pragma once

#include <cstdint>

#include "display/light_settings.h"

namespace glintra::test_support {

class Settings {
  public:
    Settings& Light(Lighting light) {
        s_.SetLight(light);
        return *this;
    }
    Settings& FiltersOff(bool off = true) {
        s_.SetFiltersOff(off);
        return *this;
    }
    Settings& AutoUpdate(bool on = true) {
        s_.SetAutoUpdate(on);
        return *this;
    }
    Settings& Intensity(std::int64_t v) {
        s_.SetIntensity(v);
        return *this;
    }
    Settings& Scale(std::int64_t v) {
        s_.SetScale(v);
        return *this;
    }
    Settings& FullSize() { return Scale(SettingLimits[kScale]); }
    Settings& Blur(std::int64_t v) {
        s_.SetBlur(v);
        return *this;
    }
    Settings& Display(DisplayKind display) {
        s_.SetDisplay(display);
        return *this;
    }
    Settings& Amoled() { return Display(DisplayKind::Amoled); }
    Settings& BlueFilter(std::int64_t level) {
        s_.SetBlueFilter(level);
        return *this;
    }

    const LightSettings& Get() const { return s_; }
    operator LightSettings() const { return s_; }

  private:
    LightSettings s_;
};

}  // namespace glintra::test_support
