// bitmap_font.cpp - reading a PCF font into cells (see bitmap_font.h).
//
// A PCF file is a table of contents followed by tables; each table starts
// with its format word, which says the byte order of the numbers after it,
// how the glyph rows are padded and in which order the bits of a row run.
// Only three tables are needed here: the metrics (size and bearing of every
// glyph), the bitmaps and the encodings (which glyph a character code has).
// Fonts as X11's bdftopcf writes them for Linux are read: compressed metrics,
// single-byte encodings, bitmap rows with the leftmost pixel in the most
// significant bit. Other layouts are refused.
#include "tools/glintra-render/bitmap_font.h"

#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>

namespace glintra::render {
namespace {

constexpr std::uint32_t kMetricsTable = 1u << 2;
constexpr std::uint32_t kBitmapsTable = 1u << 3;
constexpr std::uint32_t kEncodingsTable = 1u << 5;
constexpr std::uint32_t kCompressedMetrics = 0x100;
constexpr std::uint32_t kFormatKindMask = 0xFFFFFF00u;
constexpr std::uint32_t kBigEndianBytes = 1u << 2;
constexpr std::uint32_t kMostSignificantBitFirst = 1u << 3;
constexpr std::uint16_t kNoGlyph = 0xFFFF;

// Far more than any font of the kind this reads, small enough to bound memory.
constexpr std::size_t kMaxTables = 64;
constexpr std::size_t kMaxGlyphs = 65536;
constexpr std::size_t kMaxInflatedBytes = std::size_t(4) << 20;
constexpr int kMaxCellWidth = 32;
constexpr int kMaxCellHeight = 64;

// Reads numbers at offsets of one table, refusing any read past its end.
class TableReader {
  public:
    TableReader(std::string_view bytes, bool bigEndian) : bytes_(bytes), big_(bigEndian) {}

    std::optional<std::uint32_t> U32(std::size_t at) const { return Read(at, 4); }
    std::optional<std::int32_t> I32(std::size_t at) const {
        const auto v = Read(at, 4);
        if (!v) return std::nullopt;
        return std::int32_t(*v);
    }
    std::optional<std::int16_t> I16(std::size_t at) const {
        const auto v = Read(at, 2);
        if (!v) return std::nullopt;
        return std::int16_t(std::uint16_t(*v));
    }
    std::optional<std::uint8_t> U8(std::size_t at) const {
        const auto v = Read(at, 1);
        if (!v) return std::nullopt;
        return std::uint8_t(*v);
    }

  private:
    std::optional<std::uint32_t> Read(std::size_t at, std::size_t size) const {
        if (at > bytes_.size() || bytes_.size() - at < size) return std::nullopt;
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < size; ++i) {
            const std::size_t byte = big_ ? i : size - 1 - i;
            v = (v << 8) | std::uint8_t(bytes_[at + byte]);
        }
        return v;
    }

