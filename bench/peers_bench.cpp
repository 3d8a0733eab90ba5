// peers_bench.cpp - the nearest library routine to each stage, on the same
// frames: a per-byte lookup table for the pixel mapping, a normalised box
// filter of the same box for the blur, and a Mitchell resize to the same size.
#include "bench/bench_frames.h"
#include "display/blur.h"

#if GLINTRA_BENCH_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

#if GLINTRA_BENCH_STB
extern "C" {
#include <stb/stb_image_resize.h>
}
#endif

namespace glintra::bench {
namespace {

#if GLINTRA_BENCH_OPENCV
// The frame's bytes seen as an OpenCV matrix (no copy).
cv::Mat AsMat(Image& frame) {
    // The matrix only borrows the image's memory, so the image must outlive it. Passing the stride
    // lets rows carry padding; any depth other than 32 is read as three channels.
    return cv::Mat(frame.Height(), frame.Width(), frame.BitsPerPixel() == 32 ? CV_8UC4 : CV_8UC3,
                   frame.Data(), frame.Stride());
}

void BM_PeerLut(benchmark::State& state, int bits) {
    cv::setNumThreads(1);
    Image frame = NoiseFrame(int(state.range(0)), int(state.range(1)), bits);
    cv::Mat lut(1, 256, CV_8U);
    // Maps 0 to 255 and 255 to 0. The lookup runs in place, so each iteration inverts the bytes
    // the last one left, and the single-channel table serves every channel, alpha included.
    for (int i = 0; i < 256; ++i) lut.at<std::uint8_t>(i) = std::uint8_t(255 - i);
    cv::Mat mat = AsMat(frame);
    for (auto _ : state) {
        cv::LUT(mat, lut, mat);
        benchmark::DoNotOptimize(frame.Data());
        benchmark::ClobberMemory();
    }
    CountBytes(state, frame);
}
BENCHMARK_CAPTURE(BM_PeerLut, 24, 24)->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_PeerLut, 32, 32)->Apply(FrameSizes);

void BM_PeerBoxFilter(benchmark::State& state) {
    cv::setNumThreads(1);
    Image frame = NoiseFrame(int(state.range(0)), int(state.range(1)), 32);
    // Gives the target the frame's size and depth, so OpenCV writes into this memory instead of
    // allocating its own.
    Image result = frame;
    const BlurBox box = BlurBoxFor(state.range(2));
    cv::Mat in = AsMat(frame), out = AsMat(result);
    for (auto _ : state) {
        // Depth -1 keeps bytes, and the sum is divided by the whole box even where it overhangs
        // the frame, with outside pixels counted as 0: a 3 x 3 box at the corner of a uniform 90
        // gives 4 * 90 / 9 = 40.
        cv::boxFilter(in, out, -1, cv::Size(box.q, box.v), cv::Point(-1, -1), true,
                      cv::BORDER_CONSTANT);
        benchmark::DoNotOptimize(result.Data());
        benchmark::ClobberMemory();
    }
    CountBytes(state, frame);
}
BENCHMARK(BM_PeerBoxFilter)->Apply(BlurSizes);
#endif

#if GLINTRA_BENCH_STB
void BM_PeerMitchell(benchmark::State& state, int bits) {
    const int width = int(state.range(0)), height = int(state.range(1));
    const Image frame = NoiseFrame(width, height, bits);
    const int channels = bits / 8;
    const ShownSize shown = ShownAt75(width, height);
    Image out(shown.width, shown.height, bits);
    for (auto _ : state) {
        // Without an alpha channel named, a fourth channel is filtered like the others; the linear
        // colour space averages the bytes as stored, with no sRGB conversion.
        stbir_resize_uint8_generic(frame.Data(), width, height, int(frame.Stride()), out.Data(),
                                   out.Width(), out.Height(), int(out.Stride()), channels,
                                   STBIR_ALPHA_CHANNEL_NONE, 0, STBIR_EDGE_CLAMP,
                                   STBIR_FILTER_MITCHELL, STBIR_COLORSPACE_LINEAR, nullptr);
        benchmark::DoNotOptimize(out.Data());
        benchmark::ClobberMemory();
    }
    // Counts the source frame's bytes, not those of the smaller output.
    CountBytes(state, frame);
}
BENCHMARK_CAPTURE(BM_PeerMitchell, 24, 24)->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_PeerMitchell, 32, 32)->Apply(FrameSizes);
#endif

}  // namespace
}  // namespace glintra::bench
