// vision_peer_opencv.cpp - `glintra-render --filters-off --vision KIND` as a
// plain C++ program with OpenCV would do it, its peer in bench/whole-runs.sh:
// cv::imread, the OpenCV chain of opencv_vision_chain.h (the same bytes as
// the vision stage), cv::imwrite at OpenCV's default PNG level.
//
//   glintra_vision_peer_opencv protan|deutan|tritan|mono SEVERITY IN.png OUT.png
#include <opencv2/imgcodecs.hpp>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/opencv_vision_chain.h"

int main(int argc, char** argv) {
    using glintra::Vision;
    using glintra::VisionKind;
    if (argc != 5) {
        std::fprintf(stderr, "usage: glintra_vision_peer_opencv KIND SEVERITY IN.png OUT.png\n");
        return 2;
    }
    const char* names[] = {"protan", "deutan", "tritan", "mono"};
    const VisionKind kinds[] = {VisionKind::Protan, VisionKind::Deutan, VisionKind::Tritan,
                                VisionKind::Mono};
    int k = 0;
    while (k < 4 && std::strcmp(argv[1], names[k]) != 0) ++k;
    if (k == 4) {
        std::fprintf(stderr, "glintra_vision_peer_opencv: no vision '%s'\n", argv[1]);
        return 2;
    }
    cv::Mat picture = cv::imread(argv[3], cv::IMREAD_COLOR);
    if (picture.empty()) {
        std::fprintf(stderr, "%s: cannot be read\n", argv[3]);
        return 2;
    }
    glintra::bench::OpenCvVisionChain chain(Vision{kinds[k], int(std::atoi(argv[2]))}, 3);
    chain.Apply(picture);
    return cv::imwrite(argv[4], picture) ? 0 : 2;
}
