// colour_difference.cpp - CIELAB and CIEDE2000 (see colour_difference.h).
#include "display/colour_difference.h"

#include <cmath>
#include <numbers>

#include "display/vision.h"

namespace glintra {
namespace {

// Turns a colour into Lab by linear light and white-relative XYZ, then measures the distance
// between two Lab values. The difference works in stages: a is rescaled, chroma and hue are
// derived from it, and the lightness, chroma and hue gaps are weighted by the pair's means. Hue
// angles stay in radians throughout, and nothing is kept between calls.
constexpr double kXyzFromRgb[3][3] = {
    {0.412453, 0.357580, 0.180423}, {0.212671, 0.715160, 0.072169}, {0.019334, 0.119193, 0.950227}};
constexpr double kWhite[3] = {0.95047, 1.0, 1.08883};

// The CIELAB companding of a white-relative tristimulus value.
double LabCurve(double t) {
    // The linear piece meets the cube root at the threshold (both about 0.2069) and gives 16/116
    // at t = 0, so black gets L = 0.
    return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0;
}

constexpr double kPi = std::numbers::pi;

double Radians(double degrees) {
    return degrees * kPi / 180.0;
}

// The hue angle of (a, b) in 0..2 pi; 0 for the neutral axis.
double HueAngle(double a, double b) {
    if (a == 0.0 && b == 0.0) return 0.0;
    const double h = std::atan2(b, a);
    return h < 0.0 ? h + 2.0 * kPi : h;
}

// (c^7 / (c^7 + 25^7))^(1/2), the weight both G and the rotation term use.
double ChromaWeight(double c) {
    const double c7 = std::pow(c, 7.0);
    return std::sqrt(c7 / (c7 + std::pow(25.0, 7.0)));
}

}  // namespace

Lab LabFromColour(Colour colour) {
    const double rgb[3] = {SrgbToLinear(std::uint8_t(RedOf(colour))),
                           SrgbToLinear(std::uint8_t(GreenOf(colour))),
                           SrgbToLinear(std::uint8_t(BlueOf(colour)))};
    double f[3];
    for (int i = 0; i < 3; ++i) {
        const double xyz =
            kXyzFromRgb[i][0] * rgb[0] + kXyzFromRgb[i][1] * rgb[1] + kXyzFromRgb[i][2] * rgb[2];
        f[i] = LabCurve(xyz / kWhite[i]);
    }
    return {116.0 * f[1] - 16.0, 500.0 * (f[0] - f[1]), 200.0 * (f[1] - f[2])};
}

double Ciede2000(const Lab& first, const Lab& second) {
    // a is stretched by the mean chroma, then chroma and hue are taken anew.
    const double chromaMean = 0.5 * (std::hypot(first.a, first.b) + std::hypot(second.a, second.b));
    // g falls from 0.5 for greys towards 0 for strong colours; at a mean chroma of 25 it is about
    // 0.146.
    const double g = 0.5 * (1.0 - ChromaWeight(chromaMean));
    const double a1 = (1.0 + g) * first.a, a2 = (1.0 + g) * second.a;
    const double c1 = std::hypot(a1, first.b), c2 = std::hypot(a2, second.b);
    const double h1 = HueAngle(a1, first.b), h2 = HueAngle(a2, second.b);
    // With a chroma of zero the hue has no meaning, so the hue steps below must skip their
    // wrapping and averaging.
    const bool neutral = c1 * c2 == 0.0;

    const double dL = second.L - first.L;
    const double dC = c2 - c1;
    // The gap is taken the short way round: hues of 350 and 20 degrees give -330, which becomes
    // 30.
    double dh = h2 - h1;
    if (neutral) {
        dh = 0.0;
    } else if (dh > kPi) {
        dh -= 2.0 * kPi;
    } else if (dh < -kPi) {
        dh += 2.0 * kPi;
    }
    const double dH = 2.0 * std::sqrt(c1 * c2) * std::sin(dh / 2.0);

    const double lMean = 0.5 * (first.L + second.L);
    const double cMean = 0.5 * (c1 + c2);
    double hMean = h1 + h2;
    if (!neutral) {
        // Hues over half a turn apart need their mean moved across zero: 350 and 20 degrees sum to
        // 370, become 10, and average 5.
        if (std::fabs(h1 - h2) > kPi) hMean += hMean < 2.0 * kPi ? 2.0 * kPi : -2.0 * kPi;
        hMean *= 0.5;
    }
    const double t = 1.0 - 0.17 * std::cos(hMean - Radians(30)) + 0.24 * std::cos(2.0 * hMean) +
                     0.32 * std::cos(3.0 * hMean + Radians(6)) -
                     0.20 * std::cos(4.0 * hMean - Radians(63));
    const double lOff = (lMean - 50.0) * (lMean - 50.0);
    const double sL = 1.0 + 0.015 * lOff / std::sqrt(20.0 + lOff);
    const double sC = 1.0 + 0.045 * cMean;
    const double sH = 1.0 + 0.015 * cMean * t;
    const double hueOff = (hMean * 180.0 / kPi - 275.0) / 25.0;
    const double rotation = Radians(30) * std::exp(-hueOff * hueOff);
    // Strongest near a mean hue of 275 degrees; its size stays below 2.
    const double rT = -std::sin(2.0 * rotation) * 2.0 * ChromaWeight(cMean);

    const double lTerm = dL / sL, cTerm = dC / sC, hTerm = dH / sH;
    const double sum = lTerm * lTerm + cTerm * cTerm + hTerm * hTerm + rT * cTerm * hTerm;
    // Rounding could leave a tiny negative sum, which the square root must not see.
    return std::sqrt(sum > 0.0 ? sum : 0.0);
}

}  // namespace glintra
