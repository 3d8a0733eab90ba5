// expect_colours.cpp - what the portable core shows for each block of the stand-in's test pattern.
//
// The end-to-end tests compare pixels on the screen with this tool's output,
// so the expected values come from the core's own tables and mapping, never
// from numbers copied into a test. The settings are those of a first run, or
// slot 0 of a preset file read with the viewer's own reader, seen through the
// colour vision that file keeps (its "Vision" key), as the viewer shows them.
//
//   expect-colours [--size WxH] [--ini Glintra.ini] [--flipped]
//
// Output, colours as 0xBBGGRR (red in the low byte), positions in canvas
// pixels:
//   shown X Y W H                the rectangle the picture is drawn in
//   background COLOUR            the colour around a reduced picture
//   block I X Y SOURCE EXPECTED MARGIN
// X Y is a sample point inside block I, clear of the overlay (close cross,
// bar and status line); MARGIN is its distance in shown pixels to the block's
// nearest edge. The first line of a block is its middle; at full size the
// block's corners follow, with MARGIN 0. At a block's inside the blur and a smooth reduction keep
// the mapped colour, so EXPECTED is the colour the pixel must have there.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "display/frame.h"
#include "display/frame_tables.h"
#include "display/light_settings.h"
#include "display/palettes.h"
#include "display/pixel_map.h"
#include "display/vision.h"
#include "settings/preset_file.h"
#include "tools/standin-sim/test_pattern.h"

namespace {

using glintra::Colour;

struct Options {
    int width = 416;
    int height = 416;
    std::string ini;
    bool flipped = false;
};

int Usage(const char* problem) {
    if (problem) std::fprintf(stderr, "expect-colours: %s\n", problem);
    std::fprintf(problem ? stderr : stdout,
                 "usage: expect-colours [--size WxH] [--ini FILE] [--flipped]\n");
    return problem ? 2 : 0;
}

bool ParseSize(const char* text, int& w, int& h) {
    char* end = nullptr;
    const long a = std::strtol(text, &end, 10);
    if (*end != 'x') return false;
    const long b = std::strtol(end + 1, &end, 10);
    if (*end != '\0' || a <= 0 || b <= 0 || a > 10000 || b > 10000) return false;
    w = int(a);
    h = int(b);
    return true;
}

// The mapped colour of one source colour under the settings: unchanged with
// the filters off, else the MIP or AMOLED filter over this frame's tables.
Colour MappedColour(const glintra::FrameTables& tables, const glintra::LightSettings& s,
                    Colour source) {
    if (s.FiltersOff()) return source;
    const Colour target = source | 0xFF000000u;
    const Colour mapped = s.Display() == glintra::DisplayKind::Mip
                              ? glintra::MipFilter(&tables, 0, 0, 0, target)
                              : glintra::AmoledFilter(&tables, 0, 0, 0, target);
    return glintra::WithoutAlpha(mapped);
}

int Clamp(int v, int lo, int hi) {
    return v < lo ? lo : v > hi ? hi : v;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (!std::strcmp(argv[i], "--help")) return Usage(nullptr);
        if (!std::strcmp(argv[i], "--flipped")) {
            o.flipped = true;
        } else if (!std::strcmp(argv[i], "--size") && hasValue) {
            if (!ParseSize(argv[++i], o.width, o.height)) return Usage("--size wants WxH");
        } else if (!std::strcmp(argv[i], "--ini") && hasValue) {
            o.ini = argv[++i];
        } else {
            return Usage((std::string("unknown or incomplete option ") + argv[i]).c_str());
        }
    }

    glintra::PresetTable table;
    table.SetStartValues();
    glintra::LightSettings settings = table.Current();
    glintra::Vision vision;
    if (!o.ini.empty()) {
        std::string error;
        if (!glintra::ReadPresetSlot(o.ini, 0, settings, error) ||
            !glintra::ReadPresetVision(o.ini, vision, error)) {
            std::fprintf(stderr, "expect-colours: %s\n", error.c_str());
            return 2;
        }
    }
    // A colour as the chosen vision shows it.
    glintra::VisionMapper mapper;
    const auto seen = [&vision, &mapper](Colour c) {
        glintra::Image pixel(1, 1, 24);
        pixel.SetPixel(0, 0, c);
        mapper.Apply(pixel, vision);
        return pixel.Pixel(0, 0) & 0xFFFFFFu;
    };

    glintra::ColourTables colours;
    glintra::BuildColourTables(colours);
    glintra::FrameTables frame;
    glintra::BuildFramePalette(colours, settings.Light(), settings.Intensity(),
                               settings.BlueFilter(), frame);
    glintra::BuildLevelLut(settings.BlueFilter(), frame);

    const int W = o.width, H = o.height;
    const bool full = settings.Scale() > 254;
    const glintra::ShownSize shown =
        full ? glintra::ShownSize{W, H} : glintra::ShownSizeFor(settings.Scale(), W, H);
    const int left = (W - shown.width) / 2, top = (H - shown.height) / 2;
    std::printf("shown %d %d %d %d\n", left, top, shown.width, shown.height);
    std::printf("background 0x%06X\n",
                full ? 0u : seen(glintra::BackgroundColour(frame, settings.FiltersOff())));

    // Keep sample points off the overlay: the close zone in the top right
    // corner and everything from the status line down.
    const int lowestRow = H - 50 - 36 - 4;
    for (int i = 0; i < glintra::standin::kPatternBlocks; ++i) {
        const auto b = glintra::standin::PatternBlockAt(W, H, i, o.flipped);
        // The block in shown coordinates.
        const int x0 = left + b.x * shown.width / W, x1 = left + (b.x + b.width) * shown.width / W;
        const int y0 = top + b.y * shown.height / H, y1 = top + (b.y + b.height) * shown.height / H;
        int x = (x0 + x1) / 2, y = (y0 + y1) / 2;
        if (y > lowestRow) y = Clamp(lowestRow, y0, y1 - 1);
        if (x > W - 62 && y < 62) y = Clamp(62, y0, y1 - 1);
        int margin = x - x0;
        for (int m : {x1 - 1 - x, y - y0, y1 - 1 - y}) margin = m < margin ? m : margin;
        const Colour expected = seen(MappedColour(frame, settings, b.colour));
        std::printf("block %d %d %d 0x%06X 0x%06X %d\n", i, x, y, b.colour, expected, margin);

        // At full size a block's corner pixels are exact too, and they show at
        // once whether the capture is shifted against the picture by even one
        // pixel. They are left out with the blur on (margin 0) and where the
        // overlay covers them.
        if (!full) continue;
        const int right = b.x + b.width - 1, bottom = b.y + b.height - 1;
        for (const auto& [cx, cy] : {std::pair{b.x, b.y}, std::pair{right, b.y},
                                     std::pair{b.x, bottom}, std::pair{right, bottom}}) {
            const bool underCross = cx >= W - 60 && cx <= W - 10 && cy >= 10 && cy <= 60;
            if (cy > lowestRow || underCross) continue;
            std::printf("block %d %d %d 0x%06X 0x%06X 0\n", i, cx, cy, b.colour, expected);
        }
    }
    return 0;
}
