// png_levels.cpp - the compressors a PNG writer could use, on the rows that
// glintra-render's writer lays out for each picture: zlib at levels 6 and 9
// with its default, filtered and run-length strategies (level 9, memory level
// 9 and the default strategy is what the writer used before libdeflate), and
// libdeflate at every level. For each: the bytes of all pictures and the worst
// picture against zlib level 9, and the time of all, fastest of the rounds
// (the compressors take turns within each round, so a busy machine slows all
// alike). Prints a Markdown table.
//
//   glintra_png_levels [--rounds N] FILE.png...
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "display/png_codec.h"
#include "display/png_encode.h"

namespace {

using glintra::Image;
using glintra::render::PngRows;

struct Compressor {
    std::string name;
    bool zlib;
    int level;
    int strategy;  // zlib only; kAsBefore: filtered for RGB, default for a palette
};

constexpr int kAsBefore = -1;

// The compressed size of the rows.
std::size_t Compress(const Compressor& c, const PngRows& rows, std::vector<std::uint8_t>& out) {
    if (c.zlib) {
        z_stream z{};
        const int strategy = c.strategy != kAsBefore ? c.strategy
                             : rows.colourType == 3  ? Z_DEFAULT_STRATEGY
                                                     : Z_FILTERED;
        deflateInit2(&z, c.level, Z_DEFLATED, 15, 9, strategy);
        out.resize(deflateBound(&z, uLong(rows.size)));
        z.next_in = rows.filtered.get();
        z.avail_in = uInt(rows.size);
        z.next_out = out.data();
        z.avail_out = uInt(out.size());
        deflate(&z, Z_FINISH);
        const std::size_t n = z.total_out;
        deflateEnd(&z);
        return n;
    }
    libdeflate_compressor* d = libdeflate_alloc_compressor(c.level);
    out.resize(libdeflate_zlib_compress_bound(d, rows.size));
    const std::size_t n =
        libdeflate_zlib_compress(d, rows.filtered.get(), rows.size, out.data(), out.size());
    libdeflate_free_compressor(d);
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 5;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
        } else {
            files.push_back(argv[i]);
        }
    }
    std::vector<Compressor> compressors = {{"zlib 9 (before)", true, 9, kAsBefore},
                                           {"zlib 6", true, 6, kAsBefore},
                                           {"zlib 7", true, 7, kAsBefore},
                                           {"zlib 8", true, 8, kAsBefore},
                                           {"zlib 9 default strategy", true, 9, Z_DEFAULT_STRATEGY},
                                           {"zlib 9 run-length", true, 9, Z_RLE}};
    for (int level = 1; level <= 12; ++level) {
        compressors.push_back({"libdeflate " + std::to_string(level), false, level, 0});
    }
    std::vector<PngRows> pictures;
    for (const std::string& file : files) {
        std::ifstream in(file, std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        Image image;
        std::string error;
        if (!glintra::render::DecodePng(bytes, 8192, 8192, image, error)) {
            std::fprintf(stderr, "glintra_png_levels: %s: %s\n", file.c_str(), error.c_str());
            return 2;
        }
        pictures.emplace_back();
        glintra::render::FilterRows(image, pictures.back());
    }
    const std::size_t n = compressors.size(), m = pictures.size();
    std::vector<std::size_t> sizes(n * m);
    std::vector<double> fastest(n * m, 1e30);
    std::vector<std::uint8_t> out;
    for (int r = 0; r < rounds; ++r)
        for (std::size_t p = 0; p < m; ++p)
            for (std::size_t c = 0; c < n; ++c) {
                const auto start = std::chrono::steady_clock::now();
                sizes[c * m + p] = Compress(compressors[c], pictures[p], out);
                const double s =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                fastest[c * m + p] = std::min(fastest[c * m + p], s);
            }
    std::printf(
        "| compressor | bytes, all | against zlib 9 | worst picture | time, all (ms) | "
        "against zlib 9 |\n|---|---|---|---|---|---|\n");
    double baseTime = 0;
    std::size_t baseBytes = 0;
    for (std::size_t p = 0; p < m; ++p) {
        baseTime += fastest[p];
        baseBytes += sizes[p];
    }
    for (std::size_t c = 0; c < n; ++c) {
        double time = 0, worst = 0;
        std::size_t bytes = 0;
        for (std::size_t p = 0; p < m; ++p) {
            time += fastest[c * m + p];
            bytes += sizes[c * m + p];
            worst = std::max(worst, double(sizes[c * m + p]) / double(sizes[p]));
        }
        std::printf("| %s | %zu | %.4f | %.4f | %.1f | %.2f |\n", compressors[c].name.c_str(),
                    bytes, double(bytes) / double(baseBytes), worst, time * 1e3, time / baseTime);
    }
    // Each picture's bytes, then its time, against zlib level 9, one line
    // per picture.
    for (const bool time : {false, true}) {
        std::printf("\n| picture | zlib 9 %s |", time ? "ms" : "bytes");
        for (std::size_t c = 1; c < n; ++c) std::printf(" %s |", compressors[c].name.c_str());
        std::printf("\n|---|---|");
        for (std::size_t c = 1; c < n; ++c) std::printf("---|");
        std::printf("\n");
        for (std::size_t p = 0; p < m; ++p) {
            const std::string& file = files[p];
            std::printf("| %s |", file.substr(file.find_last_of('/') + 1).c_str());
            if (time) {
                std::printf(" %.2f |", fastest[p] * 1e3);
            } else {
                std::printf(" %zu |", sizes[p]);
            }
            for (std::size_t c = 1; c < n; ++c) {
                std::printf(" %.3f |", time ? fastest[c * m + p] / fastest[p]
                                            : double(sizes[c * m + p]) / double(sizes[p]));
            }
            std::printf("\n");
        }
    }
    return 0;
}
