// make_icon.cpp - glintra-make-icon: the program's icon file from the badge picture.
//
// The build runs this on the build machine to make glintra.ico from the one
// source of the badge (viewer/badge_icon.cpp), so the icon and the badge the
// viewer draws cannot drift apart. The icon holds the sizes Windows asks
// for: 256 pixels for Explorer's large views, stored as a PNG as Windows
// expects at that size (the badge's pixels made four times as wide and
// high, then reduced; the PNG's pixel runs compressed as copies), and 64, 48, 40, 32, 24 and 16
// pixels reduced from the badge's own 68, each a 32-bit picture with its AND mask. Reductions
// average the area each target pixel covers, colours weighted by alpha.
//
//   glintra-make-icon OUT.ico [BADGE.pam]
// The optional PAM file is the badge itself (RGB_ALPHA, top row first), for
// tests that compare the icon read back from the .exe with it. Exit code 0,
// or 1 with one line on standard error when a file cannot be written.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "viewer/badge_icon.h"

namespace {

using glintra::Image;
using Bytes = std::vector<std::uint8_t>;

// Largest first, as Windows lists them; the first is stored as a PNG.
constexpr int kIconSizes[] = {256, 64, 48, 40, 32, 24, 16};
constexpr int kPngSize = 256;
constexpr int kEnlargement = 4;  // 68 x 4 = 272, reduced to 256

void PutLe(Bytes& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(std::uint8_t(value >> (8 * i)));
}

void PutBe(Bytes& out, std::uint32_t value) {
    for (int shift : {24, 16, 8, 0}) out.push_back(std::uint8_t(value >> shift));
}

// The picture reduced to size x size: each target pixel averages the source
// area it covers, colours weighted by their alpha. Rounds to nearest.
Image Reduce(const Image& badge, int size) {
    const int n = badge.Width();
    if (size == n) return badge;
    Image out(size, size, 32);
    for (int ty = 0; ty < size; ++ty) {
        for (int tx = 0; tx < size; ++tx) {
            // Source pixel sx covers [sx*size, (sx+1)*size) in units of 1/(n*size);
            // the target pixel covers [tx*n, (tx+1)*n).
            double sum[4] = {0, 0, 0, 0};
            for (int sy = ty * n / size; sy < n && sy * size < (ty + 1) * n; ++sy) {
                const int hy =
                    std::min((sy + 1) * size, (ty + 1) * n) - std::max(sy * size, ty * n);
                for (int sx = tx * n / size; sx < n && sx * size < (tx + 1) * n; ++sx) {
                    const int hx =
                        std::min((sx + 1) * size, (tx + 1) * n) - std::max(sx * size, tx * n);
                    const glintra::Colour c = badge.Pixel(sx, sy);
                    const double w = double(hx) * hy;
                    const double a = double(glintra::AlphaOf(c));
                    sum[0] += w * a * double(c & 0xFF);
                    sum[1] += w * a * double((c >> 8) & 0xFF);
                    sum[2] += w * a * double((c >> 16) & 0xFF);
                    sum[3] += w * a;
                }
            }
            const double area = double(n) * n;
            const std::uint32_t alpha = std::uint32_t(sum[3] / area + 0.5);
            std::uint32_t rgb[3] = {0, 0, 0};
            if (sum[3] > 0) {
                for (int i = 0; i < 3; ++i) rgb[i] = std::uint32_t(sum[i] / sum[3] + 0.5);
            }
            out.SetPixel(tx, ty, rgb[0] | rgb[1] << 8 | rgb[2] << 16 | alpha << 24);
        }
    }
    return out;
}

// Each pixel of the picture as a factor x factor block.
Image Enlarge(const Image& picture, int factor) {
    Image out(picture.Width() * factor, picture.Height() * factor, 32);
    for (int y = 0; y < out.Height(); ++y) {
        for (int x = 0; x < out.Width(); ++x)
            out.SetPixel(x, y, picture.Pixel(x / factor, y / factor));
    }
    return out;
}

// The picture at a size of the icon: 256 from the enlarged badge, the others
// straight from the badge.
Image IconPicture(const Image& badge, int size) {
    if (size > badge.Width()) return Reduce(Enlarge(badge, kEnlargement), size);
    return Reduce(badge, size);
}

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::uint32_t Adler32(const Bytes& data) {
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t byte : data) {
        a = (a + byte) % 65521u;
        b = (b + a) % 65521u;
    }
    return b << 16 | a;
}

