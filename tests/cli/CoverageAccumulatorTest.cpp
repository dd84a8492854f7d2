// Coverage gathered band by band gives exactly the figures of the whole-layer count, whatever
// the band heights and however the bands' rows lie in memory; packed 1-bit rows at every vector
// level.
#include "reduce/CoverageAccumulator.h"
#include "prn/SlotDecoder.h"
#include "tests/support/AtEveryVectorLevel.h"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <string>
#include <vector>

namespace {

// The figures gathered band by band equal those of the whole decoded layers, exactly.
void ExpectFiguresOfWholeLayers(const CoverageAccumulator& accumulator,
                                const std::vector<cv::Mat>& layers) {
    const std::vector<LayerCoverage> whole = MeasureLayers(layers);
    const std::vector<LayerCoverage> gathered = accumulator.Layers();
    ASSERT_EQ(gathered.size(), whole.size());
    for (std::size_t k = 0; k < whole.size(); ++k) {
        EXPECT_EQ(gathered[k].dMeanInkPercent, whole[k].dMeanInkPercent) << "layer " << k;
        EXPECT_EQ(gathered[k].dInkedPercent, whole[k].dInkedPercent) << "layer " << k;
    }
    const std::optional<TotalInk> wholeTotal = MeasureTotalInk(layers);
    const std::optional<TotalInk> gatheredTotal = accumulator.Total();
    ASSERT_EQ(gatheredTotal.has_value(), wholeTotal.has_value());
    if (!wholeTotal) return;
    EXPECT_EQ(gatheredTotal->dMaxPercent, wholeTotal->dMaxPercent);
    EXPECT_EQ(gatheredTotal->dAbove300Percent, wholeTotal->dAbove300Percent);
}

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
    ExpectFiguresOfWholeLayers(accumulator, layers);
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

struct PackedCase {
    const char* pName;
    unsigned nBits;
    int nLayers;
    int nRows;
    int nCols;
    int nSlotBytes; // bytes of each row as stored: padding past the dots, or fewer than they need
    int nBandRows;
    int nPerMille; // the chance of each bit being set
};

// Packed bands count (set bits at 1 bit a dot, rows decoded one by one at other depths) exactly
// as the decoded dots of the same slots do, whatever lies in the padding bits and bytes.
class PackedCoverageTest : public AtEveryVectorLevel<PackedCase> {};

TEST_P(PackedCoverageTest, CountsAsTheDecodedDots) {
    const PackedCase& c = TestCase();
    cv::RNG rng(7 + c.nCols);
    std::vector<std::vector<std::uint8_t>> slots(static_cast<std::size_t>(c.nLayers));
    std::vector<cv::Mat> decoded;
    for (int k = 0; k < c.nLayers; ++k) {
        auto& bytes = slots[static_cast<std::size_t>(k)];
        bytes.resize(static_cast<std::size_t>(c.nRows) * static_cast<std::size_t>(c.nSlotBytes));
        for (std::uint8_t& b : bytes)
            for (int bit = 0; bit < 8; ++bit)
                b = static_cast<std::uint8_t>(b | (rng.uniform(0, 1000) < c.nPerMille) << bit);
        cv::Mat layer(c.nRows, c.nCols, CV_8UC1);
        for (int y = 0; y < c.nRows; ++y)
            DecodeSlot(bytes.data() + static_cast<std::size_t>(y) * c.nSlotBytes,
                       static_cast<std::size_t>(c.nSlotBytes), c.nBits, layer.ptr(y),
                       static_cast<std::size_t>(c.nCols));
        decoded.push_back(layer);
    }

    CoverageAccumulator accumulator(c.nLayers, c.nCols);
    for (int y = 0; y < c.nRows; y += c.nBandRows) {
        PrnBand band;
        band.nFirstRow = y;
        band.nRows = std::min(c.nBandRows, c.nRows - y);
        band.nWidth = c.nCols;
        band.nPackedBits = c.nBits;
        band.nPackedBytes = c.nSlotBytes;
        for (int k = 0; k < c.nLayers; ++k) {
            band.rows[k] = slots[k].data() + static_cast<std::size_t>(y) * c.nSlotBytes;
            band.strides[k] = c.nSlotBytes;
        }
        accumulator.Add(band);
    }
    ExpectFiguresOfWholeLayers(accumulator, decoded);
}

const PackedCase kPackedCases[] = {
    {"OneBitOddWidthWithPaddingSet", 1, 4, 30, 77, 12, 7, 500},
    {"OneBitWidthOnAWordEdge", 1, 4, 20, 128, 16, 5, 500},
    {"OneBitOneWordRows", 1, 4, 9, 5, 1, 2, 600},
    {"OneBitSparseInkSomeDotsTwoInks", 1, 4, 40, 200, 25, 40, 40},
    {"OneBitDenseEveryDotFourInks", 1, 4, 12, 70, 9, 5, 990},
    {"OneBitNoInk", 1, 4, 10, 90, 12, 3, 0},
    {"OneBitSlotShorterThanTheWidth", 1, 4, 10, 100, 8, 3, 500},
    {"OneBitSixLayers", 1, 6, 25, 65, 9, 4, 800},
    {"OneBitThreeLayersNoTotal", 1, 3, 25, 65, 9, 4, 500},
    {"TwoBitDecodedRowByRow", 2, 4, 20, 33, 10, 6, 500},
    {"FourBitDecodedRowByRow", 4, 5, 20, 31, 17, 6, 500},
    // Enough bytes a band for the rows to be shared among threads.
    {"OneBitBandsSplitAcrossThreads", 1, 4, 400, 3001, 380, 300, 500},
};

INSTANTIATE_TEST_SUITE_P(Cases, PackedCoverageTest, AtEveryLevel(kPackedCases),
                         [](const auto& info) {
                             return AtLevelName(std::get<0>(info.param).pName,
                                                std::get<1>(info.param));
                         });

TEST(CoverageAccumulatorTest, NoRowsIsNoInk) {
    const CoverageAccumulator accumulator(4, 10);
    for (const LayerCoverage& c : accumulator.Layers())
        EXPECT_EQ(c.dMeanInkPercent + c.dInkedPercent, 0);
    ASSERT_TRUE(accumulator.Total());
    EXPECT_EQ(accumulator.Total()->dMaxPercent, 0);
}

} // namespace
