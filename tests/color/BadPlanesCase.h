/*
 * Builds the plane lists that a conversion is expected to refuse. Make first creates nCount
 * single-channel 8-bit planes of 4 rows by 5 columns, plane i filled with 40 * i. It then replaces
 * the plane at nSpoilt with one of the wrong type, channel count, size or number of dimensions.
 * With Fault::None the list stays sound, so only a short count, such as zero, one or three planes,
 * makes it bad.
 */
#pragma once
// Inputs a conversion must refuse: too few planes, or one plane it cannot walk safely.
#include <opencv2/core.hpp>

#include <ostream>
#include <string>
#include <vector>

struct BadPlanesCase {
    enum class Fault { None, TwoBytesPerDot, ThreeChannels, FewerRows, FewerColumns, ThreeDims };

    std::string name;
    int nCount;  // planes given
    // Read only when fault is not None, and then it must be below nCount, since planes[nSpoilt] is
    // not bounds-checked.
    int nSpoilt; // index of the faulty plane
    Fault fault;

    std::vector<cv::Mat> Make() const {
        constexpr int nRows = 4;
        constexpr int nCols = 5;
        std::vector<cv::Mat> planes;
        for (int i = 0; i < nCount; ++i)
            planes.emplace_back(nRows, nCols, CV_8UC1, cv::Scalar(40 * i));
        if (fault == Fault::None) return planes;
        // The faulty plane replaces the sound one in place, so the list keeps nCount entries and
        // only that index differs.
        cv::Mat& bad = planes[nSpoilt];
        switch (fault) {
        case Fault::TwoBytesPerDot:
            bad = cv::Mat(nRows, nCols, CV_16UC1, cv::Scalar(1));
            break;
        case Fault::ThreeChannels:
            bad = cv::Mat(nRows, nCols, CV_8UC3, cv::Scalar(1, 2, 3));
            break;
        case Fault::FewerRows:
            bad = cv::Mat(nRows - 1, nCols, CV_8UC1, cv::Scalar(1));
            break;
        case Fault::FewerColumns:
            bad = cv::Mat(nRows, nCols - 1, CV_8UC1, cv::Scalar(1));
            break;
        // Sizes of 4 by 5 by 2 give a three-dimensional Mat, whose rows and cols are both -1 in
        // OpenCV, so a check on row and column counts alone would not reject it as short.
        case Fault::ThreeDims: {
            const int sizes[] = {nRows, nCols, 2};
            bad = cv::Mat(3, sizes, CV_8UC1, cv::Scalar(1));
            break;
        }
        case Fault::None:
            break;
        }
        return planes;
    }
};

// Lets gtest print a case by its name alone in failure messages, not as a byte dump of the struct.
inline void PrintTo(const BadPlanesCase& c, std::ostream* os) {
    *os << c.name;
}
