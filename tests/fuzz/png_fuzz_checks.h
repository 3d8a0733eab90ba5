// png_fuzz_checks.h - the properties that the PNG fuzz target checks on every input,
// shared with the unit test that replays the kept inputs of png-corpus/.
//
// For any bytes, DecodePng (with limits of 512 x 512, so that each input stays quick):
//  - either fails with a one-line reason and leaves no picture,
//  - or gives a 24-bit picture within the limits, which EncodePng writes and DecodePng
//    reads back to the same pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "display/png_codec.h"

namespace glintra::test_support {

inline constexpr int kPngFuzzMaxSide = 512;

// Empty when every property holds, else the first that failed.
inline std::string CheckPngInput(const std::vector<std::uint8_t>& bytes) {
    Image picture;
    std::string error;
    if (!render::DecodePng(bytes, kPngFuzzMaxSide, kPngFuzzMaxSide, picture, error)) {
        if (error.empty()) return "a failure without a reason";
        if (error.find('\n') != std::string::npos) return "a reason of more than one line";
        if (error.find("()") != std::string::npos) return "an empty reason";
        if (!picture.Empty()) return "a failure left a picture";
        return {};
    }
    if (picture.Empty() || picture.BitsPerPixel() != 24 || picture.Width() > kPngFuzzMaxSide ||
        picture.Height() > kPngFuzzMaxSide) {
        return "a picture outside the limits";
    }
    Image back;
    if (!render::DecodePng(render::EncodePng(picture), kPngFuzzMaxSide, kPngFuzzMaxSide, back,
                           error)) {
        return "the written picture does not read back: " + error;
    }
    if (!(back == picture)) return "the written picture reads back differently";
    return {};
}

}  // namespace glintra::test_support
