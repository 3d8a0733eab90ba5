// aod_peer_opencv.cpp - the always-on check as a plain C++ program with
// OpenCV would do it, the peer of `glintra-render --aod-check`: each frame
// read with cv::imread, a pixel lit when any channel is above 0, and the same
// counters (the most lit frame, each pixel's longest lit run in frames, the
// pixels lit longer than the limit). Prints the summary in one line.
//
//   glintra_aod_peer_opencv SECONDS-PER-FRAME LIMIT-SECONDS FRAME.png...
#include <opencv2/imgcodecs.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: glintra_aod_peer_opencv SECONDS LIMIT FRAME.png...\n");
        return 2;
    }
    const long seconds = std::atol(argv[1]), limit = std::atol(argv[2]);
    std::vector<long> run, longest;
    double mostLit = 0;
    for (int i = 3; i < argc; ++i) {
        const cv::Mat frame = cv::imread(argv[i], cv::IMREAD_COLOR);
        if (frame.empty()) {
            std::fprintf(stderr, "%s: cannot be read\n", argv[i]);
            return 2;
        }
        const std::size_t pixels = std::size_t(frame.rows) * std::size_t(frame.cols);
        if (run.empty()) run.assign(pixels, 0), longest.assign(pixels, 0);
        std::size_t lit = 0, p = 0;
        for (int y = 0; y < frame.rows; ++y) {
            const unsigned char* row = frame.ptr<unsigned char>(y);
            for (int x = 0; x < frame.cols; ++x, ++p, row += 3) {
                if ((row[0] | row[1] | row[2]) != 0) {
                    ++lit;
                    run[p] += seconds;
                    longest[p] = std::max(longest[p], run[p]);
                } else {
                    run[p] = 0;
                }
            }
        }
        mostLit = std::max(mostLit, 100.0 * double(lit) / double(pixels));
    }
    const long over =
        long(std::count_if(longest.begin(), longest.end(), [limit](long s) { return s > limit; }));
    std::printf("most lit frame %.3f %%; longest lit %ld s; %ld pixels over the time limit\n",
                mostLit, *std::max_element(longest.begin(), longest.end()), over);
    return 0;
}
