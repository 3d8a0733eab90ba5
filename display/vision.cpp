// vision.cpp - the colour-vision stage (see vision.h).
//
// The fast path needs no power function per pixel: the decode is a table of
// the 256 linear values, and the encode finds the output byte among the 255
// linear thresholds where the rounded sRGB value steps up (the linear value
// whose encoding is exactly k - 0.5 / 255). A table of 4096 equal buckets of
// the linear range gives the byte at each bucket's start; since the encoding
// rises by at most 0.81 bytes across a bucket, one step past the next
// threshold at most finishes the search.
#include "display/vision.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>

#include "display/simd.h"
#include "display/vision_simd.h"

namespace glintra {
namespace {

// Machado, Oliveira and Fernandes (2009), the published simulation matrices
// for severities 0, 10, ..., 100 %: protanomaly, deuteranomaly, tritanomaly.
constexpr int kTableSteps = 11;
constexpr double kMachado[3][kTableSteps][3][3] = {
    {
        {{1.000000, 0.000000, -0.000000},
         {0.000000, 1.000000, 0.000000},
         {-0.000000, -0.000000, 1.000000}},
        {{0.856167, 0.182038, -0.038205},
         {0.029342, 0.955115, 0.015544},
         {-0.002880, -0.001563, 1.004443}},
        {{0.734766, 0.334872, -0.069637},
         {0.051840, 0.919198, 0.028963},
         {-0.004928, -0.004209, 1.009137}},
        {{0.630323, 0.465641, -0.095964},
         {0.069181, 0.890046, 0.040773},
         {-0.006308, -0.007724, 1.014032}},
        {{0.539009, 0.579343, -0.118352},
         {0.082546, 0.866121, 0.051332},
         {-0.007136, -0.011959, 1.019095}},
        {{0.458064, 0.679578, -0.137642},
         {0.092785, 0.846313, 0.060902},
         {-0.007494, -0.016807, 1.024301}},
        {{0.385450, 0.769005, -0.154455},
         {0.100526, 0.829802, 0.069673},
         {-0.007442, -0.022190, 1.029632}},
        {{0.319627, 0.849633, -0.169261},
         {0.106241, 0.815969, 0.077790},
         {-0.007025, -0.028051, 1.035076}},
        {{0.259411, 0.923008, -0.182420},
         {0.110296, 0.804340, 0.085364},
         {-0.006276, -0.034346, 1.040622}},
        {{0.203876, 0.990338, -0.194214},
         {0.112975, 0.794542, 0.092483},
         {-0.005222, -0.041043, 1.046265}},
        {{0.152286, 1.052583, -0.204868},
         {0.114503, 0.786281, 0.099216},
         {-0.003882, -0.048116, 1.051998}},
    },
    {
        {{1.000000, 0.000000, -0.000000},
         {0.000000, 1.000000, 0.000000},
         {-0.000000, -0.000000, 1.000000}},
        {{0.866435, 0.177704, -0.044139},
         {0.049567, 0.939063, 0.011370},
         {-0.003453, 0.007233, 0.996220}},
        {{0.760729, 0.319078, -0.079807},
         {0.090568, 0.889315, 0.020117},
         {-0.006027, 0.013325, 0.992702}},
        {{0.675425, 0.433850, -0.109275},
         {0.125303, 0.847755, 0.026942},
         {-0.007950, 0.018572, 0.989378}},
        {{0.605511, 0.528560, -0.134071},
         {0.155318, 0.812366, 0.032316},
         {-0.009376, 0.023176, 0.986200}},
        {{0.547494, 0.607765, -0.155259},
         {0.181692, 0.781742, 0.036566},
         {-0.010410, 0.027275, 0.983136}},
        {{0.498864, 0.674741, -0.173604},
         {0.205199, 0.754872, 0.039929},
         {-0.011131, 0.030969, 0.980162}},
        {{0.457771, 0.731899, -0.189670},
         {0.226409, 0.731012, 0.042579},
         {-0.011595, 0.034333, 0.977261}},
        {{0.422823, 0.781057, -0.203881},
         {0.245752, 0.709602, 0.044646},
         {-0.011843, 0.037423, 0.974421}},
        {{0.392952, 0.823610, -0.216562},
         {0.263559, 0.690210, 0.046232},
         {-0.011910, 0.040281, 0.971630}},
        {{0.367322, 0.860646, -0.227968},
         {0.280085, 0.672501, 0.047413},
         {-0.011820, 0.042940, 0.968881}},
    },
    {
        {{1.000000, 0.000000, -0.000000},
         {0.000000, 1.000000, 0.000000},
         {-0.000000, -0.000000, 1.000000}},
        {{0.926670, 0.092514, -0.019184},
         {0.021191, 0.964503, 0.014306},
         {0.008437, 0.054813, 0.936750}},
        {{0.895720, 0.133330, -0.029050},
         {0.029997, 0.945400, 0.024603},
         {0.013027, 0.104707, 0.882266}},
        {{0.905871, 0.127791, -0.033662},
         {0.026856, 0.941251, 0.031893},
         {0.013410, 0.148296, 0.838294}},
        {{0.948035, 0.089490, -0.037526},
         {0.014364, 0.946792, 0.038844},
         {0.010853, 0.193991, 0.795156}},
        {{1.017277, 0.027029, -0.044306},
         {-0.006113, 0.958479, 0.047634},
         {0.006379, 0.248708, 0.744913}},
        {{1.104996, -0.046633, -0.058363},
         {-0.032137, 0.971635, 0.060503},
         {0.001336, 0.317922, 0.680742}},
        {{1.193214, -0.109812, -0.083402},
         {-0.058496, 0.979410, 0.079086},
         {-0.002346, 0.403492, 0.598854}},
        {{1.257728, -0.139648, -0.118081},
         {-0.078003, 0.975409, 0.102594},
         {-0.003316, 0.501214, 0.502102}},
        {{1.278864, -0.125333, -0.153531},
         {-0.084748, 0.957674, 0.127074},
         {-0.000989, 0.601151, 0.399838}},
        {{1.255528, -0.076749, -0.178779},
         {-0.078411, 0.930809, 0.147602},
         {0.004733, 0.691367, 0.303900}},
    },
};

// Luminance weights of linear sRGB: what every channel becomes without colour vision.
constexpr double kLuminance[3] = {0.2126, 0.7152, 0.0722};

// The sRGB curve from 0..1 to linear light, and back.
double DecodeUnit(double c) {
    return c < 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double EncodeUnit(double v) {
    return v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
}

constexpr int kBuckets = 4096;

struct CurveTables {
    std::array<double, 256> linear;  // byte -> linear light
    std::array<double, 257>
        threshold;  // [k]: least linear value shown as byte k ([0] unused, [256] above 1)
    std::array<std::uint8_t, kBuckets + 1> bucketStart;  // the byte of linear value i / kBuckets
};

CurveTables MakeCurveTables() {
    CurveTables t{};
    for (int i = 0; i < 256; ++i) t.linear[i] = DecodeUnit(i / 255.0);
    t.threshold[0] = -1.0;
    for (int k = 1; k < 256; ++k) t.threshold[k] = DecodeUnit((k - 0.5) / 255.0);
    t.threshold[256] = 2.0;
    for (int i = 0; i <= kBuckets; ++i) t.bucketStart[i] = LinearToSrgb(double(i) / kBuckets);
    return t;
}

const CurveTables& Curves() {
    static const CurveTables tables = MakeCurveTables();
    return tables;
}

// The byte of linear value v through the tables (v clipped to 0..1 first).
inline std::uint8_t EncodeByTable(const CurveTables& t, double v) {
    v = std::clamp(v, 0.0, 1.0);
    // A bucket holds at most one threshold, so at most one step is left;
    // taken without a branch, which would go either way.
    const int k = t.bucketStart[int(v * kBuckets)];
    return std::uint8_t(k + int(v >= t.threshold[k + 1]));
}

}  // namespace

namespace simd_vision {

void MapPixelsExact(std::uint8_t* px, int count, int bytesPerPixel, const VisionMatrix& vm) {
    const CurveTables& t = Curves();
    const auto& m = vm.m;
    for (int i = 0; i < count; ++i, px += bytesPerPixel) {
        const double r = t.linear[px[2]], g = t.linear[px[1]], b = t.linear[px[0]];
        const double outR = m[0][0] * r + m[0][1] * g + m[0][2] * b;
        const double outG = m[1][0] * r + m[1][1] * g + m[1][2] * b;
        const double outB = m[2][0] * r + m[2][1] * g + m[2][2] * b;
        px[2] = EncodeByTable(t, outR);
        px[1] = EncodeByTable(t, outG);
        px[0] = EncodeByTable(t, outB);
    }
}

}  // namespace simd_vision

bool ParseVisionKind(std::string_view name, VisionKind& kind) {
    for (int i = 0; i < kVisionKinds; ++i) {
        if (name == VisionName(VisionKind(i))) {
            kind = VisionKind(i);
            return true;
        }
    }
    return false;
}

VisionMatrix VisionMatrixFor(Vision vision) {
    VisionMatrix out{};
    for (int i = 0; i < 3; ++i) out.m[i][i] = 1.0;
    const int severity = std::clamp(vision.severity, 0, kMaxSeverity);
    if (!Vision{vision.kind, severity}.ChangesPixels()) return out;

    if (vision.kind == VisionKind::Mono) {
        const double s = severity / 100.0;
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j)
                out.m[i][j] = (1.0 - s) * (i == j ? 1.0 : 0.0) + s * kLuminance[j];
        }
        return out;
    }
    // Between two published severities, each element is interpolated linearly.
    const auto& table = kMachado[int(vision.kind) - int(VisionKind::Protan)];
    const int low = severity / 10;
    const double w = (severity % 10) / 10.0;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            out.m[i][j] = w == 0.0 ? table[low][i][j]
                                   : (1.0 - w) * table[low][i][j] + w * table[low + 1][i][j];
        }
    }
    return out;
}

