// Error diffusion keeps the tone of a layer while using only the values a depth reads back.
#include "reduce/Dither.h"
#include "prn/DotCodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

struct DitherCase {
    const char* pName;
    unsigned nColorBit;
    // The ramp x × 3 runs from 0 to 237 across the 80 columns.
    int nValue; // constant value, or -1 for a horizontal ramp
};

class DitherTest : public ::testing::TestWithParam<DitherCase> {};

TEST_P(DitherTest, KeepsTheMeanWithReadBackValuesOnly) {
    const DitherCase& c = GetParam();
    cv::Mat layer(48, 80, CV_8UC1);
    for (int y = 0; y < layer.rows; ++y)
        for (int x = 0; x < layer.cols; ++x)
            layer.at<uchar>(y, x) = static_cast<uchar>(c.nValue >= 0 ? c.nValue : x * 3);
    // Bytes above ReadBackMax cannot be reached, so the tone to keep is the mean after clipping to
    // it.
    const double dWanted = cv::mean(cv::min(layer, ReadBackMax(c.nColorBit)))[0];
    DitherLayer(layer, c.nColorBit);
    // 1.0 on the 0 to 255 scale is about 0.4 % of full ink.
    EXPECT_NEAR(cv::mean(layer)[0], dWanted, 1.0); // 0.4 % of full ink: edges lose a little
    bool bAllReadBack = true;
    // A byte is a read-back value exactly when decoding it to a code and reading that code back
    // gives the same byte.
    layer.forEach<uchar>([&](uchar& v, const int*) {
        if (DotCodes::ReadBackValue(c.nColorBit, DotCodes::CodeOfDot(c.nColorBit, v)) != v)
            bAllReadBack = false;
    });
    EXPECT_TRUE(bAllReadBack);
}

