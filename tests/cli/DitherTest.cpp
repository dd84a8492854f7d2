// Error diffusion keeps the tone of a layer while using only the values a depth reads back.
#include "cli/Dither.h"
#include "prn/DotCodes.h"

#include <gtest/gtest.h>

namespace {

struct DitherCase {
    const char* pName;
    unsigned nColorBit;
    int nValue; // constant value, or -1 for a horizontal ramp
};

class DitherTest : public ::testing::TestWithParam<DitherCase> {};

TEST_P(DitherTest, KeepsTheMeanWithReadBackValuesOnly) {
    const DitherCase& c = GetParam();
    cv::Mat layer(48, 80, CV_8UC1);
    for (int y = 0; y < layer.rows; ++y)
        for (int x = 0; x < layer.cols; ++x)
            layer.at<uchar>(y, x) = static_cast<uchar>(c.nValue >= 0 ? c.nValue : x * 3);
    const double dWanted = cv::mean(cv::min(layer, ReadBackMax(c.nColorBit)))[0];
    DitherLayer(layer, c.nColorBit);
    EXPECT_NEAR(cv::mean(layer)[0], dWanted, 1.0); // 0.4 % of full ink: edges lose a little
    bool bAllReadBack = true;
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

} // namespace
