// pixel_budget.cpp - the bound on the pixels worked on at once (see
// pixel_budget.h).
#include "tools/glintra-render/pixel_budget.h"

#include <algorithm>

#include "display/png_codec.h"
#include "tools/glintra-render/run_limits.h"

namespace glintra::render {
namespace {

// The caller makes sure that four bytes follow from `at`. Each byte is made unsigned before its
// shift, so a high first byte does not reach an int's sign bit.
std::uint32_t BigEndian(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return std::uint32_t(bytes[at]) << 24 | std::uint32_t(bytes[at + 1]) << 16 |
           std::uint32_t(bytes[at + 2]) << 8 | std::uint32_t(bytes[at + 3]);
}

}  // namespace

// The request is cut to the limit; a larger one could never be met and would wait forever. The
// wait releases the mutex, so other shares can end meanwhile, and TryResize sees waiting_ above 0
// and gives way.
PixelBudget::Share::Share(PixelBudget& budget, std::int64_t pixels)
    : budget_(budget), pixels_(std::min(pixels, budget.limit_)) {
    std::unique_lock<std::mutex> lock(budget_.mutex_);
    ++budget_.waiting_;
    budget_.freed_.wait(lock, [&] { return budget_.used_ + pixels_ <= budget_.limit_; });
    --budget_.waiting_;
    budget_.used_ += pixels_;
}

PixelBudget::Share::~Share() {
    {
        const std::lock_guard<std::mutex> lock(budget_.mutex_);
        budget_.used_ -= pixels_;
        // Noted after used_ has dropped, so that memory still held at this moment shows up as held
        // beyond the shares.
        budget_.NotePeaks();
    }
    // All waiters are woken because they want different amounts: a single one woken might not fit
    // while another would.
    budget_.freed_.notify_all();
}

bool PixelBudget::Share::TryResize(std::int64_t pixels) {
    pixels = std::min(pixels, budget_.limit_);
    {
        const std::lock_guard<std::mutex> lock(budget_.mutex_);
        // A share that waits goes first: kept memory is given back for it.
        if (budget_.waiting_ > 0) return false;
        // The share's own pixels are taken out first: with a limit of 100, 90 used and 40 of them
        // its own, growing to 50 gives 100 and fits.
        if (budget_.used_ - pixels_ + pixels > budget_.limit_) return false;
        budget_.used_ += pixels - pixels_;
        pixels_ = pixels;
        budget_.NotePeaks();
    }
    budget_.freed_.notify_all();
    return true;
}

// The amount is copied, so the destructor takes off exactly what was added here. A resize in
// between would leave held_ counting the old size.
PixelBudget::Held::Held(const Share& share) : budget_(share.budget_), pixels_(share.pixels_) {
    const std::lock_guard<std::mutex> lock(budget_.mutex_);
    budget_.held_ += pixels_;
    budget_.NotePeaks();
}

PixelBudget::Held::~Held() {
    const std::lock_guard<std::mutex> lock(budget_.mutex_);
    budget_.held_ -= pixels_;
}

void PixelBudget::NotePeaks() {
    peaks_.held = std::max(peaks_.held, held_);
    // The peak starts at 0, so the usual case of less held than given out, a negative difference,
    // is never recorded.
    peaks_.heldBeyondShares = std::max(peaks_.heldBeyondShares, held_ - used_);
}

PixelBudget::Peaks PixelBudget::PeaksSoFar() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return peaks_;
}

PixelBudget& BatchPixelBudget() {
    // A function-local static is made once, even when several workers call first at the same time.
    // The limit is 8192 x 8192 = 67,108,864 pixels.
    static PixelBudget budget(std::int64_t(kMaxSide) * kMaxSide);
    return budget;
}

std::int64_t PicturePixels(const std::vector<std::uint8_t>& bytes, PictureKind kind) {
    // The signature, then the IHDR chunk: length, type, width, height.
    if (bytes.size() < 24 || !LooksLikePng(bytes)) return 0;
    if (bytes[12] != 'I' || bytes[13] != 'H' || bytes[14] != 'D' || bytes[15] != 'R') return 0;
    const std::int64_t width = BigEndian(bytes, 16);
    const std::int64_t height = BigEndian(bytes, 20);
    if (width > kMaxSide || height > kMaxSide) return 0;  // refused before anything is made
    const std::int64_t tiles = kind.output == OutputKind::Sheet         ? kSheetColumns * kSheetRows
                               : kind.output == OutputKind::VisionSheet ? kVisionKinds
                                                                        : 1;
    const std::int64_t cells = tiles + (kind.compare ? 1 : 0);
    // Both sides are at most kMaxSide here, so the 64-bit product cannot overflow. An input of 400
    // x 400 counts 160,000 pixels alone and 1,440,000 as a sheet with compare (9 cells).
    return width * height * cells;
}

std::int64_t ShareOfPicture(const std::vector<std::uint8_t>& header, PictureKind kind,
                            std::uintmax_t fileBytes) {
    // The size is capped while still unsigned, so a huge value cannot turn negative in the cast.
    // Below the cap, a file of 1,000,000 bytes adds 250,000 to its pixels; without a usable header
    // the bytes alone count.
    return PicturePixels(header, kind) +
           std::int64_t(std::min<std::uintmax_t>(fileBytes, kMaxInputBytes) / 4);
}

}  // namespace glintra::render
