// test_pattern.h - the fixed test pattern of the stand-in simulator.
//
// With --pattern the stand-in fills its client area with a 4 x 4 grid of solid
// blocks in the colours below (block i is column i % 4, row i / 4). The colours
// cover the corners of the colour cube, greys on both sides of the MIP level
// boundaries (63/64, 127/128, 191/192) and a few mixed colours, so that the
// pictures the viewer shows can be compared block by block with what the
// portable core maps them to. After a flip (see StandInOptions::flipFile) block i
// shows the colour of block 15 - i instead.
//
// This header is portable: the stand-in (Win32) and the expectation tool
// (native, tools/expect-colours) both include it, so the colours have one home.
//
//   PatternBlock b = PatternBlockAt(416, 416, 5);   // x, y, w, h, colour
#pragma once

#include <array>

#include "display/colour.h"

namespace glintra::standin {

inline constexpr int kPatternColumns = 4;
inline constexpr int kPatternRows = 4;
inline constexpr int kPatternBlocks = kPatternColumns * kPatternRows;

// Colour values (red in the low byte), in block order.
inline constexpr std::array<Colour, kPatternBlocks> kPatternColours = {
    ComposeColour(0, 0, 0),       ComposeColour(255, 0, 0),      // black, red
    ComposeColour(0, 255, 0),     ComposeColour(0, 0, 255),      // green, blue
    ComposeColour(255, 255, 0),   ComposeColour(0, 255, 255),    // yellow, cyan
    ComposeColour(255, 0, 255),   ComposeColour(63, 63, 63),     // magenta, grey below 64
    ComposeColour(64, 64, 64),    ComposeColour(127, 128, 191),  // grey at 64, level edges
    ComposeColour(192, 191, 128), ComposeColour(18, 19, 252),    // AMOLED level edges
    ComposeColour(253, 104, 40),  ComposeColour(200, 120, 60),   // orange tones
    ComposeColour(30, 90, 150),   ComposeColour(255, 255, 255),  // steel blue, white
};

struct PatternBlock {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    Colour colour = 0;
};

// Block `index` of a client area of width x height pixels. The grid divides the
// area as evenly as integers allow; the last row and column take the remainder.
constexpr PatternBlock PatternBlockAt(int width, int height, int index, bool flipped = false) {
    const int column = index % kPatternColumns;
    const int row = index / kPatternColumns;
    PatternBlock b;
    b.x = column * width / kPatternColumns;
    b.y = row * height / kPatternRows;
    b.width = (column + 1) * width / kPatternColumns - b.x;
    b.height = (row + 1) * height / kPatternRows - b.y;
    b.colour = kPatternColours[std::size_t(flipped ? kPatternBlocks - 1 - index : index)];
    return b;
}

}  // namespace glintra::standin
