// The colour-vision stage: colours through each model against an outside
// implementation, the untouched cases, and the table path against the literal
// double-precision arithmetic on many colours.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "display/simd.h"
#include "display/vision.h"
#include "display/vision_simd.h"
#include "tests/support/test_images.h"

namespace glintra {
namespace {

// One expected result: a colour, the vision it is looked at through, and the colour that should
// come out. Channels are plain 0 to 255 values and alpha is left out, since the test that reads
// the rows supplies its own. White, black and mid grey map to themselves in the rows of every
// kind, so an error in the balance of the three channels shows up there first.
struct SeenCase {
    VisionKind kind;
    // In percent. A row at 100 is the full effect: for Mono all three output channels are then
    // equal, as with pure red giving 127, 127, 127, while at 33 the same red still comes out as
    // 223, 75, 75.
    int severity;
    unsigned in[3];   // red, green, blue
    unsigned out[3];  // as the model shows it
};

// Worked out by tests/oracle/vision_cases.py with colorspacious.
const SeenCase kSeenCases[] = {
    {VisionKind::Protan, 33, {255, 0, 0}, {204, 76, 0}},
    {VisionKind::Protan, 33, {0, 255, 0}, {187, 241, 0}},
    {VisionKind::Protan, 33, {0, 0, 255}, {0, 59, 255}},
    {VisionKind::Protan, 33, {255, 255, 0}, {255, 250, 0}},
    {VisionKind::Protan, 33, {0, 255, 255}, {169, 247, 255}},
    {VisionKind::Protan, 33, {255, 0, 255}, {188, 96, 255}},
    {VisionKind::Protan, 33, {255, 255, 255}, {255, 255, 255}},
    {VisionKind::Protan, 33, {0, 0, 0}, {0, 0, 0}},
    {VisionKind::Protan, 33, {128, 128, 128}, {128, 128, 128}},
    {VisionKind::Protan, 33, {200, 30, 40}, {160, 66, 36}},
    {VisionKind::Protan, 33, {30, 160, 60}, {117, 152, 58}},
    {VisionKind::Protan, 33, {250, 130, 20}, {216, 141, 0}},
    {VisionKind::Protan, 33, {10, 20, 200}, {0, 50, 201}},
    {VisionKind::Protan, 33, {1, 2, 3}, {1, 2, 3}},
    {VisionKind::Protan, 33, {90, 200, 250}, {137, 197, 251}},
    {VisionKind::Protan, 64, {255, 0, 0}, {162, 90, 0}},
    {VisionKind::Protan, 64, {0, 255, 0}, {231, 234, 0}},
    {VisionKind::Protan, 64, {0, 0, 255}, {0, 76, 255}},
    {VisionKind::Protan, 64, {255, 255, 0}, {255, 247, 0}},
    {VisionKind::Protan, 64, {0, 255, 255}, {209, 243, 255}},
    {VisionKind::Protan, 64, {255, 0, 255}, {123, 116, 255}},
    {VisionKind::Protan, 64, {255, 255, 255}, {255, 255, 255}},
    {VisionKind::Protan, 64, {0, 0, 0}, {0, 0, 0}},
    {VisionKind::Protan, 64, {128, 128, 128}, {128, 128, 128}},
    {VisionKind::Protan, 64, {200, 30, 40}, {128, 76, 36}},
    {VisionKind::Protan, 64, {30, 160, 60}, {144, 148, 55}},
    {VisionKind::Protan, 64, {250, 130, 20}, {191, 145, 0}},
    {VisionKind::Protan, 64, {10, 20, 200}, {0, 62, 203}},
    {VisionKind::Protan, 64, {1, 2, 3}, {1, 2, 3}},
    {VisionKind::Protan, 64, {90, 200, 250}, {159, 197, 252}},
    {VisionKind::Protan, 95, {255, 0, 0}, {117, 95, 0}},
    {VisionKind::Protan, 95, {0, 255, 0}, {255, 230, 0}},
    {VisionKind::Protan, 95, {0, 0, 255}, {0, 87, 255}},
    {VisionKind::Protan, 95, {255, 255, 0}, {255, 244, 0}},
    {VisionKind::Protan, 95, {0, 255, 255}, {234, 242, 255}},
    {VisionKind::Protan, 95, {255, 0, 255}, {0, 126, 255}},
    {VisionKind::Protan, 95, {255, 255, 255}, {255, 255, 255}},
    {VisionKind::Protan, 95, {0, 0, 0}, {0, 0, 0}},
    {VisionKind::Protan, 95, {128, 128, 128}, {128, 128, 128}},
    {VisionKind::Protan, 95, {200, 30, 40}, {94, 79, 38}},
    {VisionKind::Protan, 95, {30, 160, 60}, {160, 145, 50}},
    {VisionKind::Protan, 95, {250, 130, 20}, {169, 146, 0}},
    {VisionKind::Protan, 95, {10, 20, 200}, {0, 70, 204}},
    {VisionKind::Protan, 95, {1, 2, 3}, {2, 2, 3}},
    {VisionKind::Protan, 95, {90, 200, 250}, {173, 197, 252}},
    {VisionKind::Protan, 100, {255, 0, 0}, {109, 95, 0}},
    {VisionKind::Protan, 100, {0, 255, 0}, {255, 229, 0}},
    {VisionKind::Protan, 100, {0, 0, 255}, {0, 89, 255}},
    {VisionKind::Protan, 100, {255, 255, 0}, {255, 244, 0}},
    {VisionKind::Protan, 100, {0, 255, 255}, {237, 242, 255}},
    {VisionKind::Protan, 100, {255, 0, 255}, {0, 127, 255}},
    {VisionKind::Protan, 100, {255, 255, 255}, {255, 255, 255}},
    {VisionKind::Protan, 100, {0, 0, 0}, {0, 0, 0}},
    {VisionKind::Protan, 100, {128, 128, 128}, {128, 128, 128}},
    {VisionKind::Protan, 100, {200, 30, 40}, {88, 79, 38}},
    {VisionKind::Protan, 100, {30, 160, 60}, {162, 145, 49}},
    {VisionKind::Protan, 100, {250, 130, 20}, {166, 146, 0}},
    {VisionKind::Protan, 100, {10, 20, 200}, {0, 71, 205}},
    {VisionKind::Protan, 100, {1, 2, 3}, {2, 2, 3}},
    {VisionKind::Protan, 100, {90, 200, 250}, {175, 197, 252}},
    {VisionKind::Deutan, 33, {255, 0, 0}, {211, 103, 0}},
    {VisionKind::Deutan, 33, {0, 255, 0}, {181, 236, 39}},
    {VisionKind::Deutan, 33, {0, 0, 255}, {0, 47, 254}},
    {VisionKind::Deutan, 33, {255, 255, 0}, {255, 252, 28}},
    {VisionKind::Deutan, 33, {0, 255, 255}, {159, 239, 255}},
    {VisionKind::Deutan, 33, {255, 0, 255}, {194, 112, 253}},
    {VisionKind::Deutan, 33, {255, 255, 255}, {255, 255, 255}},
    {VisionKind::Deutan, 33, {0, 0, 0}, {0, 0, 0}},
    {VisionKind::Deutan, 33, {128, 128, 128}, {128, 128, 128}},
    {VisionKind::Deutan, 33, {200, 30, 40}, {166, 84, 34}},
    {VisionKind::Deutan, 33, {30, 160, 60}, {113, 148, 64}},
    {VisionKind::Deutan, 33, {250, 130, 20}, {222, 152, 11}},
    {VisionKind::Deutan, 33, {10, 20, 200}, {0, 42, 199}},
    {VisionKind::Deutan, 33, {1, 2, 3}, {1, 2, 3}},
    {VisionKind::Deutan, 33, {90, 200, 250}, {130, 192, 250}},
    {VisionKind::Deutan, 64, {255, 0, 0}, {185, 127, 0}},
    {VisionKind::Deutan, 64, {0, 255, 0}, {218, 224, 50}},
    {VisionKind::Deutan, 64, {0, 0, 255}, {0, 57, 253}},
    {VisionKind::Deutan, 64, {255, 255, 0}, {255, 250, 40}},
    {VisionKind::Deutan, 64, {0, 255, 255}, {190, 229, 255}},
    {VisionKind::Deutan, 64, {255, 0, 255}, {149, 138, 251}},
    {VisionKind::Deutan, 64, {255, 255, 255}, {255, 255, 255}},
    {VisionKind::Deutan, 64, {0, 0, 0}, {0, 0, 0}},
    {VisionKind::Deutan, 64, {128, 128, 128}, {128, 128, 128}},
    {VisionKind::Deutan, 64, {200, 30, 40}, {145, 102, 32}},
    {VisionKind::Deutan, 64, {30, 160, 60}, {135, 141, 67}},
    {VisionKind::Deutan, 64, {250, 130, 20}, {206, 164, 11}},
    {VisionKind::Deutan, 64, {10, 20, 200}, {0, 48, 198}},
    {VisionKind::Deutan, 64, {1, 2, 3}, {1, 2, 3}},
    {VisionKind::Deutan, 64, {90, 200, 250}, {144, 186, 250}},
    {VisionKind::Deutan, 95, {255, 0, 0}, {166, 142, 0}},
    {VisionKind::Deutan, 95, {0, 255, 0}, {236, 215, 58}},
    {VisionKind::Deutan, 95, {0, 0, 255}, {0, 61, 252}},
    {VisionKind::Deutan, 95, {255, 255, 0}, {255, 250, 48}},
    {VisionKind::Deutan, 95, {0, 255, 255}, {206, 222, 255}},
    {VisionKind::Deutan, 95, {255, 0, 255}, {111, 153, 250}},
    {VisionKind::Deutan, 95, {255, 255, 255}, {255, 255, 255}},
    {VisionKind::Deutan, 95, {0, 0, 0}, {0, 0, 0}},
    {VisionKind::Deutan, 95, {128, 128, 128}, {128, 128, 128}},
    {VisionKind::Deutan, 95, {200, 30, 40}, {131, 114, 32}},
    {VisionKind::Deutan, 95, {30, 160, 60}, {147, 136, 68}},
    {VisionKind::Deutan, 95, {250, 130, 20}, {196, 172, 15}},
    {VisionKind::Deutan, 95, {10, 20, 200}, {0, 51, 197}},
    {VisionKind::Deutan, 95, {1, 2, 3}, {1, 2, 3}},
    {VisionKind::Deutan, 95, {90, 200, 250}, {152, 182, 249}},
    {VisionKind::Deutan, 100, {255, 0, 0}, {163, 144, 0}},
    {VisionKind::Deutan, 100, {0, 255, 0}, {239, 214, 58}},
    {VisionKind::Deutan, 100, {0, 0, 255}, {0, 61, 251}},
    {VisionKind::Deutan, 100, {255, 255, 0}, {255, 250, 49}},
    {VisionKind::Deutan, 100, {0, 255, 255}, {208, 221, 255}},
    {VisionKind::Deutan, 100, {255, 0, 255}, {104, 155, 250}},
    {VisionKind::Deutan, 100, {255, 255, 255}, {255, 255, 255}},
    {VisionKind::Deutan, 100, {0, 0, 0}, {0, 0, 0}},
    {VisionKind::Deutan, 100, {128, 128, 128}, {128, 128, 128}},
    {VisionKind::Deutan, 100, {200, 30, 40}, {129, 115, 32}},
    {VisionKind::Deutan, 100, {30, 160, 60}, {148, 135, 69}},
    {VisionKind::Deutan, 100, {250, 130, 20}, {194, 173, 16}},
    {VisionKind::Deutan, 100, {10, 20, 200}, {0, 51, 197}},
    {VisionKind::Deutan, 100, {1, 2, 3}, {1, 2, 3}},
    {VisionKind::Deutan, 100, {90, 200, 250}, {153, 181, 249}},
    {VisionKind::Tritan, 33, {255, 0, 0}, {246, 42, 30}},
    {VisionKind::Tritan, 33, {0, 255, 0}, {96, 248, 112}},
    {VisionKind::Tritan, 33, {0, 0, 255}, {0, 52, 234}},
    {VisionKind::Tritan, 33, {255, 255, 0}, {255, 251, 116}},
    {VisionKind::Tritan, 33, {0, 255, 255}, {81, 252, 254}},
    {VisionKind::Tritan, 33, {255, 0, 255}, {241, 68, 236}},
    {VisionKind::Tritan, 33, {255, 255, 255}, {255, 255, 255}},
    {VisionKind::Tritan, 33, {0, 0, 0}, {0, 0, 0}},
    {VisionKind::Tritan, 33, {128, 128, 128}, {128, 128, 128}},
    {VisionKind::Tritan, 33, {200, 30, 40}, {193, 45, 46}},
    {VisionKind::Tritan, 33, {30, 160, 60}, {64, 156, 87}},
    {VisionKind::Tritan, 33, {250, 130, 20}, {244, 133, 66}},
    {VisionKind::Tritan, 33, {10, 20, 200}, {0, 45, 184}},
    {VisionKind::Tritan, 33, {1, 2, 3}, {1, 2, 3}},
    {VisionKind::Tritan, 33, {90, 200, 250}, {100, 200, 242}},
    {VisionKind::Tritan, 64, {255, 0, 0}, {255, 0, 0}},
    {VisionKind::Tritan, 64, {0, 255, 0}, {0, 252, 160}},
    {VisionKind::Tritan, 64, {0, 0, 255}, {0, 74, 211}},
    {VisionKind::Tritan, 64, {255, 255, 0}, {255, 247, 160}},
    {VisionKind::Tritan, 64, {0, 255, 255}, {0, 255, 255}},
    {VisionKind::Tritan, 64, {255, 0, 255}, {255, 44, 210}},
    {VisionKind::Tritan, 64, {255, 255, 255}, {255, 255, 255}},
    {VisionKind::Tritan, 64, {0, 0, 0}, {0, 0, 0}},
    {VisionKind::Tritan, 64, {128, 128, 128}, {128, 128, 128}},
    {VisionKind::Tritan, 64, {200, 30, 40}, {212, 0, 37}},
    {VisionKind::Tritan, 64, {30, 160, 60}, {0, 159, 109}},
    {VisionKind::Tritan, 64, {250, 130, 20}, {255, 117, 81}},
    {VisionKind::Tritan, 64, {10, 20, 200}, {0, 61, 165}},
    {VisionKind::Tritan, 64, {1, 2, 3}, {1, 2, 3}},
    {VisionKind::Tritan, 64, {90, 200, 250}, {25, 207, 234}},
    {VisionKind::Tritan, 95, {255, 0, 0}, {255, 0, 6}},
    {VisionKind::Tritan, 95, {0, 255, 0}, {0, 249, 210}},
    {VisionKind::Tritan, 95, {0, 0, 255}, {0, 104, 160}},
    {VisionKind::Tritan, 95, {255, 255, 0}, {255, 239, 211}},
    {VisionKind::Tritan, 95, {0, 255, 255}, {0, 255, 255}},
    {VisionKind::Tritan, 95, {255, 0, 255}, {255, 67, 160}},
    {VisionKind::Tritan, 95, {255, 255, 255}, {255, 255, 255}},
    {VisionKind::Tritan, 95, {0, 0, 0}, {0, 0, 0}},
    {VisionKind::Tritan, 95, {128, 128, 128}, {128, 128, 128}},
    {VisionKind::Tritan, 95, {200, 30, 40}, {222, 0, 35}},
    {VisionKind::Tritan, 95, {30, 160, 60}, {0, 157, 135}},
    {VisionKind::Tritan, 95, {250, 130, 20}, {255, 102, 108}},
    {VisionKind::Tritan, 95, {10, 20, 200}, {0, 83, 126}},
    {VisionKind::Tritan, 95, {1, 2, 3}, {1, 2, 2}},
    {VisionKind::Tritan, 95, {90, 200, 250}, {0, 213, 219}},
    {VisionKind::Tritan, 100, {255, 0, 0}, {255, 0, 15}},
    {VisionKind::Tritan, 100, {0, 255, 0}, {0, 247, 217}},
    {VisionKind::Tritan, 100, {0, 0, 255}, {0, 107, 150}},
    {VisionKind::Tritan, 100, {255, 255, 0}, {255, 238, 217}},
    {VisionKind::Tritan, 100, {0, 255, 255}, {0, 255, 254}},
    {VisionKind::Tritan, 100, {255, 0, 255}, {255, 74, 151}},
    {VisionKind::Tritan, 100, {255, 255, 255}, {255, 255, 255}},
    {VisionKind::Tritan, 100, {0, 0, 0}, {0, 0, 0}},
    {VisionKind::Tritan, 100, {128, 128, 128}, {128, 128, 128}},
    {VisionKind::Tritan, 100, {200, 30, 40}, {221, 0, 37}},
    {VisionKind::Tritan, 100, {30, 160, 60}, {0, 156, 139}},
    {VisionKind::Tritan, 100, {250, 130, 20}, {255, 102, 112}},
    {VisionKind::Tritan, 100, {10, 20, 200}, {0, 85, 118}},
    {VisionKind::Tritan, 100, {1, 2, 3}, {1, 2, 2}},
    {VisionKind::Tritan, 100, {90, 200, 250}, {0, 214, 217}},
    {VisionKind::Mono, 33, {255, 0, 0}, {223, 75, 75}},
    {VisionKind::Mono, 33, {0, 255, 0}, {133, 244, 133}},
    {VisionKind::Mono, 33, {0, 0, 255}, {43, 43, 217}},
    {VisionKind::Mono, 33, {255, 255, 0}, {252, 252, 150}},
    {VisionKind::Mono, 33, {0, 255, 255}, {139, 247, 247}},
    {VisionKind::Mono, 33, {255, 0, 255}, {226, 86, 226}},
    {VisionKind::Mono, 33, {255, 255, 255}, {255, 255, 255}},
    {VisionKind::Mono, 33, {0, 0, 0}, {0, 0, 0}},
    {VisionKind::Mono, 33, {128, 128, 128}, {128, 128, 128}},
    {VisionKind::Mono, 33, {200, 30, 40}, {175, 65, 68}},
    {VisionKind::Mono, 33, {30, 160, 60}, {86, 153, 95}},
    {VisionKind::Mono, 33, {250, 130, 20}, {226, 142, 99}},
    {VisionKind::Mono, 33, {10, 20, 200}, {36, 39, 170}},
    {VisionKind::Mono, 33, {1, 2, 3}, {1, 2, 3}},
    {VisionKind::Mono, 33, {90, 200, 250}, {133, 196, 232}},
    {VisionKind::Mono, 64, {255, 0, 0}, {187, 103, 103}},
    {VisionKind::Mono, 64, {0, 255, 0}, {180, 233, 180}},
    {VisionKind::Mono, 64, {0, 0, 255}, {61, 61, 171}},
    {VisionKind::Mono, 64, {255, 255, 0}, {250, 250, 202}},
    {VisionKind::Mono, 64, {0, 255, 255}, {188, 239, 239}},
    {VisionKind::Mono, 64, {255, 0, 255}, {194, 118, 194}},
    {VisionKind::Mono, 64, {255, 255, 255}, {255, 255, 255}},
    {VisionKind::Mono, 64, {0, 0, 0}, {0, 0, 0}},
    {VisionKind::Mono, 64, {128, 128, 128}, {128, 128, 128}},
    {VisionKind::Mono, 64, {200, 30, 40}, {147, 85, 86}},
    {VisionKind::Mono, 64, {30, 160, 60}, {114, 147, 118}},
    {VisionKind::Mono, 64, {250, 130, 20}, {200, 152, 133}},
    {VisionKind::Mono, 64, {10, 20, 200}, {50, 51, 134}},
    {VisionKind::Mono, 64, {1, 2, 3}, {2, 2, 2}},
    {VisionKind::Mono, 64, {90, 200, 250}, {162, 193, 213}},
    {VisionKind::Mono, 95, {255, 0, 0}, {137, 124, 124}},
    {VisionKind::Mono, 95, {0, 255, 0}, {215, 222, 215}},
    {VisionKind::Mono, 95, {0, 0, 255}, {74, 74, 97}},
    {VisionKind::Mono, 95, {255, 255, 0}, {247, 247, 241}},
    {VisionKind::Mono, 95, {0, 255, 255}, {224, 231, 231}},
    {VisionKind::Mono, 95, {255, 0, 255}, {153, 142, 153}},
    {VisionKind::Mono, 95, {255, 255, 255}, {255, 255, 255}},
    {VisionKind::Mono, 95, {0, 0, 0}, {0, 0, 0}},
    {VisionKind::Mono, 95, {128, 128, 128}, {128, 128, 128}},
    {VisionKind::Mono, 95, {200, 30, 40}, {110, 100, 100}},
    {VisionKind::Mono, 95, {30, 160, 60}, {136, 140, 136}},
    {VisionKind::Mono, 95, {250, 130, 20}, {168, 161, 159}},
    {VisionKind::Mono, 95, {10, 20, 200}, {60, 60, 77}},
    {VisionKind::Mono, 95, {1, 2, 3}, {2, 2, 2}},
    {VisionKind::Mono, 95, {90, 200, 250}, {185, 189, 192}},
    {VisionKind::Mono, 100, {255, 0, 0}, {127, 127, 127}},
    {VisionKind::Mono, 100, {0, 255, 0}, {220, 220, 220}},
    {VisionKind::Mono, 100, {0, 0, 255}, {76, 76, 76}},
    {VisionKind::Mono, 100, {255, 255, 0}, {247, 247, 247}},
    {VisionKind::Mono, 100, {0, 255, 255}, {229, 229, 229}},
    {VisionKind::Mono, 100, {255, 0, 255}, {145, 145, 145}},
    {VisionKind::Mono, 100, {255, 255, 255}, {255, 255, 255}},
    {VisionKind::Mono, 100, {0, 0, 0}, {0, 0, 0}},
    {VisionKind::Mono, 100, {128, 128, 128}, {128, 128, 128}},
    {VisionKind::Mono, 100, {200, 30, 40}, {102, 102, 102}},
    {VisionKind::Mono, 100, {30, 160, 60}, {139, 139, 139}},
    {VisionKind::Mono, 100, {250, 130, 20}, {162, 162, 162}},
    {VisionKind::Mono, 100, {10, 20, 200}, {61, 61, 61}},
    {VisionKind::Mono, 100, {1, 2, 3}, {2, 2, 2}},
    {VisionKind::Mono, 100, {90, 200, 250}, {188, 188, 188}},
};

// Each row of kSeenCases is checked by two routes, once through a small image and once through
// SeeColour on the single colour. A disagreement with the table in only one of them points to that
// route, not to the model both share.
TEST(VisionTest, ColoursAsTheOutsideImplementationSeesThem) {
    for (int bits : {24, 32}) {
        for (const SeenCase& c : kSeenCases) {
            // Alpha 77 is an arbitrary value other than 255, so that a stage which overwrites
            // alpha with opaque is noticed in the 32-bit pass.
            const Colour in = ComposeColour(c.in[0], c.in[1], c.in[2], 77);
            // A 24-bit image has no room for alpha and Pixel reports 255 there, so the expected
            // colour carries 77 only at 32 bits.
            const Colour want = ComposeColour(c.out[0], c.out[1], c.out[2], bits == 32 ? 77 : 255);
            Image image(3, 1, bits);
            // The same colour fills all three pixels, so later pixels in the row are checked as
            // well as the first, including any whose result is reused from a neighbour.
            for (int x = 0; x < 3; ++x) image.SetPixel(x, 0, in);
            ApplyVision(image, {c.kind, c.severity});
            // The trace is attached to each check below it in this pass of the loop, which is how
            // a failure names the vision, the colour and the pixel size. It has to stand before
            // those checks.
            SCOPED_TRACE(testing::Message()
                         << VisionName(c.kind) << " " << c.severity << " % on (" << c.in[0] << ", "
                         << c.in[1] << ", " << c.in[2] << "), " << bits << " bits");
            for (int x = 0; x < 3; ++x) EXPECT_EQ(image.Pixel(x, 0), want) << "pixel " << x;
            // SeeColour works on a colour that belongs to no image, so its alpha does not depend
            // on the bits of this pass. Both sides drop alpha, which makes the comparison hold for
            // 24 and 32 alike.
            EXPECT_EQ(WithoutAlpha(SeeColour(in, {c.kind, c.severity})), WithoutAlpha(want));
        }
    }
}

// There are two separate ways to ask for no change, and both are covered: the kind None at any
// severity, shown with 100 and 0, and any other kind at severity 0.
TEST(VisionTest, NoneAndSeverityZeroLeaveEveryByte) {
    // The seed is fixed and the sequence of mt19937 is laid down by the C++ standard, so a failing
    // picture can be made again by running the test again.
    std::mt19937 rng(15);
    const Vision unchanged[] = {{VisionKind::None, 100}, {VisionKind::None, 0},
                                {VisionKind::Protan, 0}, {VisionKind::Deutan, 0},
                                {VisionKind::Tritan, 0}, {VisionKind::Mono, 0}};
    for (int bits : {24, 32}) {
        const Image before = NoiseImage(37, 5, bits, rng);
        for (Vision v : unchanged) {
            // A fresh copy for each vision keeps the cases apart. If one image were passed along,
            // damage done by the first vision would be reported against all that follow.
            Image image = before;
            ApplyVision(image, v);
            EXPECT_EQ(image, before)
                << VisionName(v.kind) << " " << v.severity << " %, " << bits << " bits";
        }
    }
}

// Pixels are compared elsewhere through Pixel, which cannot see the bytes after the last pixel of
// a row. This test reads the stored rows directly and looks at just the bytes the stage must not
// write.
TEST(VisionTest, RowPaddingAndAlphaStayAsTheyWere) {
    std::mt19937 rng(7);
    for (int bits : {24, 32}) {
        const Image before =
            NoiseImage(5, 4, bits, rng);  // 15 bytes of a 24-bit row, one byte of padding
        Image image = before;
        // The full tritan effect changes colours strongly, so a write that runs over into padding
        // or alpha is likely to leave a different byte behind.
        ApplyVision(image, {VisionKind::Tritan, 100});
        for (int row = 0; row < image.Height(); ++row) {
            const std::uint8_t* was = before.StorageRow(row);
            const std::uint8_t* now = image.StorageRow(row);
            // Runs from the end of the pixels to the end of the stored row. At 24 bits that is 5 *
            // 3 = 15 up to 16, one byte; at 32 bits the pixels already take 20 bytes, so the alpha
            // loop below does the work instead.
            for (std::size_t i = std::size_t(image.Width()) * image.BytesPerPixel();
                 i < image.Stride(); ++i) {
                EXPECT_EQ(now[i], was[i]) << "padding byte " << i << " of row " << row;
            }
            // The test on bits sits in the loop condition so that 24-bit rows skip the loop: with
            // three bytes to a pixel, byte 4 * x + 3 would be part of some colour, which is
            // allowed to change. At 32 bits it is the fourth byte of pixel x, its alpha.
            for (int x = 0; bits == 32 && x < image.Width(); ++x)
                EXPECT_EQ(now[4 * x + 3], was[4 * x + 3]);
        }
        // Without this check a stage that did nothing at all would pass everything above.
        EXPECT_NE(image, before);
    }
}

// Severities beyond 0 to 100 are accepted and act as the nearest end: 250 gives what 100 gives,
// and -5 gives what 0 gives. Extrapolating the model past its ends would produce other colours and
// fail here.
TEST(VisionTest, SeverityOutsideItsRangeIsClamped) {
    const Colour red = ComposeColour(255, 0, 0);
    EXPECT_EQ(SeeColour(red, {VisionKind::Deutan, 250}), SeeColour(red, {VisionKind::Deutan, 100}));
    // The whole value is compared, alpha included, so at the lower end the colour must come back
    // exactly as it went in.
    EXPECT_EQ(SeeColour(red, {VisionKind::Deutan, -5}), red);
    // The matrix itself is the identity at severity 0 and below, for every kind.
    for (VisionKind kind :
         {VisionKind::Protan, VisionKind::Deutan, VisionKind::Tritan, VisionKind::Mono}) {
        for (int severity : {0, -5}) {
            const VisionMatrix vm = VisionMatrixFor({kind, severity});
            for (int i = 0; i < 3; ++i) {
                for (int j = 0; j < 3; ++j) {
                    // Exact equality on doubles is meant. The entries must be 1.0 and 0.0
                    // themselves, not the outcome of a blend that lands close to them, because
                    // even a tiny remainder could tip a channel over a rounding edge.
                    EXPECT_EQ(vm.m[i][j], i == j ? 1.0 : 0.0)
                        << VisionName(kind) << " " << severity << " %";
                }
            }
        }
    }
}

// Every 64th colour of the 2^24, at severities between and on the published
// steps: each channel within 1 of the literal computation, and at most
// 0.01 % of them off by one.
TEST(VisionTest, TablesGiveTheDoublePrecisionBytes) {
    constexpr int kStride = 64;
    // 2^24 / 64 = 262144 colours, which is 512 * 512 and therefore fills the image below with no
    // pixel left over.
    constexpr int kColours = (1 << 24) / kStride;
    Image image(512, kColours / 512, 24);
    for (int i = 0; i < kColours; ++i) {
        // Multiplying by 64 alone would leave the low six bits at zero, so i % 64 is added to fill
        // them. For i = 65 this gives 65 * 64 + 1 = 4161, or 0x1041: red 65, green 16, blue 0. The
        // last index gives 2^24 - 1, so the value never leaves 24 bits.
        const unsigned c =
            unsigned(i) * kStride + unsigned(i % kStride);  // every low bit pattern too
        image.SetPixel(i % 512, i / 512, ComposeColour(c & 255, (c >> 8) & 255, c >> 16));
    }
    const Vision visions[] = {{VisionKind::Protan, 33},  {VisionKind::Deutan, 64},
                              {VisionKind::Tritan, 95},  {VisionKind::Mono, 55},
                              {VisionKind::Deutan, 100}, {VisionKind::Tritan, 7}};
    for (Vision v : visions) {
        // The original image is kept, because it supplies the input colours for SeeColour in the
        // loop below and the start of the next vision.
        Image seen = image;
        ApplyVision(seen, v);
        long offByOne = 0;
        for (int i = 0; i < kColours; ++i) {
            const int x = i % 512, y = i / 512;
            const Colour want = SeeColour(image.Pixel(x, y), v);
            const Colour got = seen.Pixel(x, y);
            // The three colour channels of a Colour; the alpha byte at shift 24 is not part of
            // this comparison.
            for (int shift : {0, 8, 16}) {
                const int d = std::abs(int((got >> shift) & 255) - int((want >> shift) & 255));
                // A difference of 2 or more ends the test at once. It also leaves d at 0 or 1 for
                // the next line, which is why adding d up counts the channels that are off.
                ASSERT_LE(d, 1) << VisionName(v.kind) << " " << v.severity << " % at colour " << i;
                offByOne += d;
            }
        }
        // The share is tested in whole numbers to avoid a division. There are 3 * 262144 = 786432
        // channel values, so 78 of them may be off by one (780000 is within the limit) and 79 may
        // not (790000 is above it).
        EXPECT_LE(offByOne * 10000, 3L * kColours)
            << VisionName(v.kind) << " " << v.severity << " %";
    }
}

// Every vector level this machine has gives the bytes of the plain loops:
// on many colours at severities between the published steps, and on noise
// pictures of odd widths (the ends of rows, padding, alpha).
TEST(VisionTest, VectorPathsGiveThePlainBytes) {
    // Must be read before the first SetActiveSimdLevel call. It serves both as the upper bound for
    // the levels tried and as the value restored at the end.
    const SimdLevel machine = ActiveSimdLevel();
    std::mt19937 rng(2009);
    std::vector<Image> pictures;
    // Both pixel sizes: each has its own code for the pixels it redoes.
    for (int bits : {32, 24}) {
        Image colours(512, 512, bits);
        for (int i = 0; i < 512 * 512; ++i) {
            // The same spread of colours as in TablesGiveTheDoublePrecisionBytes: steps of 64 with
            // the low six bits filled from the index. Alpha runs through 0 to 255 alongside, so in
            // the 32-bit picture a lane that mixes up alpha bytes is caught.
            const unsigned c = unsigned(i) * 64 + unsigned(i % 64);
            colours.SetPixel(i % 512, i / 512,
                             ComposeColour(c & 255, (c >> 8) & 255, c >> 16, unsigned(i) & 255));
        }
        pictures.push_back(colours);
    }
    // Widths 1 and 7 are shorter than a group of eight pixels, 8 fills one exactly, and 9, 17 and
    // 33 are one pixel past 8, 16 and 32. The leftover pixels at the end of a row are thus met in
    // several sizes.
    for (int width : {1, 7, 8, 9, 10, 11, 17, 33}) {
        pictures.push_back(NoiseImage(width, 3, 24, rng));
        pictures.push_back(NoiseImage(width, 3, 32, rng));
    }
    const Vision visions[] = {{VisionKind::Protan, 100}, {VisionKind::Deutan, 64},
                              {VisionKind::Tritan, 55},  {VisionKind::Mono, 33},
                              {VisionKind::Tritan, 100}, {VisionKind::Protan, 1}};
    for (Vision v : visions) {
        for (const Image& picture : pictures) {
            // Has to be set again for every picture, because the loop over levels leaves a vector
            // level active when it ends.
            SetActiveSimdLevel(SimdLevel::Plain);
            Image plain = picture;
            ApplyVision(plain, v);
            for (SimdLevel level : {SimdLevel::Sse2, SimdLevel::Ssse3, SimdLevel::Avx2}) {
                // Relies on the levels being declared in rising order, so that a larger number
                // means a wider one. Running a level above the machine's would execute
                // instructions the processor may not have.
                if (int(level) > int(machine)) continue;
                SetActiveSimdLevel(level);
                Image fast = picture;
                ApplyVision(fast, v);
                EXPECT_EQ(fast, plain)
                    << SimdLevelName(level) << " " << VisionName(v.kind) << " " << v.severity
                    << " % on " << picture.Width() << " x " << picture.Height() << ", "
                    << picture.BitsPerPixel() << " bits";
            }
        }
    }
    // Restores the level found at the start, so that tests running later in the same process use
    // it too.
    SetActiveSimdLevel(machine);
}

// All 2^24 colours, at both pixel sizes and settings between and on the
// published steps: the widest vector level gives the bytes of the plain
// loops (a few seconds).
TEST(VisionTest, EveryColourGivesThePlainBytes) {
    const SimdLevel machine = ActiveSimdLevel();
    const Vision visions[] = {{VisionKind::Deutan, 64},  {VisionKind::Protan, 100},
                              {VisionKind::Tritan, 100}, {VisionKind::Mono, 33},
                              {VisionKind::Tritan, 55},  {VisionKind::Protan, 7}};
    for (int bits : {24, 32}) {
        // 4096 * 4096 is exactly 2^24, so pixel i can hold colour i and each colour occurs once.
        // The alpha is one fixed value, since other tests vary it. The pixels alone take 48 MiB at
        // 24 bits and 64 MiB at 32, and two copies live beside them.
        Image colours(4096, 4096, bits);
        for (int i = 0; i < (1 << 24); ++i)
            colours.SetPixel(i % 4096, i / 4096, Colour(i) | 0x5A000000u);
        for (Vision v : visions) {
            SetActiveSimdLevel(SimdLevel::Plain);
            Image plain = colours;
            ApplyVision(plain, v);
            // Besides choosing the path for the second run, this leaves the machine's level active
            // at the end of each round, so no restoring step is needed after the loops.
            SetActiveSimdLevel(machine);
            Image fast = colours;
            ApplyVision(fast, v);
            EXPECT_EQ(fast, plain) << SimdLevelName(machine) << " " << VisionName(v.kind) << " "
                                   << v.severity << " %, " << bits << " bits";
        }
    }
}

// Pictures of few colours in large areas take most pixels from a cache of the
// colours seen; noise turns it off for a while. Every pixel must still be its
// own colour as the vision sees it: colours that share a slot of the cache,
// one new colour many times in a run, flat rows after noisy ones, alpha.
TEST(VisionTest, RepeatedColoursAreSeenAsEachAlone) {
    std::mt19937 rng(12);
    std::vector<Colour> palette;
    for (int i = 0; i < 5000; ++i)
        palette.push_back(rng() & 0xFFFFFF);  // more than the cache holds
    const Vision v{VisionKind::Deutan, 64};
    for (int bits : {24, 32}) {
        // The width 613 is odd and no multiple of 8, so rows also end in leftover pixels. The 120
        // rows are split into four bands, whose order matters: the noise comes first, and the
        // later bands must still be right after it.
        Image picture(613, 120, bits);
        for (int y = 0; y < picture.Height(); ++y) {
            for (int x = 0; x < picture.Width(); ++x) {
                Colour c;
                if (y < 20) {
                    c = rng() & 0xFFFFFF;  // noise
                } else if (y < 60) {
                    // Runs are seven pixels long, so they drift against blocks of eight. The row
                    // term shifts the pattern by 13 entries per row: row 20 starts at 260 % 40 =
                    // 20, row 21 at 273 % 40 = 33, so pixels above one another differ.
                    c = palette[(x / 7 + y * 13) % 40];  // a few colours in runs
                } else if (y < 100) {
                    // Draws from all 5000 entries, so colours come back after others have had time
                    // to take their slots.
                    c = palette[rng() % palette.size()];  // many colours, scattered
                } else {
                    // The whole row has one colour, and the next row has another of three: row 100
                    // takes entry 1, row 101 entry 2, row 102 entry 0.
                    c = palette[y % 3];  // flat rows
                }
                // Every pixel gets its own random alpha, even within a run of one colour. At 32
                // bits a cached result may thus supply the colour but not the alpha, which must
                // come from the pixel itself.
                picture.SetPixel(x, y, c | (Colour(rng() & 255) << 24));
            }
        }
        Image seen = picture;
        ApplyVision(seen, v);
        for (int y = 0; y < picture.Height(); ++y)
            for (int x = 0; x < picture.Width(); ++x)
                ASSERT_EQ(seen.Pixel(x, y), SeeColour(picture.Pixel(x, y), v))
                    << x << "," << y << ", " << bits << " bits";
    }
}

// A mapper keeps the colours already seen from one call to the next while
// the vision stays the same: a picture after one through another vision, or
// after one of other colours, must still get its own colours as this vision
// sees them.
TEST(VisionTest, EachCallSeesThroughItsOwnVision) {
    std::mt19937 rng(64);
    std::vector<Colour> palette;
    for (int i = 0; i < 12; ++i) palette.push_back(rng() & 0xFFFFFF);
    // Builds runs of nine pixels, moved on by one palette entry per row. The shift changes which
    // entry each place gets: the top left pixel has entry 0 with shift 0 and entry 5 with shift 5.
    // All twelve entries occur in each row, so every call meets every colour.
    const auto picture = [&](int bits, int shift) {
        Image image(300, 6, bits);
        for (int y = 0; y < image.Height(); ++y)
            for (int x = 0; x < image.Width(); ++x)
                image.SetPixel(x, y, palette[(x / 9 + y + shift) % 12]);
        return image;
    };
    // The order of the calls is the test. The third goes back to the first vision after tritan
    // came between, the fourth differs from it by one percent of severity and by pixel size, and
    // the fifth is the only one to keep the vision of the call before it, with the colours moved.
    // Reordering the list can lose these transitions.
    const struct {
        Vision vision;
        int bits, shift;
    } calls[] = {
        {{VisionKind::Deutan, 64}, 24, 0}, {{VisionKind::Tritan, 100}, 24, 0},
        {{VisionKind::Deutan, 64}, 24, 0}, {{VisionKind::Deutan, 65}, 32, 0},
        {{VisionKind::Deutan, 65}, 32, 5}, {{VisionKind::Mono, 100}, 24, 5},
        {{VisionKind::Deutan, 64}, 24, 5},
    };
    // One mapper serves all the calls. Declared inside the loop it would start empty each time,
    // and nothing could be carried over from one call to the next.
    VisionMapper mapper;
    for (const auto& c : calls) {
        const Image before = picture(c.bits, c.shift);
        Image seen = before;
        mapper.Apply(seen, c.vision);
        for (int y = 0; y < before.Height(); ++y)
            for (int x = 0; x < before.Width(); ++x)
                ASSERT_EQ(seen.Pixel(x, y), SeeColour(before.Pixel(x, y), c.vision))
                    << VisionName(c.vision.kind) << " " << c.vision.severity << " % at " << x << ","
                    << y;
    }
}

// A colour whose cache slot holds another colour, one that the vision maps
// to the first: deutan at 100 % sees #0DDF14 as #D1BB37, and both share a
// slot. After a run of #0DDF14 the slot holds (#0DDF14, #D1BB37); a
// following block of #D1BB37 must find the slot's colour is not its own in
// every lane, and not take the entry's mapped half for its colour.
TEST(VisionTest, AColourIsNotTakenForTheOneItsSlotMapsToIt) {
    const Vision v{VisionKind::Deutan, 100};
    const Colour first = ComposeColour(0x0D, 0xDF, 0x14), second = ComposeColour(0xD1, 0xBB, 0x37);
    // These two assertions check that the pair still has the properties the test depends on. If
    // the model or CacheSlot changes, they fail here and a new pair must be found, instead of the
    // test passing without reaching the case.
    ASSERT_EQ(WithoutAlpha(SeeColour(first, v)), second);
    ASSERT_EQ(simd_vision::CacheSlot(0x0DDF14), simd_vision::CacheSlot(0xD1BB37));
    for (int bits : {24, 32}) {
        // Runs of 512 pixels, so that the first colour is in the cache before
        // the second is looked up, with the second at every lane of a block.
        Image picture(1024, 2, bits);
        // The colour changes at x = 512 in both rows. Going from the end of the first row to the
        // start of the second also gives the opposite order, the second colour followed by the
        // first.
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 1024; ++x) picture.SetPixel(x, y, x < 512 ? first : second);
        Image seen = picture;
        ApplyVision(seen, v);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 1024; ++x)
                ASSERT_EQ(seen.Pixel(x, y), SeeColour(picture.Pixel(x, y), v))
                    << x << "," << y << ", " << bits << " bits";
    }
}

