// Merging planes into one image and splitting it again give what the library's own merge and
// split give, for every channel count, odd shapes and views whose rows have gaps.
#include "color/PlaneInterleaving.h"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <string>
#include <vector>

namespace {

// The match must be exact: same size, same type and a largest absolute difference of zero. The
// norm is only reached once size and type agree, which it needs.
bool SameDots(const cv::Mat& a, const cv::Mat& b) {
    return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}

struct ShapeCase {
    const char* pName;
    int nRows;
    int nCols;
    int nChannels;
    bool bView; // planes and image taken from larger ones, so their rows are not back to back
};

class PlaneInterleavingTest : public ::testing::TestWithParam<ShapeCase> {
protected:
    // Returns a seeded random matrix of the case's shape. For a view case it allocates three extra
    // rows and columns and returns the inner rectangle at column 3, row 1, so each row is followed
    // by bytes outside the view and the matrix is not continuous.
    cv::Mat Random(int nType, unsigned nSeed) const {
        const ShapeCase& c = GetParam();
        const int nPad = c.bView ? 3 : 0;
        cv::Mat m(c.nRows + nPad, c.nCols + nPad, nType);
        cv::RNG(nSeed).fill(m, cv::RNG::UNIFORM, 0, 256);
        return m(cv::Rect(nPad, nPad / 2, c.nCols, c.nRows));
    }
};

TEST_P(PlaneInterleavingTest, MergeMatchesTheLibrarysMerge) {
    std::vector<cv::Mat> planes;
    for (int i = 0; i < GetParam().nChannels; ++i)
        planes.push_back(Random(CV_8UC1, 10 + i));
    cv::Mat merged, expected;
    ASSERT_TRUE(MergePlanes(planes, merged));
    cv::merge(planes, expected);
    EXPECT_TRUE(SameDots(merged, expected));
}

TEST_P(PlaneInterleavingTest, SplitMatchesTheLibrarysSplit) {
    const cv::Mat image = Random(CV_8UC(GetParam().nChannels), 20);
    std::vector<cv::Mat> planes, expected;
    ASSERT_TRUE(SplitPlanes(image, planes));
    cv::split(image, expected);
    ASSERT_EQ(planes.size(), expected.size());
    for (size_t i = 0; i < planes.size(); ++i)
        EXPECT_TRUE(SameDots(planes[i], expected[i])) << "plane " << i;
}

const ShapeCase kShapeCases[] = {
    {"OneDotThreeChannels", 1, 1, 3, false},
    {"OneChannel", 4, 9, 1, false},
    {"TwoChannels", 5, 3, 2, false},
    {"FourChannels", 6, 7, 4, false},
    {"ThreeChannelsViews", 11, 13, 3, true},
    // Enough rows and bytes to be split across threads.
    {"ThreeChannelsSplitAcrossThreads", 1023, 1029, 3, false},
    {"FourChannelsViewsSplitAcrossThreads", 700, 800, 4, true},
};

INSTANTIATE_TEST_SUITE_P(Shapes, PlaneInterleavingTest, ::testing::ValuesIn(kShapeCases),
                         [](const auto& info) { return std::string(info.param.pName); });

struct BadMergeCase {
    const char* pName;
    std::vector<cv::Mat> planes;
};

class BadMergeTest : public ::testing::TestWithParam<BadMergeCase> {};

TEST_P(BadMergeTest, IsRefusedLeavingTheImageAsItWas) {
    cv::Mat image(2, 2, CV_8UC3, cv::Scalar(1, 2, 3));
    // before shares image's buffer, so the pointer check afterwards shows whether the refused
    // merge released or reallocated image.
    const cv::Mat before = image;
    EXPECT_FALSE(MergePlanes(GetParam().planes, image));
    EXPECT_EQ(image.data, before.data);
}

// A 3 x 4 single-channel plane that the bad cases mix with planes of another size, depth or
// channel count.
const cv::Mat kPlane(3, 4, CV_8UC1, cv::Scalar(9));

const BadMergeCase kBadMergeCases[] = {
    {"NoPlanes", {}},
    {"FivePlanes", {kPlane, kPlane, kPlane, kPlane, kPlane}},
    {"SizesDiffer", {kPlane, kPlane, cv::Mat(4, 3, CV_8UC1, cv::Scalar(1))}},
    {"SixteenBit", {kPlane, cv::Mat(3, 4, CV_16UC1, cv::Scalar(1)), kPlane}},
    {"ColourPlane", {kPlane, cv::Mat(3, 4, CV_8UC3, cv::Scalar(1))}},
};

INSTANTIATE_TEST_SUITE_P(Cases, BadMergeTest, ::testing::ValuesIn(kBadMergeCases),
                         [](const auto& info) { return std::string(info.param.pName); });

TEST(SplitPlanesTest, ImagesThatAreNot8BitAreRefusedLeavingThePlanes) {
    // The list starts with one known entry so the checks below can see whether either refused
    // split replaced or grew it. CV_8UC(5) has more channels than any shape case uses.
    std::vector<cv::Mat> planes{kPlane};
    EXPECT_FALSE(SplitPlanes(cv::Mat(2, 2, CV_16UC3, cv::Scalar(1)), planes));
    EXPECT_FALSE(SplitPlanes(cv::Mat(2, 2, CV_8UC(5)), planes));
    ASSERT_EQ(planes.size(), 1u);
    EXPECT_EQ(planes[0].data, kPlane.data);
}

} // namespace
