/*
 * Tests CPrnFile::RgbToCmyk, which takes blue, green and red planes to cyan, magenta, yellow and
 * black layers. Fixed colours are checked against hand-worked inks, and a separation followed by
 * CmykToRgb against the values it gives back. Every 24-bit colour is checked against the
 * single-precision reference. Refused inputs must leave the output list as OutputSentinel recorded
 * it, and further cases cover extra planes, strided views, output ownership and an output list
 * that is also the input.
 */
#include "prn/CPrnFile.h"
#include "tests/color/BadPlanesCase.h"
#include "tests/color/OutputSentinel.h"
#include "tests/color/PlaneTestSupport.h"
#include "tests/color/ReferenceConversion.h"

#include <gtest/gtest.h>

namespace {

// Input dots in blue, green, red order, as UniformPlanes receives them, then the expected layers
// in c, m, y, k order.
struct ColourCase {
    const char* name;
    int blue, green, red;
    int c, m, y, k;
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const ColourCase& c, std::ostream* os) {
    *os << c.name;
}

class RgbToCmykValues : public testing::TestWithParam<ColourCase> {};

TEST_P(RgbToCmykValues, GiveTheseInks) {
    const ColourCase& t = GetParam();
    std::vector<cv::Mat> layers;
    ASSERT_TRUE(CPrnFile().RgbToCmyk(UniformPlanes({t.blue, t.green, t.red}), layers));
    EXPECT_TRUE(SamePlanes(layers, UniformPlanes({t.c, t.m, t.y, t.k})));
}

// Expected inks follow the truncating formula. For DarkBrown, R 30 gives k = 225/255, stored as
// 225. Then m = (235/255 - k) / (30/255) = 1/3, stored as 85, and ye = 2/3, stored as 170.
INSTANTIATE_TEST_SUITE_P(
    Colours, RgbToCmykValues,
    testing::Values(ColourCase{"White", 255, 255, 255, 0, 0, 0, 0},
                    ColourCase{"BlackNeedsNoDivisionByZero", 0, 0, 0, 0, 0, 0, 255},
                    ColourCase{"Red", 0, 0, 255, 0, 255, 255, 0},
                    ColourCase{"Green", 0, 255, 0, 255, 0, 255, 0},
                    ColourCase{"Blue", 255, 0, 0, 255, 255, 0, 0},
                    ColourCase{"Grey127", 127, 127, 127, 0, 0, 0, 127},
                    ColourCase{"Grey128TruncatesTo126", 128, 128, 128, 0, 0, 0, 126},
                    ColourCase{"Grey1", 1, 1, 1, 0, 0, 0, 254},
                    ColourCase{"Grey254", 254, 254, 254, 0, 0, 0, 0},
                    ColourCase{"Orange", 64, 128, 255, 0, 126, 191, 0},
                    ColourCase{"DarkBrown", 10, 20, 30, 0, 85, 170, 225}),
    [](const testing::TestParamInfo<ColourCase>& info) { return info.param.name; });

// Input in blue, green, red order, then the planes expected back after RgbToCmyk and then
// CmykToRgb.
struct RoundTripCase {
    const char* name;
    int blue, green, red;
    int backBlue, backGreen, backRed;
};

void PrintTo(const RoundTripCase& c, std::ostream* os) {
    *os << c.name;
}

class SeparationThenComposite : public testing::TestWithParam<RoundTripCase> {};

TEST_P(SeparationThenComposite, NeedNotGiveBackTheInput) {
    const RoundTripCase& t = GetParam();
    std::vector<cv::Mat> layers, planes;
    ASSERT_TRUE(CPrnFile().RgbToCmyk(UniformPlanes({t.blue, t.green, t.red}), layers));
    ASSERT_TRUE(CPrnFile().CmykToRgb(layers, planes));
    EXPECT_TRUE(SamePlanes(planes, UniformPlanes({t.backBlue, t.backGreen, t.backRed})));
}

// Grey 128 separates to k = 126, and composing gives 255 - 126 = 129, so truncation on the way out
// moves the grey up a step.
INSTANTIATE_TEST_SUITE_P(
    Colours, SeparationThenComposite,
    testing::Values(RoundTripCase{"Grey128ComesBackAs129", 128, 128, 128, 129, 129, 129},
                    RoundTripCase{"Orange", 64, 128, 255, 63, 129, 255}),
    [](const testing::TestParamInfo<RoundTripCase>& info) { return info.param.name; });

// All 2^24 colours in one 4096 x 4096 image.
TEST(RgbToCmyk, MatchesTheSinglePrecisionFormulaForEveryColour) {
    constexpr int nSide = 4096;
    std::vector<cv::Mat> planes = UniformPlanes({0, 0, 0}, nSide, nSide);
    for (int y = 0; y < nSide; ++y) {
        std::uint8_t* pBlue = planes[0].ptr<std::uint8_t>(y);
        std::uint8_t* pGreen = planes[1].ptr<std::uint8_t>(y);
        std::uint8_t* pRed = planes[2].ptr<std::uint8_t>(y);
        for (int x = 0; x < nSide; ++x) {
            // The dot's index is its colour: the low byte is blue, the middle byte green and the
            // high byte red. For example y 1, x 2 gives 4098, so blue 2, green 16, red 0.
            const std::uint32_t nColour = static_cast<std::uint32_t>(y) * nSide + x;
            pBlue[x] = static_cast<std::uint8_t>(nColour);
            pGreen[x] = static_cast<std::uint8_t>(nColour >> 8);
            pRed[x] = static_cast<std::uint8_t>(nColour >> 16);
        }
    }
    std::vector<cv::Mat> layers;
    ASSERT_TRUE(CPrnFile().RgbToCmyk(planes, layers));
    EXPECT_TRUE(SamePlanes(layers, ReferenceRgbToCmyk(planes)));
}

class RgbToCmykRefusal : public testing::TestWithParam<BadPlanesCase> {};

TEST_P(RgbToCmykRefusal, ReturnsFalseAndLeavesTheLayerListAlone) {
    // The sentinel's two preset entries show whether a refused call cleared, resized or wrote into
    // the list.
    OutputSentinel sentinel;
    EXPECT_FALSE(CPrnFile().RgbToCmyk(GetParam().Make(), sentinel.List()));
    EXPECT_TRUE(sentinel.Untouched());
}

using Fault = BadPlanesCase::Fault;
INSTANTIATE_TEST_SUITE_P(
    Planes, RgbToCmykRefusal,
    testing::Values(BadPlanesCase{"NoPlanes", 0, 0, Fault::None},
                    BadPlanesCase{"OnePlane", 1, 0, Fault::None},
                    BadPlanesCase{"TwoPlanes", 2, 0, Fault::None},
                    BadPlanesCase{"FirstPlaneTwoBytesPerDot", 3, 0, Fault::TwoBytesPerDot},
                    BadPlanesCase{"RedPlaneTwoBytesPerDot", 3, 2, Fault::TwoBytesPerDot},
                    BadPlanesCase{"PlaneWithThreeChannels", 3, 1, Fault::ThreeChannels},
                    BadPlanesCase{"PlaneWithFewerRows", 3, 2, Fault::FewerRows},
                    BadPlanesCase{"PlaneWithFewerColumns", 3, 1, Fault::FewerColumns},
                    BadPlanesCase{"ThreeDimensionalPlane", 3, 2, Fault::ThreeDims}),
    [](const testing::TestParamInfo<BadPlanesCase>& info) { return info.param.name; });

TEST(RgbToCmyk, IgnoresPlanesAfterTheThirdWhateverTheyAre) {
    const std::vector<cv::Mat> three = RandomPlanes(3, 6, 9, 8);
    // Copying the vector shares the three buffers, so both calls read identical dots. The extra
    // plane differs from them in both type and size.
    std::vector<cv::Mat> four = three;
    four.emplace_back(1, 1, CV_32FC1, cv::Scalar(0.5));
    std::vector<cv::Mat> fromThree, fromFour;
    ASSERT_TRUE(CPrnFile().RgbToCmyk(three, fromThree));
    ASSERT_TRUE(CPrnFile().RgbToCmyk(four, fromFour));
    EXPECT_TRUE(SamePlanes(fromFour, fromThree));
}

// Planes cut out of larger images have padded rows; planes larger than plane 0 give only their
// top-left part.
TEST(RgbToCmyk, ReadsEachPlaneByItsOwnRowStride) {
    // Plane 0 is a 19 x 13 view, plane 1 the whole 50 x 40 source and plane 2 a 20 x 13 view, all
    // with 50-byte rows. The dense clones below keep only each plane's top-left 19 x 13 dots for
    // the reference.
    const std::vector<cv::Mat> sources = RandomPlanes(3, 40, 50, 6);
    const std::vector<cv::Mat> planes = {sources[0](cv::Rect(4, 3, 19, 13)),
                                         sources[1](cv::Rect(0, 0, 50, 40)),
                                         sources[2](cv::Rect(30, 20, 20, 13))};
    std::vector<cv::Mat> dense;
    for (const cv::Mat& plane : planes)
        dense.push_back(plane(cv::Rect(0, 0, 19, 13)).clone());
    std::vector<cv::Mat> layers;
    ASSERT_TRUE(CPrnFile().RgbToCmyk(planes, layers));
    EXPECT_TRUE(SamePlanes(layers, ReferenceRgbToCmyk(dense)));
}

TEST(RgbToCmyk, HandsOverLayersThatEachOwnTheirMemory) {
    const std::vector<cv::Mat> planes = RandomPlanes(3, 6, 7, 4);
    // Five preset entries show whether the list is resized to exactly four layers rather than
    // appended to or partly reused.
    std::vector<cv::Mat> layers = UniformPlanes({1, 2, 3, 4, 5});
    ASSERT_TRUE(CPrnFile().RgbToCmyk(planes, layers));
    ASSERT_EQ(layers.size(), 4u);
    EXPECT_TRUE(OwnSeparateMemory(layers, planes));
}

TEST(RgbToCmyk, AcceptsThePlaneListAsItsOwnOutput) {
    std::vector<cv::Mat> list = RandomPlanes(3, 5, 8, 22);
    // The expected layers are computed before the call, because the call replaces the very list it
    // reads.
    const std::vector<cv::Mat> expected = ReferenceRgbToCmyk(list);
    ASSERT_TRUE(CPrnFile().RgbToCmyk(list, list));
    EXPECT_TRUE(SamePlanes(list, expected));
}

} // namespace
