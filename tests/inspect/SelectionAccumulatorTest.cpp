// The selection figures fed a band at a time equal the plain dot-by-dot figures of the whole job,
// whatever the band height against the window: the window's context rows cross band edges.
#include "inspect/SelectionAccumulator.h"
#include "inspect/SelectionStats.h"
#include "tests/inspect/InspectJobs.h"
#include "tests/support/AtEveryVectorLevel.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

struct BandCase {
    const char* name;
    unsigned nColorBit;
    int nLayers;
    int nWidth, nHeight;
    DotRect rect;
    int nWindow;
    int nLimit;
    int nBandRows;
};

void PrintTo(const BandCase& c, std::ostream* os) {
    *os << c.name;
}

// The exact figures of one total: the largest window sum over its dots, and the dots above.
struct PlainTotal {
    std::uint64_t nBestSum = 0, nBestDots = 1, nAbove = 0;
};

// Window totals of layers [0, nLayers) around each dot of the clipped rectangle, dot by dot.
PlainTotal PlainWindowTotals(const InspectedJob& job, int nLayers, const DotRect& r, int nWindow,
                             int nLimit) {
    const int h = nWindow / 2;
    const std::uint64_t nFull = job.FullValue();
    PlainTotal t;
    for (int y = r.nY; y < r.nY + r.nHeight; ++y)
        for (int x = r.nX; x < r.nX + r.nWidth; ++x) {
            std::uint64_t nSum = 0, nDots = 0;
            for (int yy = std::max(0, y - h); yy <= std::min(job.Height() - 1, y + h); ++yy)
                for (int xx = std::max(0, x - h); xx <= std::min(job.Width() - 1, x + h); ++xx) {
                    ++nDots;
                    for (int l = 0; l < nLayers; ++l)
                        nSum += job.layers[static_cast<std::size_t>(l)].at<std::uint8_t>(yy, xx);
                }
            if (nSum * t.nBestDots > t.nBestSum * nDots) t.nBestSum = nSum, t.nBestDots = nDots;
            t.nAbove += nSum * 100 > static_cast<std::uint64_t>(nLimit) * nFull * nDots;
        }
    return t;
}

void ExpectTotal(const InspectedJob& job, const PlainTotal& plain, const TotalInkStats& got) {
    const double dMax = static_cast<double>(plain.nBestSum) / static_cast<double>(plain.nBestDots) /
                        job.FullValue() * 100.0;
    EXPECT_NEAR(got.dMaxPercent, dMax, 1e-9);
    EXPECT_EQ(got.nAboveDots, plain.nAbove);
}

class BandFedFigures : public AtEveryVectorLevel<BandCase> {};

TEST_P(BandFedFigures, EqualThePlainFiguresOfTheWholeJob) {
    const BandCase& c = TestCase();
    const InspectedJob job = RandomJob(c.nColorBit, c.nLayers, c.nWidth, c.nHeight, 91);
    const JobShape shape{c.nWidth, c.nHeight, c.nLayers, c.nColorBit, 720, 360};
    std::string sError;
    std::optional<SelectionAccumulator> a =
        SelectionAccumulator::Plan(shape, c.rect, c.nWindow, c.nLimit, &sError);
    ASSERT_TRUE(a) << sError;

    // Every row of the job in bands from the top, as a band reader hands them out.
    for (int y = 0; y < c.nHeight; y += c.nBandRows) {
        std::vector<const std::uint8_t*> rows;
        std::vector<std::size_t> strides;
        for (const cv::Mat& layer : job.layers) {
            rows.push_back(layer.ptr<std::uint8_t>(y));
            strides.push_back(layer.step[0]);
        }
        const int n = std::min(c.nBandRows, c.nHeight - y);
        a->AddRows(y, static_cast<std::size_t>(n), rows.data(), strides.data());
    }
    ASSERT_TRUE(a->Complete());
    const SelectionStats s = a->Result();

    const DotRect& r = s.rect;
    ASSERT_EQ(r.nX, std::max(0, c.rect.nX));
    ASSERT_EQ(r.nY, std::max(0, c.rect.nY));
    ASSERT_EQ(r.nX + r.nWidth, std::min(c.nWidth, c.rect.nX + c.rect.nWidth));
    ASSERT_EQ(r.nY + r.nHeight, std::min(c.nHeight, c.rect.nY + c.rect.nHeight));
    for (int l = 0; l < c.nLayers; ++l) {
        std::uint64_t nCodes = 0, nInked = 0;
        for (int y = r.nY; y < r.nY + r.nHeight; ++y)
            for (int x = r.nX; x < r.nX + r.nWidth; ++x) {
                const unsigned v = DotCodes::CodeOfDot(
                    c.nColorBit, job.layers[static_cast<std::size_t>(l)].at<std::uint8_t>(y, x));
                nCodes += v;
                nInked += v > 0;
            }
        EXPECT_EQ(s.layers[static_cast<std::size_t>(l)].nCodeSum, nCodes) << "layer " << l;
        EXPECT_EQ(s.layers[static_cast<std::size_t>(l)].nInkedDots, nInked) << "layer " << l;
    }
    ExpectTotal(job, PlainWindowTotals(job, c.nLayers, r, s.nWindow, c.nLimit), s.total);
    ASSERT_EQ(s.firstFour.has_value(), c.nLayers > 4);
    if (s.firstFour)
        ExpectTotal(job, PlainWindowTotals(job, 4, r, s.nWindow, c.nLimit), *s.firstFour);

    // The whole-layer call gives the same figures.
    const std::optional<SelectionStats> whole =
        MeasureSelection(job, c.rect, c.nWindow, c.nLimit, &sError);
    ASSERT_TRUE(whole) << sError;
    EXPECT_EQ(whole->total.nAboveDots, s.total.nAboveDots);
    EXPECT_EQ(whole->total.dMaxPercent, s.total.dMaxPercent);
    for (std::size_t l = 0; l < s.layers.size(); ++l)
        EXPECT_EQ(whole->layers[l].nCodeSum, s.layers[l].nCodeSum);
}

