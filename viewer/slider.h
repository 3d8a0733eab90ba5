// slider.h - the value the slider and the '+'/'-' keys work on.
//
// LoopState::sliderTarget chooses it: intensity, scale or blur of the current
// settings (0..255 each), or the colour vision's severity (0..100 %). The
// slider's track always spans 0..255; the severity is shown on it as
// severity * 255 / 100 and set from it rounded to the nearest per cent, so a
// value read back from the knob's place gives the same severity.
//
//   const std::int64_t v = SliderValue(loop, settings);    // where the knob is
//   if (SetSliderValue(loop, settings, 128)) ...            // it moved: redraw
#pragma once

#include <cstdint>

#include "display/light_settings.h"
#include "viewer/loop_state.h"

namespace glintra {

// '+' and '-' step the severity by this much; the other values by 1.
inline constexpr int kSeverityKeyStep = 10;

inline std::int64_t SeverityToSlider(int severity) {
    return std::int64_t(severity) * 255 / kMaxSeverity;
}

inline int SliderToSeverity(std::int64_t value) {
    return int((value * kMaxSeverity + 127) / 255);
}

// The index of the setting a target other than the severity stands for.
inline int SettingOfTarget(SliderTarget target) {
    switch (target) {
        case SliderTarget::Scale:
            return kScale;
        case SliderTarget::Blur:
            return kBlur;
        case SliderTarget::Intensity:
        case SliderTarget::Severity:
            break;
    }
    return kIntensity;
}

// The slider value 0..255 of the target.
inline std::int64_t SliderValue(const LoopState& loop, const LightSettings& settings) {
    switch (loop.sliderTarget) {
        case SliderTarget::Intensity:
            return settings.Intensity();
        case SliderTarget::Scale:
            return settings.Scale();
        case SliderTarget::Blur:
            return settings.Blur();
        case SliderTarget::Severity:
            return SeverityToSlider(loop.vision.severity);
    }
    return settings.Intensity();
}

// Sets the target from a slider value 0..255; true when that changed it.
inline bool SetSliderValue(LoopState& loop, LightSettings& settings, std::int64_t value) {
    const std::int64_t before = SliderValue(loop, settings);
    switch (loop.sliderTarget) {
        case SliderTarget::Intensity:
            settings.SetIntensity(value);
            break;
        case SliderTarget::Scale:
            settings.SetScale(value);
            break;
        case SliderTarget::Blur:
            settings.SetBlur(value);
            break;
        case SliderTarget::Severity: {
            const int severity = SliderToSeverity(value);
            if (severity == loop.vision.severity) return false;
            loop.vision.severity = severity;
            return true;
        }
    }
    return SliderValue(loop, settings) != before;
}

}  // namespace glintra