double SrgbToLinear(std::uint8_t byte) {
    return DecodeUnit(byte / 255.0);
}

std::uint8_t LinearToSrgb(double linear) {
    const double v = std::clamp(linear, 0.0, 1.0);
    return std::uint8_t(std::floor(EncodeUnit(v) * 255.0 + 0.5));
}

Colour SeeColour(Colour colour, Vision vision) {
    if (!vision.ChangesPixels()) return colour;
    const VisionMatrix vm = VisionMatrixFor(vision);
    const double in[3] = {SrgbToLinear(std::uint8_t(RedOf(colour))),
                          SrgbToLinear(std::uint8_t(GreenOf(colour))),
                          SrgbToLinear(std::uint8_t(BlueOf(colour)))};
    std::uint8_t out[3];
    for (int i = 0; i < 3; ++i) {
        out[i] = LinearToSrgb(vm.m[i][0] * in[0] + vm.m[i][1] * in[1] + vm.m[i][2] * in[2]);
    }
    return ComposeColour(out[0], out[1], out[2], AlphaOf(colour));
}

namespace {

// Maps `count` pixels at px (of `bytesPerPixel` bytes) with the widest path
// this run may use.
void MapSpan(std::uint8_t* px, int count, int bytesPerPixel, const VisionMatrix& vm,
             SimdLevel level) {
#if GLINTRA_HAVE_AVX2
    if (level >= SimdLevel::Avx2) {
        simd_vision::MapRowAvx2(px, count, bytesPerPixel, vm);
        return;
    }
#endif
    (void)level;
    simd_vision::MapPixelsExact(px, count, bytesPerPixel, vm);
}

// Pictures of watch faces hold few colours, in large areas: a direct-mapped
// cache of the colours already seen takes most pixels from a lookup. The
// colours it misses are mapped together, as words. A missed pixel costs
// about twice what the plain mapping does, so a run that brings many colours
// the cache did not hold (noise, a photograph) turns the cache off for the
// next runs, which then go straight through the mapping: for one run at
// first, twice as many each time the cache is found missing again, up to
// kMaxRunsWithoutCache. Colours are counted once however often they recur in
// the run, so a new two-colour dither keeps the cache on. After a run found
// noisy, the cache is tried again on a short run (kProbeRun), so that a noisy
// picture pays little for the trials. A picture that merely starts with many
// new colours so loses little.
//
// A VisionMapper keeps its cache from call to call for as long as the
// matrix stays the same (see vision.h).
using simd_vision::CacheSlot;
using simd_vision::kCacheBits;
using simd_vision::kNoColour;
constexpr int kRun = 256;
constexpr int kProbeRun = 32;
constexpr int kMaxRunsWithoutCache = 31;

}  // namespace