INSTANTIATE_TEST_SUITE_P(
    Bands, BandFedFigures,
    testing::Combine(
        testing::Values(
            BandCase{"OneRowBandsWindow1", 1, 4, 41, 37, {0, 0, 41, 37}, 1, 300, 1},
            BandCase{"OneRowBandsWindow5", 2, 4, 41, 37, {3, 4, 30, 20}, 5, 200, 1},
            BandCase{"WindowTallerThanTheBands", 4, 4, 33, 90, {-4, 10, 20, 60}, 31, 250, 4},
            BandCase{"BandEdgesInsideTheWindow", 8, 3, 29, 64, {5, 0, 24, 64}, 11, 150, 7},
            BandCase{"WindowTallerThanTheJob", 1, 4, 25, 30, {0, 0, 25, 30}, 101, 180, 8},
            BandCase{"RegionAtTheBottomEdge", 2, 5, 31, 50, {2, 40, 25, 30}, 9, 300, 16},
            BandCase{"RegionAtTheTopOfATallJob", 1, 6, 20, 200, {0, 0, 20, 12}, 7, 350, 13},
            BandCase{"EightLayersOneBand", 4, 8, 27, 40, {1, 1, 25, 38}, 3, 500, 40},
            BandCase{"LimitAtAnExactWindowTotal", 1, 4, 30, 30, {0, 0, 30, 30}, 3, 200, 5},
            BandCase{"WideRegionSplitIntoStrips", 1, 4, 1300, 220, {0, 0, 1300, 220}, 3, 200, 64},
            BandCase{"StripsAndClippedCorners", 8, 4, 1300, 220, {-9, -9, 1200, 100}, 5, 300, 33},
            // More dots above the limit in one row than a 16-bit counter holds.
            BandCase{"RowWiderThanASixteenBitCount", 1, 8, 600001, 1, {0, 0, 600001, 1}, 1, 1, 1},
            // Windows summed in codes in 16 bits: one wider than the single-pass sums take, one
            // whose most codes (51 x 51 x 4 x 3) nearly fill 15 bits, and strips wider than a
            // 16-bit count of the windows above the limit.
            BandCase{"CodeSumsWideWindow", 1, 4, 90, 70, {0, 0, 90, 70}, 31, 200, 9},
            BandCase{"CodeSumsNearlyFull", 2, 4, 90, 40, {-3, 0, 95, 40}, 51, 150, 17},
            BandCase{"CodeSumsRowWiderThanACount", 1, 4, 140001, 3, {0, 0, 140001, 3}, 3, 1, 2}),
        testing::ValuesIn(kEveryVectorLevel)),
    [](const auto& info) {
        return AtLevelName(std::get<0>(info.param).name, std::get<1>(info.param));
    });

TEST(SelectionAccumulator, AskingOnlyForRowsItNeedsItIgnoresTheRest) {
    const InspectedJob job = RandomJob(1, 4, 20, 60, 5);
    std::optional<SelectionAccumulator> a =
        SelectionAccumulator::Plan({20, 60, 4, 1, 720, 720}, {0, 20, 20, 10}, 5, 300);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->FirstRow(), 18);
    EXPECT_EQ(a->EndRow(), 32);
    std::vector<const std::uint8_t*> rows;
    std::vector<std::size_t> strides;
    for (const cv::Mat& layer : job.layers) {
        rows.push_back(layer.ptr<std::uint8_t>(0));
        strides.push_back(layer.step[0]);
    }
    // A band that starts past the next row wanted leaves a gap: it is not taken.
    std::vector<const std::uint8_t*> later(rows);
    for (std::size_t l = 0; l < later.size(); ++l)
        later[l] += 25 * strides[l];
    a->AddRows(25, 10, later.data(), strides.data());
    EXPECT_FALSE(a->Complete());
    a->AddRows(0, 60, rows.data(), strides.data());
    ASSERT_TRUE(a->Complete());
    const std::optional<SelectionStats> whole = MeasureSelection(job, {0, 20, 20, 10}, 5, 300);
    ASSERT_TRUE(whole);
    EXPECT_EQ(a->Result().total.nAboveDots, whole->total.nAboveDots);
    EXPECT_EQ(a->Result().layers[2].nCodeSum, whole->layers[2].nCodeSum);
}

} // namespace
