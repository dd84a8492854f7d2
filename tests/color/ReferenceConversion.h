/*
 * Each function takes its size from the first plane, allocates zeroed outputs of that size, and
 * walks every row with one pointer per plane. Inputs may therefore be views with their own
 * strides, as long as each is at least as large as plane 0.
 */
#pragma once
// Both conversions written out literally, one pixel at a time in single precision, as the
// yardstick the fast conversions must match bit for bit.
#include <opencv2/core.hpp>

#include <algorithm>
#include <cstdint>
#include <vector>

// Layers cyan, magenta, yellow, black -> planes blue, green, red.
inline std::vector<cv::Mat> ReferenceCmykToRgb(const std::vector<cv::Mat>& layers) {
    // Needs at least four layers; any after the fourth are never read.
    const int nRows = layers[0].rows;
    const int nCols = layers[0].cols;
    std::vector<cv::Mat> rgbMat;
    for (int i = 0; i < 3; ++i)
        rgbMat.push_back(cv::Mat::zeros(nRows, nCols, CV_8UC1));
    for (int y = 0; y < nRows; ++y) {
        const std::uint8_t* pCMYKLine[4];
        std::uint8_t* pRGBLine[3];
        for (int n = 0; n < 4; ++n)
            pCMYKLine[n] = layers[n].ptr<std::uint8_t>(y);
        for (int i = 0; i < 3; ++i)
            pRGBLine[i] = rgbMat[i].ptr<std::uint8_t>(y);
        for (int x = 0; x < nCols; ++x) {
            const float c = pCMYKLine[0][x] / 255.0f;
            const float m = pCMYKLine[1][x] / 255.0f;
            const float ye = pCMYKLine[2][x] / 255.0f;
            const float k = pCMYKLine[3][x] / 255.0f;
            const float red = (255.0f * (1.0f - c)) * (1.0f - k);
            const float green = (255.0f * (1.0f - m)) * (1.0f - k);
            const float blue = (255.0f * (1.0f - ye)) * (1.0f - k);
            // Both factors lie in [0, 1], so the value stays within 0..255; the int cast drops the
            // fraction rather than rounding.
            pRGBLine[2][x] = static_cast<std::uint8_t>(static_cast<int>(red));
            pRGBLine[1][x] = static_cast<std::uint8_t>(static_cast<int>(green));
            pRGBLine[0][x] = static_cast<std::uint8_t>(static_cast<int>(blue));
        }
    }
    return rgbMat;
}

// Planes blue, green, red -> layers cyan, magenta, yellow, black.
inline std::vector<cv::Mat> ReferenceRgbToCmyk(const std::vector<cv::Mat>& planes) {
    // Needs at least three planes; any after the third are never read.
    const int nRows = planes[0].rows;
    const int nCols = planes[0].cols;
    std::vector<cv::Mat> cmykMat;
    for (int i = 0; i < 4; ++i)
        cmykMat.push_back(cv::Mat::zeros(nRows, nCols, CV_8UC1));
    for (int y = 0; y < nRows; ++y) {
        const std::uint8_t* pRGBLine[3];
        std::uint8_t* pCMYKLine[4];
        for (int i = 0; i < 3; ++i)
            pRGBLine[i] = planes[i].ptr<std::uint8_t>(y);
        for (int n = 0; n < 4; ++n)
            pCMYKLine[n] = cmykMat[n].ptr<std::uint8_t>(y);
        for (int x = 0; x < nCols; ++x) {
            const float fR = pRGBLine[2][x] / 255.0f;
            const float fG = pRGBLine[1][x] / 255.0f;
            const float fB = pRGBLine[0][x] / 255.0f;
            // Black is what the brightest channel leaves. Pure black gives k = 1, where the
            // division by 1 - k would be by zero, so c, m and ye stay 0.
            const float k = 1.0f - std::max(fR, std::max(fG, fB));
            float c = 0.0f;
            float m = 0.0f;
            float ye = 0.0f;
            if (k != 1.0f) {
                // For orange (B 64, G 128, R 255), k is 0 and m is 1 - 128/255. Its float product
                // with 255 lands just under 127 and stores as 126, while ye stores as 191.
                c = ((1.0f - fR) - k) / (1.0f - k);
                m = ((1.0f - fG) - k) / (1.0f - k);
                ye = ((1.0f - fB) - k) / (1.0f - k);
            }
            pCMYKLine[0][x] = static_cast<std::uint8_t>(static_cast<int>(255.0f * c));
            pCMYKLine[1][x] = static_cast<std::uint8_t>(static_cast<int>(255.0f * m));
            pCMYKLine[2][x] = static_cast<std::uint8_t>(static_cast<int>(255.0f * ye));
            pCMYKLine[3][x] = static_cast<std::uint8_t>(static_cast<int>(255.0f * k));
        }
    }
    return cmykMat;
}