    std::string_view bytes_;
    bool big_;
};

struct Table {
    std::uint32_t format = 0;
    std::string_view bytes;  // from the format word to the table's end
    TableReader Reader() const { return TableReader(bytes, (format & kBigEndianBytes) != 0); }
};

std::optional<Table> FindTable(std::string_view pcf, std::uint32_t type) {
    const TableReader header(pcf, false);
    if (pcf.substr(0, 4) != std::string_view("\1fcp", 4)) return std::nullopt;
    const auto count = header.U32(4);
    if (!count || *count > kMaxTables) return std::nullopt;
    for (std::size_t i = 0; i < *count; ++i) {
        const std::size_t entry = 8 + 16 * i;
        const auto entryType = header.U32(entry);
        const auto format = header.U32(entry + 4);
        const auto size = header.U32(entry + 8);
        const auto offset = header.U32(entry + 12);
        if (!entryType || !format || !size || !offset) return std::nullopt;
        if (*entryType != type) continue;
        if (*offset > pcf.size() || pcf.size() - *offset < *size) return std::nullopt;
        Table table{*format, pcf.substr(*offset, *size)};
        // The table repeats its format word; a mismatch means a damaged file.
        if (TableReader(table.bytes, false).U32(0) != table.format) return std::nullopt;
        return table;
    }
    return std::nullopt;
}

struct GlyphMetrics {
    int left = 0;     // left side bearing
    int right = 0;    // right side bearing
    int advance = 0;  // character width
    int ascent = 0;
    int descent = 0;
    int Width() const { return right - left; }
    int Height() const { return ascent + descent; }
};

// Compressed metrics: a count, then five bytes a glyph, each value + 0x80.
bool ReadMetrics(const Table& table, std::vector<GlyphMetrics>& out) {
    if ((table.format & kFormatKindMask) != kCompressedMetrics) return false;
    const TableReader r = table.Reader();
    const auto count = r.I16(4);
    if (!count || *count < 0) return false;
    out.resize(std::size_t(*count));
    for (std::size_t i = 0; i < out.size(); ++i) {
        int v[5];
        for (std::size_t k = 0; k < 5; ++k) {
            const auto b = r.U8(6 + 5 * i + k);
            if (!b) return false;
            v[k] = int(*b) - 0x80;
        }
        out[i] = {v[0], v[1], v[2], v[3], v[4]};
    }
    return true;
}

// The glyph index of every code 0..255 (kNoGlyph where there is none).
bool ReadEncodings(const Table& table, std::vector<std::uint16_t>& out) {
    const TableReader r = table.Reader();
    const auto min2 = r.I16(4), max2 = r.I16(6), min1 = r.I16(8), max1 = r.I16(10);
    if (!min2 || !max2 || !min1 || !max1) return false;
    if (*min2 < 0 || *max2 < *min2 || *max2 > 255 || *min1 < 0 || *max1 < *min1 || *max1 > 255) {
        return false;
    }
    if (*min1 != 0) return false;  // no glyphs among the single-byte codes
    out.assign(kCellFontCodes, kNoGlyph);
    for (int code = *min2; code <= *max2; ++code) {
        const auto index = r.I16(14 + 2 * std::size_t(code - *min2));
        if (!index) return false;
        out[std::size_t(code)] = std::uint16_t(*index);
    }
    return true;
}

// Where glyph i's rows start in the bitmap table, and how rows are padded.
struct BitmapLayout {
    std::size_t dataStart = 0;
    std::size_t dataSize = 0;
    std::size_t padBytes = 1;
    std::vector<std::uint32_t> offsets;
};

bool ReadBitmapLayout(const Table& table, BitmapLayout& out) {
    // Rows must run from the most significant bit, byte after byte: with the
    // bits first and the bytes last in a scan unit of several bytes, rows
    // would need their bytes swapped.
    const bool msbFirst = (table.format & kMostSignificantBitFirst) != 0;
    const bool bigEndian = (table.format & kBigEndianBytes) != 0;
    const std::size_t unitBytes = std::size_t(1) << ((table.format >> 4) & 3u);
    if (!msbFirst || (!bigEndian && unitBytes > 1)) return false;
    const TableReader r = table.Reader();
    const auto count = r.I32(4);
    if (!count || *count < 0 || std::size_t(*count) > kMaxGlyphs) return false;
    out.offsets.resize(std::size_t(*count));
    for (std::size_t i = 0; i < out.offsets.size(); ++i) {
        const auto offset = r.U32(8 + 4 * i);
        if (!offset) return false;
        out.offsets[i] = *offset;
    }
    const std::size_t sizes = 8 + 4 * out.offsets.size();
    const auto dataSize = r.U32(sizes + 4 * (table.format & 3u));
    if (!dataSize) return false;
    out.dataStart = sizes + 16;
    if (out.dataStart > table.bytes.size() || table.bytes.size() - out.dataStart < *dataSize) {
        return false;
    }
    out.dataSize = *dataSize;
    out.padBytes = std::size_t(1) << (table.format & 3u);
    return true;
}

// Whether pixel (x, y) of a glyph `metrics` stored at `offset` is inked.
// Each row is padded to a multiple of padBytes.
std::optional<bool> GlyphInk(const Table& table, const BitmapLayout& layout, std::size_t offset,
                             const GlyphMetrics& metrics, int x, int y) {
    const std::size_t rowBytes = (std::size_t(metrics.Width()) + 8 * layout.padBytes - 1) /
                                 (8 * layout.padBytes) * layout.padBytes;
    const std::size_t byte = std::size_t(y) * rowBytes + std::size_t(x) / 8;
    if (offset > layout.dataSize || layout.dataSize - offset <= byte) return std::nullopt;
    const auto b = std::uint8_t(table.bytes[layout.dataStart + offset + byte]);
    return ((b >> (7 - x % 8)) & 1) != 0;
}

}  // namespace