struct VisionMapper::Cache {
    std::uint64_t entries[1 << kCacheBits];  // see CacheSlot
    // What the entries were mapped through. It starts as the identity,
    // which no area is mapped through, so the first Begin empties the cache.
    VisionMatrix matrix = VisionMatrixFor(Vision{});
    int pixelsWithoutCache = 0;  // the next pixels go straight through the mapping
    int runsWithoutCache = 1;    // how many runs the next noisy run turns it off for
    bool probing = true;         // the next cached run is a short one (kProbeRun)

    // Ready for an area mapped through `vm`: emptied if the matrix differs
    // from the last one, bit for bit.
    void Begin(const VisionMatrix& vm) {
        if (std::memcmp(&matrix, &vm, sizeof vm) != 0) {
            std::fill(std::begin(entries), std::end(entries), std::uint64_t(kNoColour));
            matrix = vm;
        }
        pixelsWithoutCache = 0;
        runsWithoutCache = 1;
        probing = true;
    }

    // After a run of `count` pixels that brought `newColours` colours.
    void Judge(int count, int newColours) {
        if (2 * newColours > count) {
            pixelsWithoutCache = runsWithoutCache * kRun;
            runsWithoutCache = std::min(2 * runsWithoutCache, kMaxRunsWithoutCache);
            probing = true;
        } else {
            runsWithoutCache = 1;
            probing = false;
        }
    }
};

