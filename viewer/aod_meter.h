// aod_meter.h - the viewer's live always-on meter.
//
// While the meter runs, every capture of the simulator (its own colours, as
// a recording keeps them) goes through the always-on rules
// (display/always_on.h): each capture counts as shown from the capture
// before it to its own time, so the first one, at the start, counts 0 ms.
// An always-on face changes about once a minute, and the viewer captures
// four times a second: a capture with the same pixels as the one before
// only adds its time to it (one comparison of the pictures), and the held
// time reaches the per-pixel runs with the next capture that differs, or
// when the heat map or the verdict needs them. Two frames in a row with the
// same pixels give the same runs as one frame lasting as long as both.
// The counting runs on a worker thread of the meter's own, started by
// Start and ended by Stop (or the meter's end): AddCapture only copies the
// capture into one of two buffers the meter owns and hands it over, so the
// caller goes on (drawing its frame) while the capture is counted (a
// capture like the one before only adds its time, on the spot). It waits
// only when the worker is still busy with the capture before. Everything
// that reads the figures (the bar's line, the red state, the heat map, the
// verdict) first waits until every capture handed over is counted, so the
// figures are exactly those of counting each capture on the spot. Should no
// thread be had, the captures are counted in AddCapture itself.
//
// The bar shows one short line of the latest capture's lit share and
// luminance share and the longest run of any pixel since the start,
// "7 % lit · 3 % light · 2:40"; shares are rounded up and runs up to the
// second, so a figure at most the limit is one that holds. The line is red
// once a rule of the first watches (lit, time) has been broken since the
// start, which is also the verdict given when the meter stops.
//
//   AodMeter meter;
//   meter.Start(width, height, clockMs);
//   meter.AddCapture(capture, clockMs);     // each capture; returns at once
//   ...                                     // draw the frame meanwhile
//   std::string line = meter.BarLine();     // waits for the capture's figures
//   std::string status = meter.Stop();      // "Always-on meter off: lit ..."
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "display/always_on.h"
#include "display/image.h"

namespace glintra {

class AodMeter {
  public:
    AodMeter();
    ~AodMeter();
    AodMeter(const AodMeter&) = delete;
    AodMeter& operator=(const AodMeter&) = delete;

    bool On() const { return check_ != nullptr; }

    // Starts afresh for captures of width x height pixels, with a worker.
    void Start(int width, int height, std::int64_t clockMs);

    // Hands over a capture taken at clockMs; one of another size (a capture
    // that failed) is left out. Does nothing while the meter is off.
    void AddCapture(const Image& capture, std::int64_t clockMs);

    // Stops the meter (and its worker) and returns the status line with the verdict.
    std::string Stop();

    // The bar's line, and whether a rule of the first watches is broken.
    // Both wait for the captures handed over to be counted.
    std::string BarLine();
    bool Broken();

    // The heat map of the captures since the start (as --heatmap draws it).
    void DrawHeatmap(Image& out);

    AodSummary Summary();

  private:
    // The time a capture taken at clockMs counts, from the one before.
    std::uint32_t TimeSinceLast(std::int64_t clockMs);
    // Counts the capture in buffers_[slot], shown for ms (the worker's part).
    void Count(int slot, std::uint32_t ms);
    // Adds the time held for the latest capture to the runs.
    void Flush();
    // The longest run of any pixel, the held time included.
    std::uint64_t LongestMs() const;

    void StartWorker();
    void WorkerLoop();
    // Waits until no capture handed over is left to count.
    void WaitCounted();
    // Lets the worker count what it was handed, then ends it.
    void EndWorker();

    // Counting: the worker's while it counts, the caller's once WaitCounted returned.
    std::unique_ptr<AodCheck> check_;
    std::int64_t lastMs_ = 0;
    LightShare latest_;
    Image buffers_[2];  // the held capture and the one handed over
    int held_ = -1;     // buffers_[held_]: the latest capture that differed from the one before
    std::uint64_t heldMs_ = 0;  // the time of the captures since, not yet in the runs

    // The hand-over, under mutex_.
    std::thread worker_;
    std::mutex mutex_;
    std::condition_variable handed_;   // a capture is handed over, or the worker is to end
    std::condition_variable counted_;  // the capture handed over is counted
    bool pending_ = false;
    bool ending_ = false;
    int pendingSlot_ = 0;
    std::uint32_t pendingMs_ = 0;
};

// "7 % lit · 3 % light · 2:40" for the shares of `latest` in `pixels` and
// the longest run.
std::string MeterLine(const LightShare& latest, std::int64_t pixels, std::uint64_t longestMs);

}  // namespace glintra