const DitherCase kDitherCases[] = {
    {"OneBitQuarter", 1, 64},        {"OneBitMid", 1, 128},   {"OneBitRamp", 1, -1},
    {"TwoBitsBetweenSteps", 2, 100}, {"TwoBitsRamp", 2, -1},  {"FourBitsBetweenSteps", 4, 100},
    {"FourBitsFullInk", 4, 255},     {"FourBitsRamp", 4, -1}, {"OneBitNoInk", 1, 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, DitherTest, ::testing::ValuesIn(kDitherCases),
                         [](const auto& info) { return std::string(info.param.pName); });

// At 8 bits every byte stays as it is. At 2 bits, multiples of 85 are kept: they leave no error,
// so nothing spreads to their neighbours.
TEST(DitherLayerTest, EightBitsAndReadBackValuesStayAsTheyAre) {
    cv::Mat layer(3, 5, CV_8UC1);
    cv::randu(layer, 0, 256);
    cv::Mat before = layer.clone();
    DitherLayer(layer, 8);
    EXPECT_EQ(cv::norm(layer, before, cv::NORM_INF), 0);

    cv::Mat steps(4, 4, CV_8UC1);
    for (int i = 0; i < 16; ++i)
        steps.at<uchar>(i / 4, i % 4) = static_cast<uchar>((i % 4) * 85);
    cv::Mat stepsBefore = steps.clone();
    DitherLayer(steps, 2);
    EXPECT_EQ(cv::norm(steps, stepsBefore, cv::NORM_INF), 0);
}

// The region shares memory with the larger layer and has a row stride wider than its width. Bytes
// outside it must keep their 7.
TEST(DitherLayerTest, WorksOnARegionOfABiggerLayer) {
    cv::Mat whole(10, 10, CV_8UC1, cv::Scalar(7));
    cv::Mat region = whole(cv::Rect(2, 3, 5, 4));
    region.setTo(128);
    DitherLayer(region, 1);
    cv::Mat outside = whole.clone();
    outside(cv::Rect(2, 3, 5, 4)).setTo(7);
    EXPECT_EQ(cv::countNonZero(outside != 7), 0);
    EXPECT_EQ(cv::countNonZero((region != 0) & (region != 255)), 0);
}

// The diffusion as first written, dividing at every dot: the faster routine must give the same
// bytes.
void PlainDither(cv::Mat& layer, unsigned nColorBit) {
    // Works in sixteenths so that the fractions of spread error are kept in integers.
    const int nStep16 = ReadBackStep(nColorBit) * 16;
    const int nMaxValue = ReadBackMax(nColorBit);
    const int nMax16 = nMaxValue * 16;
    const int nCols = layer.cols;
    // Each error row has one guard slot at each end, and the pointers start one slot in. Writes to
    // x ± 1 at either edge therefore stay in range.
    std::vector<int> errThis(static_cast<size_t>(nCols) + 2, 0);
    std::vector<int> errNext(static_cast<size_t>(nCols) + 2, 0);
    for (int y = 0; y < layer.rows; ++y) {
        std::uint8_t* pRow = layer.ptr<std::uint8_t>(y);
        int* pThis = errThis.data() + 1;
        int* pNext = errNext.data() + 1;
        // Serpentine order: even rows go left to right and odd rows right to left. The neighbours
        // ahead and behind swap accordingly.
        const int nDir = (y & 1) == 0 ? 1 : -1;
        int x = nDir > 0 ? 0 : nCols - 1;
        for (int i = 0; i < nCols; ++i, x += nDir) {
            const int nWanted = std::min<int>(pRow[x], nMaxValue) * 16 + pThis[x];
            // The wanted value is clamped, then rounded half up to a multiple of the step. The min
            // keeps the rounding from passing the largest read-back value. For example, with a
            // step of 85, 100 × 16 = 1600 gives (1600 + 680) / 1360 = 1, so the byte is 85 with an
            // error of 240.
            const int nNearest = (std::clamp(nWanted, 0, nMax16) + nStep16 / 2) / nStep16 * nStep16;
            const int nGot = std::min(nNearest, nMax16);
            pRow[x] = static_cast<std::uint8_t>(nGot / 16);
            // The error can be negative, and the divisions truncate toward zero. Giving the last
            // share as the remainder keeps the whole error. For example, 240 splits into 105
            // ahead, 45 behind below, 15 ahead below and 75 below.
            const int nErr = nWanted - nGot;
            const int nAhead = nErr * 7 / 16;
            const int nBehindBelow = nErr * 3 / 16;
            const int nAheadBelow = nErr / 16;
            pThis[x + nDir] += nAhead;
            pNext[x - nDir] += nBehindBelow;
            pNext[x + nDir] += nAheadBelow;
            pNext[x] += nErr - nAhead - nBehindBelow - nAheadBelow;
        }
        // The next row's errors become this row's, and the emptied buffer is cleared for reuse.
        std::swap(errThis, errNext);
        std::fill(errNext.begin(), errNext.end(), 0);
    }
}

struct SameBytesCase {
    const char* pszName;
    unsigned nColorBit;
    int nWidth, nHeight;
    std::uint64_t nSeed;
    // The dots are drawn from [nLow, nHigh): values near a midpoint between read-back values
    // leave the largest errors, values above the largest read-back value are cut first.
    int nLow = 0;
    int nHigh = 256;
};

class DitherSameBytesTest : public ::testing::TestWithParam<SameBytesCase> {};

// Random dots of every value, whole layer, with other layers and row by row, against the plain
// routine.
TEST_P(DitherSameBytesTest, MatchesThePlainRoutineWholeAndRowByRow) {
    const SameBytesCase& c = GetParam();
    cv::Mat layer(c.nHeight, c.nWidth, CV_8UC1);
    // Values are drawn uniformly from [nLow, nHigh).
    cv::RNG(c.nSeed).fill(layer, cv::RNG::UNIFORM, c.nLow, c.nHigh);
    cv::Mat expected = layer.clone();
    PlainDither(expected, c.nColorBit);
    cv::Mat whole = layer.clone();
    DitherLayer(whole, c.nColorBit);
    EXPECT_EQ(cv::norm(whole, expected, cv::NORM_INF), 0);
    // The layers of a job together, two at a time on a core, an odd one alone.
    for (std::size_t nLayers : {3u, 4u}) {
        std::vector<cv::Mat> layers;
        for (std::size_t k = 0; k < nLayers; ++k)
            layers.push_back(k == 1 ? layer.clone()
                                    : cv::Mat(layer.size(), CV_8UC1, cv::Scalar(k)));
        DitherLayers(layers, c.nColorBit);
        EXPECT_EQ(cv::norm(layers[1], expected, cv::NORM_INF), 0) << nLayers << " layers";
        for (std::size_t k = 0; k < nLayers; ++k) {
            if (k == 1) continue;
            cv::Mat alone(layer.size(), CV_8UC1, cv::Scalar(k));
            PlainDither(alone, c.nColorBit);
            EXPECT_EQ(cv::norm(layers[k], alone, cv::NORM_INF), 0) << "layer " << k;
        }
    }
    // Dithers the same layer in place one row at a time, top to bottom, carrying the error between
    // calls. The result must match the whole-layer bytes.
    RowDither rows(static_cast<std::size_t>(c.nWidth), c.nColorBit);
    for (int y = 0; y < layer.rows; ++y)
        rows.Next(layer.ptr<std::uint8_t>(y));
    EXPECT_EQ(cv::norm(layer, expected, cv::NORM_INF), 0);
}

// Widths of 1, 2 and 3 and a single row exercise the guard slots, where a dot's neighbours ahead
// and behind fall outside the layer.
const SameBytesCase kSameBytesCases[] = {
    {"OneBit", 1, 97, 61, 1},
    {"TwoBits", 2, 64, 33, 2},
    {"FourBits", 4, 45, 70, 3},
    {"OneDotWide", 1, 1, 40, 4},
    {"OneRow", 4, 300, 1, 5},
    {"OneBitTwoDotsWide", 1, 2, 50, 6},
    {"TwoBitsThreeDotsWide", 2, 3, 21, 7},
    {"OneBitNearTheMidpoint", 1, 131, 67, 8, 126, 130},
    {"TwoBitsNearTheMidpoints", 2, 90, 50, 9, 41, 45},
    {"FourBitsAboveTheLargestValue", 4, 77, 40, 10, 232, 256},
};

INSTANTIATE_TEST_SUITE_P(Cases, DitherSameBytesTest, ::testing::ValuesIn(kSameBytesCases),
                         [](const auto& info) { return std::string(info.param.pszName); });

} // namespace
