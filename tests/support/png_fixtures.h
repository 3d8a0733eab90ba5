// png_fixtures.h - small PNG files built byte by byte for the tests of
// glintra-render, so that every chunk, checksum and scanline is under the
// test's control (and can be made wrong on purpose).
//
//   Bytes png = MakePng(3, 2, 8, 2, {{...row 0...}, {...row 1...}});
//   Bytes bad = WithChunkAfterHeader(png, "tEXt", {...}, /*breakCrc=*/true);
#pragma once

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace glintra::render::fixtures {

using Bytes = std::vector<std::uint8_t>;

inline const Bytes kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

inline void PutBig(Bytes& out, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(std::uint8_t(v >> s));
}

// One chunk: length, type, data, CRC (flipped in its last bit when asked).
inline Bytes Chunk(const char* type, const Bytes& data, bool breakCrc = false) {
    Bytes out;
    PutBig(out, std::uint32_t(data.size()));
    Bytes body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    const auto crc = std::uint32_t(crc32(0, body.data(), uInt(body.size())));
    PutBig(out, breakCrc ? crc ^ 1u : crc);
    return out;
}

inline Bytes Header(std::uint32_t w, std::uint32_t h, int depth, int colourType,
                    int interlace = 0) {
    Bytes ihdr;
    PutBig(ihdr, w);
    PutBig(ihdr, h);
    ihdr.insert(ihdr.end(),
                {std::uint8_t(depth), std::uint8_t(colourType), 0, 0, std::uint8_t(interlace)});
    return ihdr;
}

// zlib data of `raw`, compressed at the given level (0 stores it).
inline Bytes Deflated(const Bytes& raw, int level = 0) {
    uLongf size = compressBound(uLong(raw.size()));
    Bytes out(size);
    compress2(out.data(), &size, raw.data(), uLong(raw.size()), level);
    out.resize(size);
    return out;
}

// Scanlines with filter byte 0 before each of the given rows.
inline Bytes Scanlines(const std::vector<Bytes>& rows) {
    Bytes raw;
    for (const Bytes& row : rows) {
        raw.push_back(0);
        raw.insert(raw.end(), row.begin(), row.end());
    }
    return raw;
}

// A whole file from its header fields and its zlib data.
inline Bytes PngFile(const Bytes& ihdr, const Bytes& zdata, const Bytes& palette = {}) {
    Bytes png = kSignature;
    const auto add = [&](const Bytes& c) { png.insert(png.end(), c.begin(), c.end()); };
    add(Chunk("IHDR", ihdr));
    if (!palette.empty()) add(Chunk("PLTE", palette));
    add(Chunk("IDAT", zdata));
    add(Chunk("IEND", {}));
    return png;
}

// A PNG of the given colour type and depth; `rows` are the raw scanlines
// without their filter bytes.
inline Bytes MakePng(int w, int h, int depth, int colourType, const std::vector<Bytes>& rows,
                     const Bytes& palette = {}) {
    return PngFile(Header(std::uint32_t(w), std::uint32_t(h), depth, colourType),
                   Deflated(Scanlines(rows)), palette);
}

// An Adam7-interlaced PNG whose pixel (x, y) has the samples sample(x, y)
// (each `depth` bits, packed as PNG packs them).
// `extraBytes` zero bytes follow the image data, to make it too long.
inline Bytes MakeInterlacedPng(int w, int h, int depth, int colourType,
                               const std::function<std::vector<unsigned>(int, int)>& sample,
                               const Bytes& palette = {}, std::size_t extraBytes = 0) {
    struct Pass {
        int x0, y0, dx, dy;
    };
    const Pass passes[7] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                            {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    Bytes raw;
    for (const Pass& p : passes) {
        if (p.x0 >= w || p.y0 >= h) continue;
        for (int y = p.y0; y < h; y += p.dy) {
            raw.push_back(0);
            Bytes row;
            int bits = 0;
            for (int x = p.x0; x < w; x += p.dx) {
                for (unsigned v : sample(x, y)) {
                    for (int b = depth - 1; b >= 0; --b) {
                        if (bits % 8 == 0) row.push_back(0);
                        row.back() |= std::uint8_t(((v >> b) & 1u) << (7 - bits % 8));
                        ++bits;
                    }
                }
            }
            raw.insert(raw.end(), row.begin(), row.end());
        }
    }
    raw.insert(raw.end(), extraBytes, 0);
    return PngFile(Header(std::uint32_t(w), std::uint32_t(h), depth, colourType, 1),
                   Deflated(raw, 6), palette);
}

// The file with one more chunk right after IHDR.
inline Bytes WithChunkAfterHeader(const Bytes& png, const char* type, const Bytes& data,
                                  bool breakCrc = false) {
    const Bytes c = Chunk(type, data, breakCrc);
    Bytes out(png.begin(), png.begin() + 33);  // signature and IHDR
    out.insert(out.end(), c.begin(), c.end());
    out.insert(out.end(), png.begin() + 33, png.end());
    return out;
}

}  // namespace glintra::render::fixtures
