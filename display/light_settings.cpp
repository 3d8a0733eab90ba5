// light_settings.cpp - start values and preset copies (see light_settings.h).
#include "display/light_settings.h"

namespace glintra {

void PresetTable::SetStartValues() {
    slots_ = {};
    slots_[0].SetLight(Lighting::BrightSun);
    slots_[0].SetIntensity(128);
}

void LoadPreset(PresetTable& table, int n) {
    table.Current() = table.Slot(n);
}

void SavePreset(PresetTable& table, int n) {
    table.Slot(n) = table.Current();
}

}  // namespace glintra
