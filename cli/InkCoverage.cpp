#include "cli/InkCoverage.h"

#include <algorithm>
#include <cstdint>

std::vector<LayerCoverage> MeasureLayers(const std::vector<cv::Mat>& layers) {
    std::vector<LayerCoverage> coverage;
    coverage.reserve(layers.size());
    for (const cv::Mat& layer : layers) {
        LayerCoverage c;
        const double dDots = static_cast<double>(layer.total());
        if (dDots > 0 && layer.type() == CV_8UC1) {
            c.dMeanInkPercent = cv::sum(layer)[0] / (255.0 * dDots) * 100.0;
            c.dInkedPercent = cv::countNonZero(layer) / dDots * 100.0;
        }
        coverage.push_back(c);
    }
    return coverage;
}

std::optional<TotalInk> MeasureTotalInk(const std::vector<cv::Mat>& layers) {
    if (layers.size() < 4) return std::nullopt;
    const cv::Mat& first = layers[0];
    for (int k = 0; k < 4; ++k)
        if (layers[k].type() != CV_8UC1 || layers[k].size() != first.size()) return std::nullopt;
    TotalInk total;
    if (first.empty()) return total;
    constexpr unsigned kThreeInks = 3 * 255; // a sum above this is above 300 %
    unsigned nMax = 0;
    std::uint64_t nAbove = 0;
    for (int y = 0; y < first.rows; ++y) {
        const std::uint8_t* pC = layers[0].ptr<std::uint8_t>(y);
        const std::uint8_t* pM = layers[1].ptr<std::uint8_t>(y);
        const std::uint8_t* pY = layers[2].ptr<std::uint8_t>(y);
        const std::uint8_t* pK = layers[3].ptr<std::uint8_t>(y);
        std::uint16_t nRowMax = 0;
        std::uint32_t nRowAbove = 0;
        for (int x = 0; x < first.cols; ++x) {
            auto nSum = static_cast<std::uint16_t>(pC[x] + pM[x] + pY[x] + pK[x]);
            nRowMax = std::max(nRowMax, nSum);
            nRowAbove += nSum > kThreeInks ? 1u : 0u;
        }
        nMax = std::max<unsigned>(nMax, nRowMax);
        nAbove += nRowAbove;
    }
    total.dMaxPercent = nMax * 100.0 / 255.0;
    total.dAbove300Percent =
        static_cast<double>(nAbove) / static_cast<double>(first.total()) * 100.0;
    return total;
}
