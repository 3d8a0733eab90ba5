// vision_figures.h - which colours of a picture run together for whom.
//
// MeasureVision takes the simulated picture (before any colour vision) and
// finds its main colours: the exact colours that cover at least
// minAreaPercent of its pixels, at most kMaxReportedColours of them, largest
// first. For each it gives the colour as protan, deutan and tritan eyes see it
// at the given severity, and it lists every pair of main colours that is at
// least distinctDe apart (CIEDE2000) with normal sight but less than
// confusedDe apart as one of the three sees them, most alike first.
//
//   VisionFigures f = MeasureVision(simulated, 100, ConfusionThresholds{});
//   std::string json = VisionFiguresJson(f, "     ");
#pragma once

#include <array>
#include <string>
#include <vector>

#include "display/colour.h"
#include "display/image.h"
#include "display/vision.h"
#include "tools/glintra-render/render_options.h"

namespace glintra::render {

inline constexpr int kMaxReportedColours = 32;

// The kinds the report compares, in its order.
inline constexpr std::array<VisionKind, 3> kReportedVisions = {
    VisionKind::Protan, VisionKind::Deutan, VisionKind::Tritan};

struct MainColour {
    Colour rgb = 0;  // alpha 0
    double percent = 0;
    std::array<Colour, kReportedVisions.size()> seen{};  // by kReportedVisions
};

struct ColourConfusion {
    VisionKind vision = VisionKind::None;
    Colour a = 0, b = 0;    // a is the larger of the two
    double deltaE = 0;      // with normal sight
    double deltaESeen = 0;  // as `vision` sees them
};

struct VisionFigures {
    int severity = kMaxSeverity;
    ConfusionThresholds thresholds;
    std::vector<MainColour> colours;
    std::vector<ColourConfusion> confusions;
};

VisionFigures MeasureVision(const Image& simulated, int severity,
                            const ConfusionThresholds& thresholds);

// The report's "vision" object; continuation lines start with `indent`.
std::string VisionFiguresJson(const VisionFigures& figures, const std::string& indent);

}  // namespace glintra::render
