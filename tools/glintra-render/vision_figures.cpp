// vision_figures.cpp - main colours and their confusions (see vision_figures.h).
#include "tools/glintra-render/vision_figures.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "display/colour_difference.h"

namespace glintra::render {
namespace {

// Finds a picture's main colours, works out how each looks to the reported kinds of vision, and
// lists the pairs that become hard to tell apart. MeasureVision takes exact counts from
// CountColours, filters, sorts and caps them, converts each colour left to CIELAB for normal sight
// and for each kind, then compares the pairs. counts, normal and seenLab run in parallel: one
// index means the same colour in all three, so counts must not be reordered once the other two are
// filled. VisionFiguresJson writes the result as text.
struct ColourCount {
    Colour rgb;
    std::int64_t pixels;
};

// Pixels start with blue, green, red. A fourth byte is not read, so pixels that differ only there
// count as one colour. The key also serves as an index into a table of 2^24 counters and must stay
// below that.
Colour KeyAt(const std::uint8_t* p) {
    return ComposeColour(p[2], p[1], p[0]);
}

// Every colour of the picture with its number of pixels. Small pictures sort
// their pixels; from 2^24 pixels on, one counter for each possible colour
// takes less memory than that.
std::vector<ColourCount> CountColours(const Image& image) {
    // Widened before multiplying, so that a large picture does not overflow int.
    const std::int64_t pixels = std::int64_t(image.Width()) * image.Height();
    const int bytes = image.BytesPerPixel();
    std::vector<ColourCount> out;
    if (pixels < (std::int64_t(1) << 24)) {
        std::vector<Colour> keys;
        keys.reserve(std::size_t(pixels));
        for (int y = 0; y < image.Height(); ++y) {
            const std::uint8_t* p = image.Row(y);
            for (int x = 0; x < image.Width(); ++x, p += bytes) keys.push_back(KeyAt(p));
        }
        std::sort(keys.begin(), keys.end());
        // Sorting has made equal keys neighbours; i is the start of a run and j one past its end.
        // Keys 5, 5, 9 give {5, 2} and {9, 1}.
        for (std::size_t i = 0; i < keys.size();) {
            std::size_t j = i;
            while (j < keys.size() && keys[j] == keys[i]) ++j;
            out.push_back({keys[i], std::int64_t(j - i)});
            i = j;
        }
        return out;
    }
    // 2^24 counters of 4 bytes are 64 MiB, whatever the size of the picture.
    std::vector<std::uint32_t> counts(std::size_t(1) << 24, 0);
    for (int y = 0; y < image.Height(); ++y) {
        const std::uint8_t* p = image.Row(y);
        for (int x = 0; x < image.Width(); ++x, p += bytes) ++counts[KeyAt(p)];
    }
    for (std::size_t key = 0; key < counts.size(); ++key) {
        if (counts[key] != 0) out.push_back({Colour(key), std::int64_t(counts[key])});
    }
    return out;
}

std::string Hex(Colour c) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out = "#";
    for (unsigned channel : {RedOf(c), GreenOf(c), BlueOf(c)}) {
        // High digit first: 200 is 12 * 16 + 8 and becomes C8.
        out += kDigits[channel >> 4];
        out += kDigits[channel & 15];
    }
    return out;
}

// to_chars takes no notice of the locale, so the separator is a point, as JSON requires. It writes
// no terminator; result.ptr marks the end of the text.
std::string Decimals(double value, int decimals) {
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return std::string(buffer, result.ptr);
}

// The shortest text that reads back as `value` (10, 0.5, 0.125).
std::string Shortest(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

}  // namespace

VisionFigures MeasureVision(const Image& simulated, int severity,
                            const ConfusionThresholds& thresholds) {
    VisionFigures figures;
    figures.severity = severity;
    figures.thresholds = thresholds;
    // An empty picture still reports its severity and thresholds, and the percentage below never
    // divides by zero pixels.
    if (simulated.Empty()) return figures;

    std::vector<ColourCount> counts = CountColours(simulated);
    const double pixels = double(simulated.Width()) * double(simulated.Height());
    std::erase_if(counts, [&](const ColourCount& c) {
        // A colour exactly at the threshold stays: at 0.5 percent of 1000 pixels, 5 pixels are
        // kept (500 < 500 is false) and 4 are dropped.
        return 100.0 * double(c.pixels) < thresholds.minAreaPercent * pixels;
    });
    std::sort(counts.begin(), counts.end(), [](const ColourCount& x, const ColourCount& y) {
        // Equal counts are ordered by colour value, so which colours survive the cap, and in what
        // order, does not depend on how std::sort treats ties.
        return x.pixels != y.pixels ? x.pixels > y.pixels : x.rgb < y.rgb;
    });
    // The cap also bounds the pair loop below: 32 colours make 496 pairs, each compared for up to
    // three kinds.
    if (counts.size() > std::size_t(kMaxReportedColours)) counts.resize(kMaxReportedColours);

    // Each main colour in CIELAB, with normal sight and as each kind sees it.
    constexpr std::size_t kKinds = kReportedVisions.size();
    std::vector<Lab> normal;
    std::vector<std::array<Lab, kKinds>> seenLab;
    for (const ColourCount& c : counts) {
        MainColour main;
        main.rgb = c.rgb;
        main.percent = 100.0 * double(c.pixels) / pixels;
        std::array<Lab, kKinds> labs{};
        for (std::size_t k = 0; k < kKinds; ++k) {
            main.seen[k] = WithoutAlpha(SeeColour(c.rgb, {kReportedVisions[k], severity}));
            // Taken from the colour as stored in `seen`, so the distances belong to the very
            // colours the report shows.
            labs[k] = LabFromColour(main.seen[k]);
        }
        figures.colours.push_back(main);
        normal.push_back(LabFromColour(c.rgb));
        seenLab.push_back(labs);
    }

    for (std::size_t i = 0; i < counts.size(); ++i) {
        // Starting after i visits each pair once and makes `a` the colour with more pixels, or
        // with the lower value when the counts are equal.
        for (std::size_t j = i + 1; j < counts.size(); ++j) {
            const double apart = Ciede2000(normal[i], normal[j]);
            // Colours already close with normal sight are not confused because of the vision kind,
            // so they are left out.
            if (apart < thresholds.distinctDe) continue;
            for (std::size_t k = 0; k < kKinds; ++k) {
                const double seenApart = Ciede2000(seenLab[i][k], seenLab[j][k]);
                // Tested for each kind separately, so one pair can be listed up to three times.
                if (seenApart >= thresholds.confusedDe) continue;
                figures.confusions.push_back(
                    {kReportedVisions[k], counts[i].rgb, counts[j].rgb, apart, seenApart});
            }
        }
    }
    // Stable, so pairs with equal distances keep the order they were found in, larger colours
    // first.
    std::stable_sort(figures.confusions.begin(), figures.confusions.end(),
                     [](const ColourConfusion& x, const ColourConfusion& y) {
                         return x.deltaESeen < y.deltaESeen;
                     });
    return figures;
}

std::string VisionFiguresJson(const VisionFigures& f, const std::string& indent) {
    std::string json = "{\"severity\": " + std::to_string(f.severity) +
                       ", \"distinct_de\": " + Shortest(f.thresholds.distinctDe) +
                       ", \"confused_de\": " + Shortest(f.thresholds.confusedDe) +
                       ", \"min_area_percent\": " + Shortest(f.thresholds.minAreaPercent) + ",\n" +
                       indent + " \"colours\": [";
    for (std::size_t i = 0; i < f.colours.size(); ++i) {
        const MainColour& c = f.colours[i];
        // The separator goes before each entry, so no comma trails the last one, and an empty list
        // closes at once as [].
        json += (i == 0 ? "\n" : ",\n") + indent + "   {\"rgb\": \"" + Hex(c.rgb) +
                "\", \"percent\": " + Decimals(c.percent, 3) + ", \"seen\": {";
        for (std::size_t k = 0; k < kReportedVisions.size(); ++k) {
            // The std::string is needed because two character pointers cannot be joined with +.
            json += std::string(k == 0 ? "" : ", ") + "\"" + VisionName(kReportedVisions[k]) +
                    "\": \"" + Hex(c.seen[k]) + "\"";
        }
        json += "}}";
    }
    json += "],\n" + indent + " \"confusions\": [";
    for (std::size_t i = 0; i < f.confusions.size(); ++i) {
        const ColourConfusion& c = f.confusions[i];
        json += (i == 0 ? "\n" : ",\n") + indent + "   {\"vision\": \"" + VisionName(c.vision) +
                "\", \"a\": \"" + Hex(c.a) + "\", \"b\": \"" + Hex(c.b) +
                "\", \"delta_e\": " + Decimals(c.deltaE, 2) +
                ", \"delta_e_seen\": " + Decimals(c.deltaESeen, 2) + "}";
    }
    return json + "]}";
}

}  // namespace glintra::render
