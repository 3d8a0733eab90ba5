// aod_meter.cpp - the live always-on meter (see aod_meter.h).
#include "viewer/aod_meter.h"

#include <algorithm>
#include <cstring>
#include <system_error>

namespace glintra {
namespace {

// n / d rounded up, for n >= 0 and d > 0.
std::int64_t CeilDiv(std::int64_t n, std::int64_t d) {
    return (n + d - 1) / d;
}

// Copies `from` into `to`, keeping to's allocation when the shapes match.
void CopyInto(const Image& from, Image& to) {
    if (to.Width() == from.Width() && to.Height() == from.Height() &&
        to.BitsPerPixel() == from.BitsPerPixel()) {
        std::memcpy(to.Data(), from.Data(), from.SizeBytes());
    } else {
        to = from;
    }
}

}  // namespace

AodMeter::AodMeter() = default;

AodMeter::~AodMeter() {
    EndWorker();
}

void AodMeter::Start(int width, int height, std::int64_t clockMs) {
    EndWorker();
    check_ = std::make_unique<AodCheck>(width, height, AodLimits{});
    lastMs_ = clockMs;
    latest_ = {};
    held_ = -1;
    heldMs_ = 0;
    StartWorker();
}

void AodMeter::StartWorker() {
    pending_ = false;
    ending_ = false;
    try {
        worker_ = std::thread([this] { WorkerLoop(); });
    } catch (const std::system_error&) {
        // No thread to be had (a limit on threads): AddCapture counts itself.
    }
}

void AodMeter::WorkerLoop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        handed_.wait(lock, [this] { return pending_ || ending_; });
        if (!pending_) return;  // ending, with every capture counted
        const int slot = pendingSlot_;
        const std::uint32_t ms = pendingMs_;
        lock.unlock();
        Count(slot, ms);
        lock.lock();
        pending_ = false;
        counted_.notify_all();
    }
}

void AodMeter::WaitCounted() {
    if (!worker_.joinable()) return;
    std::unique_lock<std::mutex> lock(mutex_);
    counted_.wait(lock, [this] { return !pending_; });
}

void AodMeter::EndWorker() {
    if (!worker_.joinable()) return;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        ending_ = true;
    }
    handed_.notify_one();
    worker_.join();
}

void AodMeter::AddCapture(const Image& capture, std::int64_t clockMs) {
    if (!check_ || capture.Width() != check_->Width() || capture.Height() != check_->Height())
        return;
    // Once the capture before is counted, the counting state is this
    // thread's until the next hand-over, and the buffer not held is free.
    WaitCounted();
    const std::uint32_t ms = TimeSinceLast(clockMs);
    // A capture like the one held only adds its time: one comparison, no
    // hand-over.
    if (held_ >= 0 && capture == buffers_[held_]) {
        heldMs_ += ms;
        return;
    }
    const int slot = held_ == 0 ? 1 : 0;
    CopyInto(capture, buffers_[slot]);
    if (!worker_.joinable()) {
        Count(slot, ms);
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        pending_ = true;
        pendingSlot_ = slot;
        pendingMs_ = ms;
    }
    handed_.notify_one();
}

std::uint32_t AodMeter::TimeSinceLast(std::int64_t clockMs) {
    // A clock that went back counts nothing; the sequence stops growing at
    // the longest the check can hold (49.7 days).
    const std::uint64_t used = check_->Progress().totalMs + heldMs_;
    const std::uint64_t room = kMaxSequenceMs - std::min(used, kMaxSequenceMs);
    const std::uint64_t elapsed = clockMs > lastMs_ ? std::uint64_t(clockMs - lastMs_) : 0;
    lastMs_ = std::max(lastMs_, clockMs);
    return std::uint32_t(std::min(elapsed, room));
}

void AodMeter::Count(int slot, std::uint32_t ms) {
    Flush();
    latest_ = check_->AddFrame(buffers_[slot], ms);
    held_ = slot;
}

void AodMeter::Flush() {
    if (!check_ || heldMs_ == 0) return;
    check_->AddFrame(buffers_[held_], std::uint32_t(heldMs_));
    heldMs_ = 0;
}

std::uint64_t AodMeter::LongestMs() const {
    const AodSummary& s = check_->Progress();
    // Every pixel lit in the held capture goes on; its runs grow by the held time.
    const std::uint64_t going = latest_.litPixels > 0 ? s.latestLongestMs + heldMs_ : 0;
    return std::max(s.longestLitMs, going);
}

std::string AodMeter::Stop() {
    std::string status = "Always-on meter off";
    EndWorker();
    Flush();
    if (check_ && check_->Progress().frames > 0)
        status += ": " + VerdictText(check_->Summary(), check_->Limits(), kDefaultRules);
    check_.reset();
    buffers_[0] = Image();
    buffers_[1] = Image();
    held_ = -1;
    heldMs_ = 0;
    return status;
}

AodSummary AodMeter::Summary() {
    WaitCounted();
    Flush();
    return check_ ? check_->Summary() : AodSummary{};
}

bool AodMeter::Broken() {
    if (!check_) return false;
    WaitCounted();
    // The time rule is broken exactly when the longest run is over the limit.
    return check_->Progress().litLimitBroken ||
           LongestMs() > std::uint64_t(check_->Limits().timeLimitMs);
}

std::string AodMeter::BarLine() {
    if (!check_) return std::string();
    WaitCounted();
    return MeterLine(latest_, std::int64_t(check_->Width()) * check_->Height(), LongestMs());
}

void AodMeter::DrawHeatmap(Image& out) {
    WaitCounted();
    Flush();
    if (check_) check_->DrawHeatmap(out);
}

std::string MeterLine(const LightShare& latest, std::int64_t pixels, std::uint64_t longestMs) {
    const std::int64_t whole = std::max<std::int64_t>(pixels, 1);
    const std::int64_t lit = CeilDiv(latest.litPixels * 100, whole);
    // luminance x 100 stays below 2^63: at most 2^26 pixels x 10^9 x 100.
    const std::int64_t light = CeilDiv(latest.luminance * 100, whole * kWhiteLuminance);
    const std::uint64_t seconds = (longestMs + 999) / 1000;
    const std::string secondsText = std::to_string(100 + seconds % 60).substr(1);
    // "·" is U+00B7, MIDDLE DOT, in UTF-8.
    return std::to_string(lit) + " % lit \xC2\xB7 " + std::to_string(light) + " % light \xC2\xB7 " +
           std::to_string(seconds / 60) + ":" + secondsText;
}

}  // namespace glintra
