// png_codec.cpp - PNG decoding and encoding with the stb single-header
// libraries (see png_codec.h). This file holds their one implementation.
#include "tools/glintra-render/png_codec.h"

#include <cstring>

#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#define STBI_WRITE_NO_STDIO
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace glintra::render {
namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

bool LooksLikePng(const std::vector<std::uint8_t>& bytes) {
    return bytes.size() >= sizeof kSignature &&
           std::memcmp(bytes.data(), kSignature, sizeof kSignature) == 0;
}

bool DecodePng(const std::vector<std::uint8_t>& bytes, int maxWidth, int maxHeight, Image& out,
               std::string& error) {
    if (!LooksLikePng(bytes)) {
        error = "not a PNG file";
        return false;
    }
    if (bytes.size() > std::size_t(INT32_MAX)) {
        error = "file is too large";
        return false;
    }
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int length = int(bytes.size());
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_memory(data, length, &width, &height, &channels)) {
        error = std::string("damaged PNG file (") + stbi_failure_reason() + ")";
        return false;
    }
    if (width > maxWidth || height > maxHeight) {
        error = "image is " + std::to_string(width) + " x " + std::to_string(height) +
                " pixels (allowed up to " + std::to_string(maxWidth) + " x " +
                std::to_string(maxHeight) + ")";
        return false;
    }
    // Three channels asked for: grey and palette pictures are expanded, alpha
    // is dropped, 16-bit channels are reduced to 8 bits.
    stbi_uc* rgb = stbi_load_from_memory(data, length, &width, &height, &channels, 3);
    if (rgb == nullptr) {
        error = std::string("damaged PNG file (") + stbi_failure_reason() + ")";
        return false;
    }
    out.Reset(width, height, 24);
    const stbi_uc* src = rgb;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* dst = out.Row(y);
        for (int x = 0; x < width; ++x, src += 3, dst += 3) {
            dst[0] = src[2];  // stored order is blue, green, red
            dst[1] = src[1];
            dst[2] = src[0];
        }
    }
    stbi_image_free(rgb);
    return true;
}

std::vector<std::uint8_t> EncodePng(const Image& image) {
    std::vector<std::uint8_t> png;
    if (image.Empty()) return png;
    const int width = image.Width();
    const int height = image.Height();
    const int bytes = image.BytesPerPixel();
    std::vector<std::uint8_t> rgb(std::size_t(width) * std::size_t(height) * 3);
    std::uint8_t* dst = rgb.data();
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* src = image.Row(y);
        for (int x = 0; x < width; ++x, src += bytes, dst += 3) {
            dst[0] = src[2];
            dst[1] = src[1];
            dst[2] = src[0];
        }
    }
    if (!stbi_write_png_to_func(AppendBytes, &png, width, height, 3, rgb.data(), width * 3)) {
        png.clear();
    }
    return png;
}

}  // namespace glintra::render
