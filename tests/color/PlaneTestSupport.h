/*
 * Builds single-channel 8-bit planes, each filled with one value or with seeded uniform noise.
 * SamePlanes compares plane lists and reports the first differing dot. OwnSeparateMemory checks
 * that each output holds the sole reference to a buffer overlapping nothing else given.
 */
#pragma once
// Building and comparing the 8-bit planes the conversion tests feed in and read back.
#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include <cstdint>
#include <vector>

// One plane per value, each nRows x nCols; for example {1, 2, 3} gives three 2 x 3 planes of 1, 2
// and 3. A value outside 0..255 saturates when stored.
inline std::vector<cv::Mat> UniformPlanes(std::initializer_list<int> values, int nRows = 2,
                                          int nCols = 3) {
    std::vector<cv::Mat> planes;
    for (int v : values)
        planes.emplace_back(nRows, nCols, CV_8UC1, cv::Scalar(v));
    return planes;
}

// One generator fills the planes in order, so the same seed always gives the same planes.
inline std::vector<cv::Mat> RandomPlanes(int nCount, int nRows, int nCols, std::uint64_t nSeed) {
    cv::RNG rng(nSeed);
    std::vector<cv::Mat> planes;
    for (int i = 0; i < nCount; ++i) {
        planes.emplace_back(nRows, nCols, CV_8UC1);
        rng.fill(planes.back(), cv::RNG::UNIFORM, 0, 256);
    }
    return planes;
}

// Same size, type and pixels; on a difference names the plane, the first pixel and both values.
inline testing::AssertionResult SamePlanes(const std::vector<cv::Mat>& actual,
                                           const std::vector<cv::Mat>& expected) {
    if (actual.size() != expected.size())
        return testing::AssertionFailure()
               << actual.size() << " planes where " << expected.size() << " were expected";
    for (std::size_t i = 0; i < actual.size(); ++i) {
        const cv::Mat& a = actual[i];
        const cv::Mat& e = expected[i];
        if (a.size() != e.size() || a.type() != e.type())
            return testing::AssertionFailure()
                   << "plane " << i << " is " << a.cols << "x" << a.rows << " of type " << a.type()
                   << " where " << e.cols << "x" << e.rows << " of type " << e.type()
                   << " was expected";
        // The whole-plane count is the quick check. The dot-by-dot scan runs only once a
        // difference is known, to name its first dot in row order. Empty planes of matching shape
        // count as equal.
        if (a.empty() || cv::countNonZero(a != e) == 0) continue;
        for (int y = 0; y < a.rows; ++y)
            for (int x = 0; x < a.cols; ++x)
                if (a.at<std::uint8_t>(y, x) != e.at<std::uint8_t>(y, x))
                    return testing::AssertionFailure()
                           << "plane " << i << " at (x " << x << ", y " << y << ") is "
                           << int(a.at<std::uint8_t>(y, x)) << " where "
                           << int(e.at<std::uint8_t>(y, x)) << " was expected";
    }
    return testing::AssertionSuccess();
}

// Each output holds the only reference to a buffer of its own, overlapping no other output and
// no input.
inline testing::AssertionResult OwnSeparateMemory(const std::vector<cv::Mat>& outputs,
                                                  const std::vector<cv::Mat>& inputs) {
    auto overlap = [](const cv::Mat& a, const cv::Mat& b) {
        // Two byte spans overlap when each begins before the other ends. Spans whose pointers are
        // both null never overlap, since null < null is false.
        return a.datastart < b.dataend && b.datastart < a.dataend;
    };
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const cv::Mat& out = outputs[i];
        // Fails on a matrix with no allocation record, such as one wrapping outside memory, and on
        // any buffer whose count shows a second holder.
        if (!out.u || out.u->refcount != 1)
            return testing::AssertionFailure() << "output " << i << " shares its buffer";
        for (std::size_t j = 0; j < outputs.size(); ++j)
            if (j != i && overlap(out, outputs[j]))
                return testing::AssertionFailure() << "outputs " << i << " and " << j << " overlap";
        for (std::size_t j = 0; j < inputs.size(); ++j)
            if (overlap(out, inputs[j]))
                return testing::AssertionFailure() << "output " << i << " overlaps input " << j;
    }
    return testing::AssertionSuccess();
}
