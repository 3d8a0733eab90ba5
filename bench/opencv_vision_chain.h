// opencv_vision_chain.h - a colour vision computed with OpenCV, the peer of
// the vision stage: a lookup to float linear light, the 3 x 3 transform, the
// clip to 0..1, the exact sRGB encode with pow, and the conversion back to
// rounded bytes. It gives the stage's bytes (bench/vision_bench.cpp times
// both on the same frames; bench/vision_peer_opencv.cpp runs it as a whole
// program).
//
//   OpenCvVisionChain chain(vision, 3);   // 3 or 4 channels: blue, green, red (alpha)
//   chain.Apply(mat);                     // in place, a CV_8UC3 or CV_8UC4 matrix
#pragma once

#include <opencv2/core.hpp>

#include "display/vision.h"

namespace glintra::bench {

class OpenCvVisionChain {
  public:
    OpenCvVisionChain(Vision vision, int channels)
        : lut_(1, 256, CV_32F), m_(cv::Mat::zeros(channels, channels, CV_32F)) {
        for (int i = 0; i < 256; ++i) lut_.at<float>(i) = float(SrgbToLinear(std::uint8_t(i)));
        // The pixels are blue, green, red (and alpha): the matrix in that
        // order, alpha passed through.
        const VisionMatrix vm = VisionMatrixFor(vision);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) m_.at<float>(2 - i, 2 - j) = float(vm.m[i][j]);
        if (channels == 4) m_.at<float>(3, 3) = 1.0f;
    }

    void Apply(cv::Mat& mat) {
        cv::LUT(mat, lut_, linear_);
        cv::transform(linear_, mixed_, m_);
        cv::min(mixed_, 1.0, mixed_);
        cv::max(mixed_, 0.0, mixed_);
        cv::pow(mixed_, 1.0 / 2.4, curve_);
        curve_ = curve_ * 1.055 - 0.055;
        low_ = mixed_ * 12.92;
        cv::compare(mixed_, 0.0031308, lowMask_, cv::CMP_LE);
        low_.copyTo(curve_, lowMask_);
        curve_.convertTo(mat, mat.type(), 255.0);
    }

  private:
    cv::Mat lut_, m_;
    cv::Mat linear_, mixed_, curve_, low_, lowMask_;
};

}  // namespace glintra::bench
