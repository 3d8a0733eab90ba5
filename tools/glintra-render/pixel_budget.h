// pixel_budget.h - a bound on the pixels being worked on at once, so that
// many workers on large pictures do not exhaust memory.
//
// A share waits until the pixels it asks for are free (a share larger than
// the whole bound waits until it is alone). The memory a share stands for is
// marked by a Held made inside it, from the first byte of the input read to
// the last buffer freed; the budget counts what is held, so that a test can
// see that no memory outlives its share. A worker that keeps its buffers for
// the next picture keeps its share with them, resized to that picture's
// (TryResize), or frees both and waits for a new share.
//
//   PixelBudget::Share share(BatchPixelBudget(), ShareOfPicture(header, kind, in.Size()));
//   const PixelBudget::Held held(share);
//   ... read, decode, render, encode ...
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "tools/glintra-render/picture_kind.h"

namespace glintra::render {

class PixelBudget {
  public:
    explicit PixelBudget(std::int64_t pixels) : limit_(pixels) {}

    class Share {
      public:
        Share(PixelBudget& budget, std::int64_t pixels);
        ~Share();
        Share(const Share&) = delete;
        Share& operator=(const Share&) = delete;

        // Makes the share `pixels` (at most the whole bound) when that can
        // be had at once and no other share is waiting; false, unchanged,
        // otherwise. No Held of this share may be alive meanwhile.
        bool TryResize(std::int64_t pixels);
        std::int64_t Pixels() const { return pixels_; }

      private:
        friend class PixelBudget;
        PixelBudget& budget_;
        std::int64_t pixels_;
    };

    // The memory of one share in use; it must end before its share does.
    class Held {
      public:
        explicit Held(const Share& share);
        ~Held();
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;

      private:
        PixelBudget& budget_;
        std::int64_t pixels_;
    };

    // Since the budget was made: the most memory held at once, and the most
    // of it held beyond the shares given out at that moment (0 unless some
    // memory outlived its share), both in the budget's units.
    struct Peaks {
        std::int64_t held = 0;
        std::int64_t heldBeyondShares = 0;
    };
    Peaks PeaksSoFar();
    std::int64_t Limit() const { return limit_; }

  private:
    void NotePeaks();  // with mutex_ held

    std::mutex mutex_;
    std::condition_variable freed_;
    std::int64_t limit_;
    std::int64_t used_ = 0;
    std::int64_t held_ = 0;
    int waiting_ = 0;  // shares waiting for room
    Peaks peaks_;
};

// The one budget of the process: the pixels of one picture of the largest size.
PixelBudget& BatchPixelBudget();

// The pixels of the picture made from the PNG in `bytes` (from its header;
// 0 when it has none).
std::int64_t PicturePixels(const std::vector<std::uint8_t>& bytes, PictureKind kind);

// What a picture made from the PNG file whose first bytes are `header` and
// whose size is `fileBytes` takes of the budget: its pixels, and the file's
// bytes counted as four to a pixel, so that large files wait their turn as
// large pictures do.
std::int64_t ShareOfPicture(const std::vector<std::uint8_t>& header, PictureKind kind,
                            std::uintmax_t fileBytes);

}  // namespace glintra::render