namespace {

using ColourCache = VisionMapper::Cache;

inline std::uint32_t LoadColour(const std::uint8_t* p) {
    std::uint16_t low;
    std::memcpy(&low, p, 2);
    return std::uint32_t(low) | std::uint32_t(p[2]) << 16;
}
inline void StoreColour(std::uint8_t* p, std::uint32_t c) {
    const auto low = std::uint16_t(c);
    std::memcpy(p, &low, 2);
    p[2] = std::uint8_t(c >> 16);
}

// Looks up `count` pixels at px: each one found is replaced by its mapped
// colour, every other is left as it was and its index written to missAt.
// Returns how many were missed.
int LookUpRun(std::uint8_t* px, int count, int bytesPerPixel, SimdLevel level,
              const ColourCache& cache, std::uint16_t* missAt) {
    int missed = 0, i = 0;
#if GLINTRA_HAVE_AVX2
    if (level >= SimdLevel::Avx2) {
        missed = simd_vision::LookUpBlocksAvx2(px, count / 8, bytesPerPixel, cache.entries, missAt);
        i = count / 8 * 8;
    }
#endif
    (void)level;
    // Every pixel is looked up: a test for a repeat of its neighbour would be
    // a branch that goes either way half the time.
    for (; i < count; ++i) {
        std::uint8_t* p = px + i * bytesPerPixel;
        const std::uint32_t key = LoadColour(p);
        const std::uint64_t entry = cache.entries[CacheSlot(key)];
        if (std::uint32_t(entry) == key) {
            StoreColour(p, std::uint32_t(entry >> 32));
        } else {
            missAt[missed++] = std::uint16_t(i);
        }
    }
    return missed;
}

// One run of at most kRun pixels through the cache; judges whether the next
// runs should use it.
void MapRunCached(std::uint8_t* px, int count, int bytesPerPixel, const VisionMatrix& vm,
                  SimdLevel level, ColourCache& cache) {
    std::uint16_t missAt[kRun];  // the pixels that missed
    const int pixelsMissed = LookUpRun(px, count, bytesPerPixel, level, cache, missAt);
    if (pixelsMissed == 0) {
        cache.Judge(count, 0);
        return;
    }
    // Their distinct colours (a repeat of the one before counted once) as
    // 4-byte pixels, mapped together.
    std::uint8_t missed[kRun * 4];
    std::uint16_t missColour[kRun];  // which of `missed` each missed pixel is
    int colours = 0;
    std::uint32_t lastMissed = kNoColour;
    for (int j = 0; j < pixelsMissed; ++j) {
        const std::uint32_t key = LoadColour(px + missAt[j] * bytesPerPixel);
        if (key != lastMissed) {
            StoreColour(missed + 4 * colours, key);
            missed[4 * colours + 3] = 0;
            ++colours;
            lastMissed = key;
        }
        missColour[j] = std::uint16_t(colours - 1);
    }
    std::uint8_t before[kRun * 4];
    std::memcpy(before, missed, std::size_t(colours) * 4);
    MapSpan(missed, colours, 4, vm, level);
    // A colour that recurs in the run was mapped more than once; it is new
    // only the first time it goes in.
    int newColours = 0;
    for (int j = 0; j < colours; ++j) {
        const std::uint32_t key = LoadColour(before + 4 * j);
        std::uint64_t& entry = cache.entries[CacheSlot(key)];
        newColours += std::uint32_t(entry) != key;
        entry = key | std::uint64_t(LoadColour(missed + 4 * j)) << 32;
    }
    for (int j = 0; j < pixelsMissed; ++j) {
        StoreColour(px + missAt[j] * bytesPerPixel, LoadColour(missed + 4 * missColour[j]));
    }
    cache.Judge(count, newColours);
}

}  // namespace

