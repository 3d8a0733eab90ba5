// png_codec.h - PNG files in and out, for the viewer's saved pictures and glintra-render.
//
// DecodePng reads a PNG of any standard kind (1 to 16 bits, grey, palette,
// RGB, with or without alpha, interlaced or not) into a 24-bit Image, the
// depth of a capture; alpha is dropped, as a capture has none, and 16-bit
// channels are rounded to 8 bits. The input is treated as hostile: the
// declared size is checked against the caller's limits before any pixel
// memory is taken, every chunk checksum is checked, image data that inflates
// to more than the header declares is refused, and so is a palette index
// outside the palette. Memory stays within the decoded picture plus the
// image data inflated (its rows as the file stores them) plus, for image
// data split over several chunks, a copy of it. 8-bit RGB rows that are not
// interlaced are inflated into the picture's own storage and unfiltered
// there, so they take no memory beside it. A caller that decodes many pictures passes the same
// PngReadBuffers (and the same Image) to each, so that their memory is reused:
//
//   PngReadBuffers buffers;
//   Image frame;
//   for (const auto& png : files) DecodePng(png, 8192, 8192, frame, error, buffers);
//
// EncodePng writes an Image losslessly and small: with a palette of 1, 2, 4 or
// 8 bits per pixel when it has at most 256 colours (a MIP picture has at most
// 64 unless the blur or a reduction mixes them), as 8-bit RGB otherwise, for
// RGB with a filter chosen per row; the image data is compressed by
// libdeflate at the level's setting (png_encode.h has the stages).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "display/image.h"

namespace glintra::render {

// True when the bytes begin with the PNG signature.
bool LooksLikePng(const std::vector<std::uint8_t>& bytes);

// Memory the reader keeps from one picture to the next: the inflated image
// data and the image data joined from its chunks, each grown when a picture
// needs more and never cleared (every byte is written before it is read).
class PngReadBuffers {
  public:
    // `bytes` bytes of room for the inflated image data.
    std::uint8_t* Scanlines(std::size_t bytes) { return scanlines_.Room(bytes); }
    // `bytes` bytes of room for the joined image data.
    std::uint8_t* Joined(std::size_t bytes) { return joined_.Room(bytes); }
    // The bytes held now.
    std::size_t HeldBytes() const { return scanlines_.capacity + joined_.capacity; }

  private:
    struct Buffer {
        std::unique_ptr<std::uint8_t[]> bytes;
        std::size_t capacity = 0;
        std::uint8_t* Room(std::size_t size) {
            if (size > capacity) {
                bytes.reset();  // the old room goes before the new one is taken
                capacity = 0;
                bytes = std::make_unique_for_overwrite<std::uint8_t[]>(size);
                capacity = size;
            }
            return bytes.get();
        }
    };
    Buffer scanlines_;
    Buffer joined_;
};

// Decodes a PNG of at least 1 x 1 and at most maxWidth x maxHeight pixels into
// a 24-bit image. Returns false with a short reason in `error`: "not a PNG
// file", "image is W x H pixels (allowed 1 x 1 up to MW x MH)" or
// "damaged PNG file (what is wrong)"; `out` is then empty.
bool DecodePng(const std::vector<std::uint8_t>& bytes, int maxWidth, int maxHeight, Image& out,
               std::string& error, PngReadBuffers& buffers);
// As above, with buffers of its own that are freed on return.
bool DecodePng(const std::vector<std::uint8_t>& bytes, int maxWidth, int maxHeight, Image& out,
               std::string& error);

// How hard EncodePng compresses: kFast for speed, kSmall for the smallest
// files, kDefault between them (no larger than the smallest zlib makes).
enum class PngLevel { kFast, kDefault, kSmall };

// The PNG file of the image (its colours; alpha is not written). Empty when
// encoding failed.
std::vector<std::uint8_t> EncodePng(const Image& image, PngLevel level = PngLevel::kDefault);

// The same file, for a caller that gives the picture up: at the default
// level a 24-bit picture of at most 256 colours is turned into its palette
// indices in its own storage and compressed a row at a time, so that no
// copy of its rows is made. Its size stays, its pixels are undefined
// afterwards (a picture of more colours is left as it was).
std::vector<std::uint8_t> EncodePngInPlace(Image& image, PngLevel level = PngLevel::kDefault);

}  // namespace glintra::render
