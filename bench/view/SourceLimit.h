#pragma once
// The limit the drawing benchmarks are measured against: reading every source byte once.
#include <opencv2/core.hpp>

#include <chrono>

namespace view_bench {

// Sums every byte of the image with OpenCV's vectorised sum, the channels taken as one row of
// bytes: one pass over the source at the speed memory gives. The result keeps the reads from
// being optimised away.
inline double SumOfBytes(const cv::Mat& image) {
    return cv::sum(image.reshape(1))[0];
}

// Seconds taken by fn().
template <typename Fn> double SecondsOf(Fn&& fn) {
    const auto start = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace view_bench
