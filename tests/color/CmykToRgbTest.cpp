/*
 * Tests CPrnFile::CmykToRgb, which turns four ink planes (cyan, magenta, yellow, black) into three
 * light planes in blue, green, red order. The tests check fixed ink levels, every ink and black
 * pair against the single-precision reference, and that layers past the fourth are ignored. They
 * also check that bad inputs are refused with the output list left alone, and that each layer is
 * read by its own stride. Further tests cover separately owned output memory, the input list
 * reused as the output, and empty layers.
 */
#include "prn/CPrnFile.h"
#include "tests/color/BadPlanesCase.h"
#include "tests/color/OutputSentinel.h"
#include "tests/color/PlaneTestSupport.h"
#include "tests/color/ReferenceConversion.h"

#include <gtest/gtest.h>

namespace {

// One uniform ink mix and the light levels it must give; the light fields follow the output plane
// order, blue first.
struct InkCase {
    const char* name;
    int c, m, y, k;
    int blue, green, red;
};

void PrintTo(const InkCase& c, std::ostream* os) {
    *os << c.name;
}

class CmykToRgbValues : public testing::TestWithParam<InkCase> {};

TEST_P(CmykToRgbValues, GiveTheseLightLevels) {
    const InkCase& t = GetParam();
    std::vector<cv::Mat> planes;
    ASSERT_TRUE(CPrnFile().CmykToRgb(UniformPlanes({t.c, t.m, t.y, t.k}), planes));
    EXPECT_TRUE(SamePlanes(planes, UniformPlanes({t.blue, t.green, t.red})));
}

INSTANTIATE_TEST_SUITE_P(
    Inks, CmykToRgbValues,
    testing::Values(InkCase{"NoInk", 0, 0, 0, 0, 255, 255, 255},
                    InkCase{"FullBlack", 0, 0, 0, 255, 0, 0, 0},
                    InkCase{"FullBlackOverOtherInks", 200, 90, 17, 255, 0, 0, 0},
                    InkCase{"FullCyan", 255, 0, 0, 0, 255, 255, 0},
                    InkCase{"FullMagenta", 0, 255, 0, 0, 255, 0, 255},
                    InkCase{"FullYellow", 0, 0, 255, 0, 0, 255, 255},
                    InkCase{"FullCyanMagentaYellow", 255, 255, 255, 0, 0, 0, 0},
                    InkCase{"Cyan85TruncatesTo169", 85, 0, 0, 0, 255, 255, 169},
                    InkCase{"Cyan170", 170, 0, 0, 0, 255, 255, 84},
                    InkCase{"Cyan128", 128, 0, 0, 0, 255, 255, 126},
                    InkCase{"Cyan240", 240, 0, 0, 0, 255, 255, 14},
                    InkCase{"Cyan1", 1, 0, 0, 0, 255, 255, 254},
                    InkCase{"Black85", 0, 0, 0, 85, 169, 169, 169},
                    InkCase{"AllInksAt85", 85, 85, 85, 85, 113, 113, 113},
                    InkCase{"CyanAndBlackAt128", 128, 0, 0, 128, 126, 126, 63}),
    [](const testing::TestParamInfo<InkCase>& info) { return info.param.name; });

// Every (ink, black) pair, on each of the three inks, tiled over an image large enough for the
// conversion to split its rows into bands.
TEST(CmykToRgb, MatchesTheSinglePrecisionFormulaForEveryInkAndBlackPair) {
    // The 2048 columns repeat each ink value 0..255 eight times and the 1024 rows repeat each
    // black value four times, so every ink and black pair occurs. Layer 2 uses 167 * ink + 13 mod
    // 256, and since 167 is odd this is also a permutation of 0..255: ink 1 gives 180.
    constexpr int nRows = 1024;
    constexpr int nCols = 2048;
    std::vector<cv::Mat> layers = UniformPlanes({0, 0, 0, 0}, nRows, nCols);
    for (int y = 0; y < nRows; ++y)
        for (int x = 0; x < nCols; ++x) {
            const int nInk = x % 256;
            layers[0].at<std::uint8_t>(y, x) = static_cast<std::uint8_t>(nInk);
            layers[1].at<std::uint8_t>(y, x) = static_cast<std::uint8_t>(255 - nInk);
            layers[2].at<std::uint8_t>(y, x) = static_cast<std::uint8_t>(nInk * 167 + 13);
            layers[3].at<std::uint8_t>(y, x) = static_cast<std::uint8_t>(y % 256);
        }
    std::vector<cv::Mat> planes;
    ASSERT_TRUE(CPrnFile().CmykToRgb(layers, planes));
    EXPECT_TRUE(SamePlanes(planes, ReferenceCmykToRgb(layers)));
}

class CmykToRgbLayerCount : public testing::TestWithParam<int> {};

// The added layers are full ink, 255, so any use of them would darken the result and differ from
// the four-layer run; Range(5, 9) gives five to eight layers.
TEST_P(CmykToRgbLayerCount, UsesOnlyTheFirstFourLayers) {
    const std::vector<cv::Mat> four = RandomPlanes(4, 9, 13, 11);
    std::vector<cv::Mat> more = four;
    for (int i = 4; i < GetParam(); ++i)
        more.emplace_back(9, 13, CV_8UC1, cv::Scalar(255));
    std::vector<cv::Mat> fromFour, fromMore;
    ASSERT_TRUE(CPrnFile().CmykToRgb(four, fromFour));
    ASSERT_TRUE(CPrnFile().CmykToRgb(more, fromMore));
    EXPECT_TRUE(SamePlanes(fromMore, fromFour));
}

INSTANTIATE_TEST_SUITE_P(Layers, CmykToRgbLayerCount, testing::Range(5, 9),
                         [](const auto& info) { return std::to_string(info.param) + "Layers"; });

class CmykToRgbRefusal : public testing::TestWithParam<BadPlanesCase> {};

// A refused call must return false before writing anything into the list it was given.
TEST_P(CmykToRgbRefusal, ReturnsFalseAndLeavesThePlaneListAlone) {
    OutputSentinel sentinel;
    EXPECT_FALSE(CPrnFile().CmykToRgb(GetParam().Make(), sentinel.List()));
    EXPECT_TRUE(sentinel.Untouched());
}

using Fault = BadPlanesCase::Fault;
INSTANTIATE_TEST_SUITE_P(
    Layers, CmykToRgbRefusal,
    testing::Values(BadPlanesCase{"NoLayers", 0, 0, Fault::None},
                    BadPlanesCase{"OneLayer", 1, 0, Fault::None},
                    BadPlanesCase{"ThreeLayers", 3, 0, Fault::None},
                    BadPlanesCase{"FirstLayerTwoBytesPerDot", 4, 0, Fault::TwoBytesPerDot},
                    BadPlanesCase{"BlackLayerTwoBytesPerDot", 4, 3, Fault::TwoBytesPerDot},
                    BadPlanesCase{"LayerWithThreeChannels", 4, 1, Fault::ThreeChannels},
                    BadPlanesCase{"LayerWithFewerRows", 4, 3, Fault::FewerRows},
                    BadPlanesCase{"LayerWithFewerColumns", 4, 2, Fault::FewerColumns},
                    BadPlanesCase{"ThreeDimensionalLayer", 4, 1, Fault::ThreeDims}),
    [](const testing::TestParamInfo<BadPlanesCase>& info) { return info.param.name; });

// Layers cut out of larger images have padded rows; layers larger than layer 0 give only their
// top-left part.
TEST(CmykToRgb, ReadsEachLayerByItsOwnRowStride) {
    // RandomPlanes takes count, rows, columns and seed, so the sources are 40 by 50. Each Rect
    // view keeps its source's 50-byte row stride, and layer 0 is the smallest at 17 columns by 11
    // rows. The output takes that size, so the expected planes come from dense top-left 17 by 11
    // copies of every layer.
    const std::vector<cv::Mat> sources = RandomPlanes(4, 40, 50, 5);
    const std::vector<cv::Mat> layers = {
        sources[0](cv::Rect(3, 2, 17, 11)), sources[1](cv::Rect(0, 5, 30, 20)),
        sources[2](cv::Rect(9, 0, 17, 11)), sources[3](cv::Rect(1, 1, 40, 11))};
    std::vector<cv::Mat> dense;
    for (const cv::Mat& layer : layers)
        dense.push_back(layer(cv::Rect(0, 0, 17, 11)).clone());
    std::vector<cv::Mat> planes;
    ASSERT_TRUE(CPrnFile().CmykToRgb(layers, planes));
    EXPECT_TRUE(SamePlanes(planes, ReferenceCmykToRgb(dense)));
}

TEST(CmykToRgb, HandsOverPlanesThatEachOwnTheirMemory) {
    const std::vector<cv::Mat> layers = RandomPlanes(4, 6, 7, 3);
    // The output starts with two unrelated planes, so the test shows they are replaced by exactly
    // three rather than appended to.
    std::vector<cv::Mat> planes = UniformPlanes({1, 2});
    ASSERT_TRUE(CPrnFile().CmykToRgb(layers, planes));
    ASSERT_EQ(planes.size(), 3u);
    EXPECT_TRUE(OwnSeparateMemory(planes, layers));
}

TEST(CmykToRgb, AcceptsTheLayerListAsItsOwnOutput) {
    std::vector<cv::Mat> list = RandomPlanes(4, 5, 8, 21);
    // The expected planes are taken before the call, because the call overwrites list while
    // reading from it.
    const std::vector<cv::Mat> expected = ReferenceCmykToRgb(list);
    ASSERT_TRUE(CPrnFile().CmykToRgb(list, list));
    EXPECT_TRUE(SamePlanes(list, expected));
}

TEST(CmykToRgb, EmptyLayersGiveEmptyPlanes) {
    std::vector<cv::Mat> planes;
    // Four empty layers are accepted and give three empty planes, unlike the refused lists of
    // fewer than four layers.
    ASSERT_TRUE(CPrnFile().CmykToRgb(std::vector<cv::Mat>(4), planes));
    ASSERT_EQ(planes.size(), 3u);
    for (const cv::Mat& plane : planes)
        EXPECT_TRUE(plane.empty());
}

} // namespace
