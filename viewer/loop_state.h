// loop_state.h - the state of the main loop and the fixed canvas geometry.
//
// The loop owns one LoopState for the whole run. Command and pointer handlers
// change it and set redrawRequest; the loop alone renders, at the end of an
// iteration. The overlay and the shortcut panel read it while drawing.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "display/vision.h"

namespace glintra {

// What the end of a loop iteration must do.
enum class Redraw {
    None,
    Render,
    FirstFrame,  // render, then show the viewer window
    ClosePanel,  // close the panel, then render
};

// Which setting the slider and the '+'/'-' keys act on: a value of the
// current settings (intensity, scale, blur), or the colour vision's severity.
enum class SliderTarget { Intensity, Scale, Blur, Severity };

// Pointer drag states.
enum class DragMode { Idle, Slider, Window };

inline constexpr std::int64_t kStatusTicks = 6;

struct LoopState {
    Redraw redrawRequest = Redraw::FirstFrame;
    std::string statusText;
    std::int64_t statusCountdown = 0;
    bool panelVisible = false;
    DragMode dragMode = DragMode::Idle;
    std::int64_t pressZone = -1;
    bool closeHover = false;
    std::int64_t dragAnchorX = 0;
    std::int64_t dragAnchorY = 0;
    bool onTop = true;
    bool captionShown = false;
    SliderTarget sliderTarget = SliderTarget::Intensity;
    SliderTarget lastSliderTarget = SliderTarget::Intensity;
    bool recording = false;  // while captures are being recorded (the bar shows a mark)
    // The always-on meter: on while it runs, its line above the bar (red once
    // a rule is broken) and its heat map shown in place of the picture. None
    // of it is saved.
    bool meter = false;
    std::string meterLine;
    bool meterBroken = false;
    bool meterHeatmap = false;
    // The colour vision the picture is shown through; kept in the preset file
    // beside the slots, never in one.
    Vision vision;

    // Asks the end of the iteration for a render (Redraw::Render) or a render
    // that closes the panel (Redraw::ClosePanel). A pending first frame keeps
    // its request to show the window, and a pending panel close is not
    // weakened to a plain render.
    void Request(Redraw value) {
        if (redrawRequest == Redraw::FirstFrame) return;
        if (value == Redraw::Render && redrawRequest == Redraw::ClosePanel) return;
        redrawRequest = value;
    }

    // Sets the status line: text, a count of six timer ticks, the panel
    // closed, and a render that closes the panel.
    void SetStatus(std::string text) {
        statusText = std::move(text);
        statusCountdown = kStatusTicks;
        panelVisible = false;
        Request(Redraw::ClosePanel);
    }
};

// The canvas geometry, fixed at start-up from the simulator's client size.
struct CanvasGeometry {
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::int64_t barTop = 0;  // height - 50
    std::int64_t sliderLeft = 75;
    std::int64_t sliderLength = 0;  // width - 90
    std::int64_t panelLineGap = 4;  // 4 up to 400 rows, 7 up to 600, 13 above
    std::int64_t panelTop = 40;     // 40 up to 400 columns, else 200

    static constexpr std::int64_t kBarHeight = 50;

    static CanvasGeometry For(std::int64_t width, std::int64_t height) {
        CanvasGeometry g;
        g.width = width;
        g.height = height;
        g.barTop = height - kBarHeight;
        g.sliderLength = width - 90;
        g.panelLineGap = height <= 400 ? 4 : height <= 600 ? 7 : 13;
        g.panelTop = width <= 400 ? 40 : 200;
        return g;
    }
};

}  // namespace glintra