Colour ApplyVisionToColour(Colour colour, Vision vision) {
    std::uint8_t pixel[4] = {std::uint8_t(BlueOf(colour)), std::uint8_t(GreenOf(colour)),
                             std::uint8_t(RedOf(colour)), std::uint8_t(AlphaOf(colour))};
    if (vision.ChangesPixels()) simd_vision::MapPixelsExact(pixel, 1, 4, VisionMatrixFor(vision));
    return ComposeColour(pixel[2], pixel[1], pixel[0], pixel[3]);
}

VisionMapper::VisionMapper() = default;
VisionMapper::~VisionMapper() = default;
VisionMapper::VisionMapper(VisionMapper&&) noexcept = default;
VisionMapper& VisionMapper::operator=(VisionMapper&&) noexcept = default;

VisionMapper::Cache& VisionMapper::Colours() {
    if (!cache_) cache_ = std::make_unique<Cache>();
    return *cache_;
}

void VisionMapper::Apply(Image& image, Vision vision) {
    ApplyToArea(image, vision, 0, 0, image.Width(), image.Height());
}

void VisionMapper::ApplyToArea(Image& image, Vision vision, int left, int top, int width,
                               int height) {
    // In 64 bits, so that no far corner overflows.
    const int x0 = std::max(left, 0), y0 = std::max(top, 0);
    const int x1 =
        int(std::min<std::int64_t>(image.Width(), std::int64_t(left) + std::max(width, 0)));
    const int y1 =
        int(std::min<std::int64_t>(image.Height(), std::int64_t(top) + std::max(height, 0)));
    if (!vision.ChangesPixels() || x0 >= x1 || y0 >= y1) return;
    const VisionMatrix vm = VisionMatrixFor(vision);
    const SimdLevel level = ActiveSimdLevel();
    const int bytes = image.BytesPerPixel();
    ColourCache& cache = Colours();
    cache.Begin(vm);
    for (int y = y0; y < y1; ++y) {
        std::uint8_t* row = image.Row(y);
        for (int x = x0; x < x1;) {
            std::uint8_t* px = row + std::size_t(x) * bytes;
            if (cache.pixelsWithoutCache > 0) {
                const int count = std::min(cache.pixelsWithoutCache, x1 - x);
                MapSpan(px, count, bytes, vm, level);
                cache.pixelsWithoutCache -= count;
                x += count;
                continue;
            }
            const int count = std::min(cache.probing ? kProbeRun : kRun, x1 - x);
            MapRunCached(px, count, bytes, vm, level, cache);
            x += count;
        }
    }
}

void ApplyVision(Image& image, Vision vision) {
    VisionMapper().Apply(image, vision);
}

void ApplyVisionToArea(Image& image, Vision vision, int left, int top, int width, int height) {
    VisionMapper().ApplyToArea(image, vision, left, top, width, height);
}

}  // namespace glintra
