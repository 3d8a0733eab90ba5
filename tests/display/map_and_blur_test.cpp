// The frame's one-walk path for a blurred frame (mapping straight into the
// blur's source) against the stages run one after the other on the picture.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "display/blur.h"
#include "display/frame.h"
#include "display/pixel_map.h"
#include "tests/support/test_images.h"

namespace glintra {
namespace {

// Widening (for a 24-bit capture), mapping and blurring, each stage on its own.
Image StepByStep(const Image& capture, const FrameTables& tables, std::int64_t displayMode,
                 std::int64_t blur) {
    Image work = capture;
    if (capture.BitsPerPixel() != 32) {
        work.Reset(capture.Width(), capture.Height(), 32);
        DrawPass widen(work);
        widen.SetMode(DrawMode::AllChannels);
        widen.DrawImage(capture, 0, 0);
    }
    ApplyColourFilter(work, tables, DisplayKind(displayMode));
    BlurBuffers buffers;
    buffers.Allocate(work.Width(), work.Height());
    VisibilityBlur(work, blur, buffers);
    return work;
}

TEST(BlurredFrame, MatchesTheStagesOneAfterTheOther) {
    struct Case {
        int width, height, bits;
        std::int64_t displayMode, blur;
    };
    // Odd widths leave pixels after the last group of four; a 32-bit capture
    // of noise has alpha below 255, which the mapping keeps and the blur sums.
    const Case cases[] = {
        {33, 21, 24, 0, 85}, {33, 21, 24, 1, 255}, {7, 5, 24, 1, 3},    {30, 19, 32, 0, 170},
        {31, 18, 32, 1, 7},  {1, 1, 24, 0, 255},   {2, 40, 32, 1, 250}, {45, 3, 24, 0, 20},
    };
    std::mt19937 rng(5);
    for (const Case& c : cases) {
        const Image capture = NoiseImage(c.width, c.height, c.bits, rng);
        LightSettings s;
        s.SetLight(Lighting::Cloudy);
        s.SetIntensity(140);
        s.SetBlueFilter(1);
        s.SetScale(kFullScale);
        s.SetBlur(c.blur);
        s.SetDisplay(DisplayKind(c.displayMode));
        DisplaySimulation sim;
        sim.Prepare(c.width, c.height);
        FrameTables tables;
        BuildFramePalette(sim.colours, s.Light(), s.Intensity(), s.BlueFilter(), tables);
        BuildLevelLut(s.BlueFilter(), tables);

        Image work, canvas(c.width, c.height, 32);
        DrawPass pass(canvas);
        RenderFrame(sim, capture, s, work, pass);
        EXPECT_EQ(work, StepByStep(capture, tables, c.displayMode, c.blur))
            << c.width << "x" << c.height << "x" << c.bits << " mode " << c.displayMode << " blur "
            << c.blur;
    }
}

TEST(MapColoursIntoWords, GivesTheWidenedMappedPictureOrItsComplement) {
    ColourTables colours;
    BuildColourTables(colours);
    FrameTables tables;
    BuildFramePalette(colours, Lighting::Dawn, 90, 0, tables);
    BuildLevelLut(0, tables);
    std::mt19937 rng(9);
    for (int bits : {24, 32}) {
        const Image picture = NoiseImage(13, 4, bits, rng);
        for (std::int64_t mode : {0, 1}) {
            Image expected = StepByStep(picture, tables, mode, 1);  // blur 1 changes nothing
            std::vector<std::uint32_t> words(13 * 4), flipped(13 * 4);
            MapColoursIntoWords(picture, tables, DisplayKind(mode), words.data(), 0);
            MapColoursIntoWords(picture, tables, DisplayKind(mode), flipped.data(), 0xFFFFFFFFu);
            for (std::size_t i = 0; i < words.size(); ++i) {
                const std::uint8_t* p = expected.Data() + 4 * i;
                const std::uint32_t stored =
                    p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24);
                ASSERT_EQ(words[i], stored) << bits << " bits, mode " << mode << ", pixel " << i;
                ASSERT_EQ(flipped[i], ~stored) << bits << " bits, mode " << mode;
            }
        }
    }
}

}  // namespace
}  // namespace glintra