// The area is given as a corner and a size, may lie partly or wholly outside the image, and must
// then act on the overlap alone. Every pixel is checked, inside and outside, so a write beyond the
// area shows as well as a missed one.
TEST(VisionTest, AnAreaIsClippedToTheImageAndNothingElseChanges) {
    std::mt19937 rng(5);
    const Image before = NoiseImage(30, 20, 24, rng);
    const Vision v{VisionKind::Protan, 100};
    const struct {
        int left, top, width, height;
        // Half-open bounds: x1 and y1 are the first column and row not mapped. For left -5 and
        // width 10 the area ends at 5, giving columns 0 to 4. All four at 0 stand for no pixels,
        // the expected outcome for an area off to the side or with a zero or negative size.
        int x0, y0, x1, y1;  // what is mapped
    } cases[] = {
        {3, 4, 10, 5, 3, 4, 13, 9},
        {-5, -5, 10, 10, 0, 0, 5, 5},
        {25, 15, 100, 100, 25, 15, 30, 20},
        {0, 0, 30, 20, 0, 0, 30, 20},
        {40, 0, 5, 5, 0, 0, 0, 0},
        {5, 5, 0, 7, 0, 0, 0, 0},
        {5, 5, -3, 7, 0, 0, 0, 0},
        {5, 5, 7, 0, 0, 0, 0, 0},
        {5, 5, 7, -1, 0, 0, 0, 0},
        {-2147483647, 0, 2147483647, 20, 0, 0, 0, 0},
        {1, 1, 2147483647, 2147483647, 1, 1, 30, 20},
    };
    // The last two cases use the largest int. With left 1 and width 2147483647 the right edge does
    // not fit an int, so the clipping must find the edge without that sum overflowing; the
    // expected area ends at 30 and 20.
    for (const auto& c : cases) {
        Image image = before;
        ApplyVisionToArea(image, v, c.left, c.top, c.width, c.height);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 30; ++x) {
                const bool inside = x >= c.x0 && x < c.x1 && y >= c.y0 && y < c.y1;
                ASSERT_EQ(image.Pixel(x, y),
                          inside ? SeeColour(before.Pixel(x, y), v) : before.Pixel(x, y))
                    << c.left << "," << c.top << " " << c.width << "x" << c.height << " at " << x
                    << "," << y;
            }
    }
    // A single colour gives what the table holds for red under full tritan, 255, 0, 15, and its
    // alpha of 9 comes through unchanged.
    EXPECT_EQ(ApplyVisionToColour(ComposeColour(255, 0, 0, 9), {VisionKind::Tritan, 100}),
              ComposeColour(255, 0, 15, 9));
}

// VisionName and ParseVisionKind must be inverses for every kind. The loop casts 0 to kVisionKinds
// - 1 to the enum, so the kinds have to be numbered without gaps, and a newly added kind is
// covered once the count includes it.
TEST(VisionTest, NamesReadBack) {
    for (int i = 0; i < kVisionKinds; ++i) {
        // Reset for each name, so that a parse that returns true without storing its result fails
        // for every kind other than None.
        VisionKind kind = VisionKind::None;
        ASSERT_TRUE(ParseVisionKind(VisionName(VisionKind(i)), kind));
        EXPECT_EQ(kind, VisionKind(i));
    }
    VisionKind kind = VisionKind::Mono;
    // Names must match exactly: an empty text, a capital letter, a trailing space and an unknown
    // word are each refused, with no trimming or folding of case.
    for (const char* bad : {"", "Protan", "deutan ", "red"})
        EXPECT_FALSE(ParseVisionKind(bad, kind)) << bad;
    // A refused name leaves the caller's value alone, so a default set beforehand survives a bad
    // input.
    EXPECT_EQ(kind, VisionKind::Mono);
}

}  // namespace
}  // namespace glintra
