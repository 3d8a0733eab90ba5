// png_levels.cpp - the compressors a PNG writer could use, on the rows that
// glintra-render's writer lays out for each picture: zlib at levels 6 and 9
// with its default, filtered and run-length strategies (level 9, memory level
// 9 and the default strategy is what the writer used before libdeflate),
// zlib 8 and 9 with shorter hash chains (deflateTune), and libdeflate at every
// level. For each, once for the pictures whose rows are palette indices and
// once for RGB rows: the bytes of all pictures and the worst picture against
// zlib level 9 (among the pictures named before --more, and among all), and
// the time of all, fastest of the rounds (the compressors take turns within
// each round, so a busy machine slows all alike). Prints Markdown tables.
//
//   glintra_png_levels [--rounds N] FILE.png... [--more FILE.png...]
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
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
    // zlib only, for deflateTune when `chain` is not 0: good_length,
    // max_lazy, nice_length, max_chain.
    int good = 0, lazy = 0, nice = 0, chain = 0;
    // RGB rows also compressed unfiltered when worth it, the smaller kept (the
    // time of both), as the writer's default does.
    bool orUnfiltered = false;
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
        if (c.chain != 0) deflateTune(&z, c.good, c.lazy, c.nice, c.chain);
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
    std::size_t corpus = 0;  // the pictures before --more
    bool more = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--more") == 0) {
            more = true;
        } else {
            if (!more) ++corpus;
            files.push_back(argv[i]);
        }
    }
    std::vector<Compressor> compressors = {{"zlib 9 (before)", true, 9, kAsBefore},
                                           {"zlib 6", true, 6, kAsBefore},
                                           {"zlib 7", true, 7, kAsBefore},
                                           {"zlib 8", true, 8, kAsBefore},
                                           {"zlib 9 default strategy", true, 9, Z_DEFAULT_STRATEGY},
                                           {"zlib 9 run-length", true, 9, Z_RLE}};
    // zlib's level 9 is {32, 258, 258, 4096} and level 8 {32, 128, 258, 1024}:
    // the chain is what a long run of equal bytes walks at every position.
    for (const int level : {8, 9})
        for (const int chain : {64, 128, 256, 512, 1024})
            for (const int nice : {128, 258}) {
                if (level == 8 && chain == 1024 && nice == 258) continue;
                compressors.push_back(
                    {"zlib " + std::to_string(level) + " tuned {32, " +
                         std::to_string(level == 9 ? 258 : 128) + ", " + std::to_string(nice) +
                         ", " + std::to_string(chain) + "}",
                     true, level, kAsBefore, 32, level == 9 ? 258 : 128, nice, chain});
            }
    // A smaller good_length cuts the chain to a quarter after a good match.
    for (const int good : {4, 16}) {
        compressors.push_back({"zlib 9 tuned {" + std::to_string(good) + ", 258, 258, 4096}", true,
                               9, kAsBefore, good, 258, 258, 4096});
    }
    for (int level = 1; level <= 12; ++level) {
        compressors.push_back({"libdeflate " + std::to_string(level), false, level, 0});
    }
    for (int level = 6; level <= 9; ++level) {
        Compressor c{"libdeflate " + std::to_string(level) + ", or unfiltered", false, level, 0};
        c.orUnfiltered = true;
        compressors.push_back(c);
    }

    std::vector<PngRows> pictures, unfiltered;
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
        PngRows& plain = unfiltered.emplace_back();
        if (pictures.back().colourType == 2) {
            plain.width = pictures.back().width;
            plain.height = pictures.back().height;
            plain.size = pictures.back().size;
            plain.filtered = std::make_unique<std::uint8_t[]>(plain.size);
            glintra::render::UnfilteredRgbRows(image, plain);
        }
    }
    const std::size_t n = compressors.size(), m = pictures.size();
    std::vector<std::size_t> sizes(n * m);
    std::vector<double> fastest(n * m, 1e30);
    std::vector<std::uint8_t> out;
    for (int r = 0; r < rounds; ++r)
        for (std::size_t p = 0; p < m; ++p)
            for (std::size_t c = 0; c < n; ++c) {
                const auto start = std::chrono::steady_clock::now();
                std::size_t size = Compress(compressors[c], pictures[p], out);
                if (compressors[c].orUnfiltered &&
                    glintra::render::WorthUnfiltered(pictures[p], size)) {
                    size = std::min(size, Compress(compressors[c], unfiltered[p], out));
                }
                sizes[c * m + p] = size;
                const double s =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                fastest[c * m + p] = std::min(fastest[c * m + p], s);
            }
    // One table for each kind of rows.
    for (const int kind : {3, 2}) {
        std::printf("\n%s rows (%s):\n\n", kind == 3 ? "Palette" : "RGB",
                    kind == 3 ? "colour type 3" : "colour type 2");
        std::printf(
            "| compressor | bytes, all | against zlib 9 | worst of the first | worst of all | "
            "time, all (ms) | against zlib 9 |\n|---|---|---|---|---|---|---|\n");
        double baseTime = 0;
        std::size_t baseBytes = 0;
        for (std::size_t p = 0; p < m; ++p) {
            if (pictures[p].colourType != kind) continue;
            baseTime += fastest[p];
            baseBytes += sizes[p];
        }
        if (baseBytes == 0) continue;
        for (std::size_t c = 0; c < n; ++c) {
            double time = 0, worstFirst = 0, worst = 0;
            std::size_t bytes = 0;
            for (std::size_t p = 0; p < m; ++p) {
                if (pictures[p].colourType != kind) continue;
                time += fastest[c * m + p];
                bytes += sizes[c * m + p];
                const double ratio = double(sizes[c * m + p]) / double(sizes[p]);
                worst = std::max(worst, ratio);
                if (p < corpus) worstFirst = std::max(worstFirst, ratio);
            }
            std::printf("| %s | %zu | %.4f | %.4f | %.4f | %.1f | %.3f |\n",
                        compressors[c].name.c_str(), bytes, double(bytes) / double(baseBytes),
                        worstFirst, worst, time * 1e3, time / baseTime);
        }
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
            std::printf("| %s (%s) |", file.substr(file.find_last_of('/') + 1).c_str(),
                        pictures[p].colourType == 3 ? "palette" : "RGB");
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
