// Coverage gathered band by band gives exactly the figures of the whole-layer count, whatever
// the band heights and however the bands' rows lie in memory.
#include "cli/CoverageAccumulator.h"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <string>
#include <vector>

namespace {

struct BandCase {
    const char* pName;
    int nLayers;
    int nRows;
    int nCols;
    int nBandRows;
    int nLowInk; // dots drawn from [nLowInk, 256)
    int nRowGap; // extra bytes between the rows of a band, as in a view
};

std::vector<cv::Mat> RandomLayers(const BandCase& c) {
    std::vector<cv::Mat> layers;
    for (int k = 0; k < c.nLayers; ++k) {
        cv::Mat wide(c.nRows, c.nCols + c.nRowGap, CV_8UC1);
        cv::RNG rng(100 + k);
        rng.fill(wide, cv::RNG::UNIFORM, c.nLowInk, 256);
        layers.push_back(wide(cv::Rect(0, 0, c.nCols, c.nRows)));
    }
    return layers;
}

class CoverageAccumulatorTest : public ::testing::TestWithParam<BandCase> {};

TEST_P(CoverageAccumulatorTest, BandsGiveTheWholeLayerFiguresExactly) {
    const BandCase& c = GetParam();
    const std::vector<cv::Mat> layers = RandomLayers(c);
    CoverageAccumulator accumulator(c.nLayers, c.nCols);
    for (int y = 0; y < c.nRows; y += c.nBandRows) {
        PrnBand band;
        band.nFirstRow = y;
        band.nRows = std::min(c.nBandRows, c.nRows - y);
        band.nWidth = c.nCols;
        for (int k = 0; k < c.nLayers; ++k) {
            band.rows[k] = const_cast<std::uint8_t*>(layers[k].ptr<std::uint8_t>(y));
            band.strides[k] = layers[k].step[0];
        }
        accumulator.Add(band);
    }
    const std::vector<LayerCoverage> whole = MeasureLayers(layers);
    const std::vector<LayerCoverage> banded = accumulator.Layers();
    ASSERT_EQ(banded.size(), whole.size());
    for (std::size_t k = 0; k < whole.size(); ++k) {
        EXPECT_EQ(banded[k].dMeanInkPercent, whole[k].dMeanInkPercent) << "layer " << k;
        EXPECT_EQ(banded[k].dInkedPercent, whole[k].dInkedPercent) << "layer " << k;
    }
    const std::optional<TotalInk> wholeTotal = MeasureTotalInk(layers);
    const std::optional<TotalInk> bandedTotal = accumulator.Total();
    ASSERT_EQ(bandedTotal.has_value(), wholeTotal.has_value());
    if (!wholeTotal) return;
    EXPECT_EQ(bandedTotal->dMaxPercent, wholeTotal->dMaxPercent);
    EXPECT_EQ(bandedTotal->dAbove300Percent, wholeTotal->dAbove300Percent);
}

const BandCase kBandCases[] = {
    {"OneRowBands", 4, 37, 29, 1, 0, 0},
    {"BandsNotDividingTheHeight", 5, 101, 53, 7, 150, 0},
    {"OneBandForEverything", 4, 64, 64, 64, 120, 0},
    {"RowsWithGaps", 4, 90, 41, 16, 100, 13},
    {"FewerThanFourLayers", 3, 20, 20, 6, 0, 0},
    // Enough dots a band for the work to be shared among threads.
    {"BandsSplitAcrossThreads", 8, 1200, 1500, 500, 60, 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, CoverageAccumulatorTest, ::testing::ValuesIn(kBandCases),
                         [](const auto& info) { return std::string(info.param.pName); });

TEST(CoverageAccumulatorTest, NoRowsIsNoInk) {
    const CoverageAccumulator accumulator(4, 10);
    for (const LayerCoverage& c : accumulator.Layers())
        EXPECT_EQ(c.dMeanInkPercent + c.dInkedPercent, 0);
    ASSERT_TRUE(accumulator.Total());
    EXPECT_EQ(accumulator.Total()->dMaxPercent, 0);
}

} // namespace
