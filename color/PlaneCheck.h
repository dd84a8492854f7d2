#pragma once
// Checks that the planes a conversion reads can be walked safely with plane 0's size.
#include <opencv2/core.hpp>

#include <cstddef>
#include <vector>

// True when there are at least nCount planes and the first nCount are 2-D, 8-bit single-channel
// and none is smaller (in rows or columns) than plane 0.
inline bool HasUsablePlanes(const std::vector<cv::Mat>& planes, std::size_t nCount) {
    if (planes.size() < nCount) return false;
    const cv::Mat& first = planes[0];
    for (std::size_t i = 0; i < nCount; ++i) {
        const cv::Mat& plane = planes[i];
        if (plane.dims > 2 || plane.type() != CV_8UC1 || plane.rows < first.rows ||
            plane.cols < first.cols)
            return false;
    }
    return true;
}