void PutChunk(Bytes& out, const char* type, const Bytes& data) {
    PutBe(out, std::uint32_t(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutBe(out, Crc32(out.data() + start, out.size() - start));
}

// Bits in deflate's order: values from the lowest bit up, Huffman codes
// from their highest bit.
class BitWriter {
  public:
    explicit BitWriter(Bytes& out) : out_(out) {}
    void Value(std::uint32_t value, int bits) {
        for (int i = 0; i < bits; ++i) Bit((value >> i) & 1u);
    }
    void Code(std::uint32_t code, int bits) {
        for (int i = bits - 1; i >= 0; --i) Bit((code >> i) & 1u);
    }
    void Flush() {
        if (used_ != 0) out_.push_back(current_);
        current_ = 0;
        used_ = 0;
    }

  private:
    void Bit(std::uint32_t bit) {
        current_ = std::uint8_t(current_ | bit << used_);
        if (++used_ == 8) Flush();
    }
    Bytes& out_;
    std::uint8_t current_ = 0;
    int used_ = 0;
};

// A symbol of deflate's fixed literal/length code.
void FixedSymbol(BitWriter& bits, int symbol) {
    if (symbol < 144) {
        bits.Code(std::uint32_t(0x30 + symbol), 8);
    } else if (symbol < 256) {
        bits.Code(std::uint32_t(0x190 + symbol - 144), 9);
    } else if (symbol < 280) {
        bits.Code(std::uint32_t(symbol - 256), 7);
    } else {
        bits.Code(std::uint32_t(0xC0 + symbol - 280), 8);
    }
}

// A copy of `length` (3..258) bytes from one pixel (4 bytes) back.
void FixedPixelMatch(BitWriter& bits, int length) {
    static constexpr int kBase[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                    31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    static constexpr int kExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                     2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    int code = 28;
    while (kBase[code] > length) --code;
    FixedSymbol(bits, 257 + code);
    bits.Value(std::uint32_t(length - kBase[code]), kExtra[code]);
    bits.Code(3, 5);  // distance code 3: 4 bytes back, no extra bits
}

// A zlib stream of one deflate block in the fixed code, where every run of
// pixels equal to the one before becomes a copy: the badge's flat areas
// shrink to a few bits a pixel, and the encoder stays a few lines long.
Bytes PixelRunZlib(const Bytes& raw) {
    Bytes out = {0x78, 0x01};
    BitWriter bits(out);
    bits.Value(1, 1);  // the last block
    bits.Value(1, 2);  // fixed Huffman codes
    std::size_t at = 0;
    while (at < raw.size()) {
        std::size_t run = 0;
        if (at >= 4) {
            while (run < 258 && at + run < raw.size() && raw[at + run] == raw[at + run - 4]) ++run;
        }
        if (run >= 3) {
            FixedPixelMatch(bits, int(run));
            at += run;
        } else {
            FixedSymbol(bits, raw[at]);
            ++at;
        }
    }
    FixedSymbol(bits, 256);  // end of block
    bits.Flush();
    PutBe(out, Adler32(raw));
    return out;
}

// The picture as an 8-bit RGBA PNG, rows top first, no filter.
Bytes Png(const Image& picture) {
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    PutBe(header, std::uint32_t(picture.Width()));
    PutBe(header, std::uint32_t(picture.Height()));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter, no interlace
    PutChunk(out, "IHDR", header);
    Bytes raw;
    for (int y = 0; y < picture.Height(); ++y) {
        raw.push_back(0);
        for (int x = 0; x < picture.Width(); ++x) {
            const glintra::Colour c = picture.Pixel(x, y);
            for (int shift : {0, 8, 16, 24}) raw.push_back(std::uint8_t(c >> shift));
        }
    }
    PutChunk(out, "IDAT", PixelRunZlib(raw));
    PutChunk(out, "IEND", {});
    return out;
}

// One icon image: BITMAPINFOHEADER (height doubled for the mask), the
// pixels bottom row first as blue, green, red, alpha, then the AND mask
// (1 = transparent), rows padded to 32 bits.
Bytes IconImage(const Image& picture) {
    const int size = picture.Width();
    const int maskStride = (size + 31) / 32 * 4;
    const std::uint32_t dataSize = std::uint32_t(size * size * 4 + maskStride * size);
    Bytes out;
    PutLe(out, 40, 4);
    PutLe(out, std::uint32_t(size), 4);
    PutLe(out, std::uint32_t(2 * size), 4);
    PutLe(out, 1, 2);   // planes
    PutLe(out, 32, 2);  // bits per pixel
    PutLe(out, 0, 4);   // BI_RGB
    PutLe(out, dataSize, 4);
    PutLe(out, 0, 4 * 4);  // resolution and palette: none
    for (int row = size - 1; row >= 0; --row) {
        for (int x = 0; x < size; ++x) {
            const glintra::Colour c = picture.Pixel(x, row);
            out.push_back(std::uint8_t(c >> 16));
            out.push_back(std::uint8_t(c >> 8));
            out.push_back(std::uint8_t(c));
            out.push_back(std::uint8_t(c >> 24));
        }
    }
    for (int row = size - 1; row >= 0; --row) {
        Bytes mask(std::size_t(maskStride), 0);
        for (int x = 0; x < size; ++x) {
            if (glintra::AlphaOf(picture.Pixel(x, row)) == 0) {
                mask[std::size_t(x / 8)] |= std::uint8_t(0x80u >> (x % 8));
            }
        }
        out.insert(out.end(), mask.begin(), mask.end());
    }
    return out;
}

Bytes IconFile(const Image& badge) {
    std::vector<Bytes> images;
    for (int size : kIconSizes) {
        const Image picture = IconPicture(badge, size);
        images.push_back(size == kPngSize ? Png(picture) : IconImage(picture));
    }
    Bytes out;
    PutLe(out, 0, 2);  // reserved
    PutLe(out, 1, 2);  // an icon
    PutLe(out, std::uint32_t(images.size()), 2);
    std::uint32_t offset = std::uint32_t(6 + 16 * images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        out.push_back(std::uint8_t(kIconSizes[i] & 0xFF));  // width and height; 0 means 256
        out.push_back(std::uint8_t(kIconSizes[i] & 0xFF));
        PutLe(out, 0, 2);   // no palette, reserved
        PutLe(out, 1, 2);   // planes
        PutLe(out, 32, 2);  // bits per pixel
        PutLe(out, std::uint32_t(images[i].size()), 4);
        PutLe(out, offset, 4);
        offset += std::uint32_t(images[i].size());
    }
    for (const Bytes& image : images) out.insert(out.end(), image.begin(), image.end());
    return out;
}

Bytes Pam(const Image& badge) {
    const std::string header = "P7\nWIDTH " + std::to_string(badge.Width()) + "\nHEIGHT " +
                               std::to_string(badge.Height()) +
                               "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    Bytes out(header.begin(), header.end());
    for (int y = 0; y < badge.Height(); ++y) {
        for (int x = 0; x < badge.Width(); ++x) {
            const glintra::Colour c = badge.Pixel(x, y);
            for (int shift : {0, 8, 16, 24}) out.push_back(std::uint8_t(c >> shift));
        }
    }
    return out;
}

bool WriteFile(const char* path, const Bytes& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    file.close();
    if (file) return true;
    std::fprintf(stderr, "glintra-make-icon: cannot write %s\n", path);
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: glintra-make-icon OUT.ico [BADGE.pam]\n");
        return 1;
    }
    const Image badge = glintra::MakeBadgeIcon();
    if (!WriteFile(argv[1], IconFile(badge))) return 1;
    if (argc == 3 && !WriteFile(argv[2], Pam(badge))) return 1;
    return 0;
}
