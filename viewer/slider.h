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

// The target in 0..3; anything else counts as intensity.
inline std::int64_t SliderTargetOf(const LoopState& loop) {
    return loop.sliderTarget >= kTargetIntensity && loop.sliderTarget <= kTargetSeverity
               ? loop.sliderTarget
               : kTargetIntensity;
}

inline std::int64_t SeverityToSlider(int severity) {
    return std::int64_t(severity) * 255 / kMaxSeverity;
}

inline int SliderToSeverity(std::int64_t value) {
    return int((value * kMaxSeverity + 127) / 255);
}

// The slider value 0..255 of the target.
inline std::int64_t SliderValue(const LoopState& loop, const LightSettings& settings) {
    const std::int64_t target = SliderTargetOf(loop);
    if (target == kTargetSeverity) return SeverityToSlider(loop.vision.severity);
    return settings[kIntensity + int(target)];
}

// Sets the target from a slider value 0..255; true when that changed it.
inline bool SetSliderValue(LoopState& loop, LightSettings& settings, std::int64_t value) {
    const std::int64_t target = SliderTargetOf(loop);
    if (target == kTargetSeverity) {
        const int severity = SliderToSeverity(value);
        if (severity == loop.vision.severity) return false;
        loop.vision.severity = severity;
        return true;
    }
    std::int64_t& setting = settings[kIntensity + int(target)];
    if (setting == value) return false;
    setting = value;
    return true;
}

}  // namespace glintra
