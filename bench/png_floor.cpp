// png_floor.cpp - the floor of a single-picture run of glintra-render: the
// time to decode its input alone and to encode its output alone (the picture
// the run wrote, read back), each the fastest of the rounds, in milliseconds.
// bench/whole-runs.sh adds the start of a trivial process to make the floor.
//
//   glintra_png_floor [--rounds N] [--png-level fast|default|small] IN.png OUT.png
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/glintra-render/png_codec.h"

namespace {

std::vector<std::uint8_t> ReadAll(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

template <typename F>
double FastestMs(int rounds, F&& f) {
    double best = 1e30;
    for (int r = 0; r < rounds; ++r) {
        const auto start = std::chrono::steady_clock::now();
        f();
        best = std::min(best, std::chrono::duration<double, std::milli>(
                                  std::chrono::steady_clock::now() - start)
                                  .count());
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace glintra;
    int rounds = 9;
    render::PngLevel level = render::PngLevel::kDefault;
    std::vector<const char*> files;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--png-level") == 0 && i + 1 < argc) {
            const std::string name = argv[++i];
            level = name == "fast"    ? render::PngLevel::kFast
                    : name == "small" ? render::PngLevel::kSmall
                                      : render::PngLevel::kDefault;
        } else {
            files.push_back(argv[i]);
        }
    }
    if (files.size() != 2) {
        std::fprintf(stderr, "usage: glintra_png_floor [--rounds N] [--png-level L] IN OUT\n");
        return 2;
    }
    const std::vector<std::uint8_t> input = ReadAll(files[0]), output = ReadAll(files[1]);
    Image in, out;
    std::string error;
    if (!render::DecodePng(input, 8192, 8192, in, error) ||
        !render::DecodePng(output, 8192, 8192, out, error)) {
        std::fprintf(stderr, "glintra_png_floor: %s\n", error.c_str());
        return 2;
    }
    // Each decode into fresh memory, as a run's one decode is.
    const double decode = FastestMs(rounds, [&] {
        Image fresh;
        render::DecodePng(input, 8192, 8192, fresh, error);
    });
    const double encode = FastestMs(rounds, [&] { render::EncodePng(out, level); });
    std::printf("%.3f %.3f\n", decode, encode);
    return 0;
}