bool ReadPcfFont(std::string_view pcf, CellFont& out) {
    const auto metricsTable = FindTable(pcf, kMetricsTable);
    const auto bitmapsTable = FindTable(pcf, kBitmapsTable);
    const auto encodingsTable = FindTable(pcf, kEncodingsTable);
    if (!metricsTable || !bitmapsTable || !encodingsTable) return false;
    std::vector<GlyphMetrics> metrics;
    std::vector<std::uint16_t> glyphOf;
    BitmapLayout layout;
    if (!ReadMetrics(*metricsTable, metrics) || !ReadEncodings(*encodingsTable, glyphOf) ||
        !ReadBitmapLayout(*bitmapsTable, layout) || layout.offsets.size() != metrics.size()) {
        return false;
    }

    // The cell: the largest advance, ascent and descent of the glyphs used.
    CellFont font;
    font.present.assign(kCellFontCodes, false);
    int descent = 0;
    for (unsigned code = 0; code < kCellFontCodes; ++code) {
        const std::uint16_t g = glyphOf[code];
        if (g == kNoGlyph || g >= metrics.size()) continue;
        const GlyphMetrics& m = metrics[g];
        if (m.Width() < 0 || m.Height() < 0) return false;
        font.present[code] = true;
        font.width = std::max(font.width, m.advance);
        font.baseline = std::max(font.baseline, m.ascent);
        descent = std::max(descent, m.descent);
    }
    font.height = font.baseline + descent;
    if (font.width <= 0 || font.width > kMaxCellWidth || font.height <= 0 ||
        font.height > kMaxCellHeight) {
        return false;
    }

    font.rows.assign(std::size_t(kCellFontCodes) * std::size_t(font.height), 0);
    for (unsigned code = 0; code < kCellFontCodes; ++code) {
        if (!font.present[code]) continue;
        const std::uint16_t g = glyphOf[code];
        const GlyphMetrics& m = metrics[g];
        for (int gy = 0; gy < m.Height(); ++gy) {
            const int y = font.baseline - m.ascent + gy;
            for (int gx = 0; gx < m.Width(); ++gx) {
                const auto ink = GlyphInk(*bitmapsTable, layout, layout.offsets[g], m, gx, gy);
                if (!ink) return false;
                const int x = m.left + gx;
                // Ink outside the cell (a glyph wider than its advance) is cut off.
                if (!*ink || x < 0 || x >= font.width || y < 0 || y >= font.height) continue;
                font.rows[std::size_t(code) * std::size_t(font.height) + std::size_t(y)] |=
                    std::uint32_t(1) << x;
            }
        }
    }
    out = std::move(font);
    return true;
}

bool ReadGzippedPcfFont(std::string_view gz, CellFont& out) {
    z_stream stream{};
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) return false;
    std::string pcf;
    char chunk[16384];
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gz.data()));
    stream.avail_in = uInt(gz.size());
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(chunk);
        stream.avail_out = sizeof chunk;
        status = inflate(&stream, Z_NO_FLUSH);
        pcf.append(chunk, sizeof chunk - stream.avail_out);
        if (pcf.size() > kMaxInflatedBytes) status = Z_MEM_ERROR;
        if (status == Z_BUF_ERROR && stream.avail_in == 0) break;  // the input ended early
    }
    inflateEnd(&stream);
    return status == Z_STREAM_END && ReadPcfFont(pcf, out);
}

}  // namespace glintra::render
