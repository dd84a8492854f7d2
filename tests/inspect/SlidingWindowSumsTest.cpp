// The sliding window sums of a row equal the plain sums of every window, dot by dot, whatever
// order the rows are asked for in: the next row, a few rows on (rows passed over only move the
// column sums), far on, back up, or the same row again, and at every edge of the job.
#include "inspect/SlidingWindowSums.h"
#include "tests/inspect/InspectJobs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

struct SlideCase {
    const char* name;
    unsigned nColorBit;
    int nLayers;
    std::vector<int> plates;
    int nWidth, nHeight;
    int x0, x1; // the dots of a row summed
    int nWindow;
    bool bOffCodes = false; // a row's dots hold values no code reads back as
};

void PrintTo(const SlideCase& c, std::ostream* os) {
    *os << c.name;
}

// The window sum of the plates around (x, y) and its dots, dot by dot.
void PlainWindow(const InspectedJob& job, const std::vector<int>& plates, int x, int y, int h,
                 std::uint32_t& nSum, std::uint32_t& nDots) {
    nSum = nDots = 0;
    for (int yy = std::max(0, y - h); yy <= std::min(job.Height() - 1, y + h); ++yy)
        for (int xx = std::max(0, x - h); xx <= std::min(job.Width() - 1, x + h); ++xx) {
            ++nDots;
            for (int p : plates)
                nSum += job.layers[static_cast<std::size_t>(p)].at<std::uint8_t>(yy, xx);
        }
}

class SlidingWindowSumsTest : public ::testing::TestWithParam<SlideCase> {};

TEST_P(SlidingWindowSumsTest, EveryRowMatchesPlainSumsInAnyOrder) {
    const SlideCase& c = GetParam();
    InspectedJob job = RandomJob(c.nColorBit, c.nLayers, c.nWidth, c.nHeight, 7331);
    if (c.bOffCodes)
        for (int x = 0; x < c.nWidth; x += 3)
            job.layers[static_cast<std::size_t>(c.plates[0])].at<std::uint8_t>(c.nHeight / 2, x) =
                static_cast<std::uint8_t>(100 + x);
    // Rows in an order a renderer asks for them: mostly down by one or a few, sometimes a jump
    // either way or the same row twice; seeded, so that a failure repeats.
    std::mt19937 rng(20261213);
    std::vector<int> rows;
    int y = 0;
    for (int i = 0; i < 3 * c.nHeight; ++i) {
        const int nKind = static_cast<int>(rng() % 10);
        if (nKind < 5)
            y += 1;
        else if (nKind < 7)
            y += 2 + static_cast<int>(rng() % static_cast<unsigned>(c.nWindow + 1));
        else if (nKind < 8)
            y = static_cast<int>(rng() % static_cast<unsigned>(c.nHeight));
        if (y >= c.nHeight) y = static_cast<int>(rng() % 3);
        rows.push_back(y);
    }
    SlidingWindowSums windows(job, c.plates, c.x0, c.x1, c.nWindow);
    const std::size_t n = static_cast<std::size_t>(c.x1 - c.x0);
    std::vector<std::uint32_t> sums(n), dots(n);
    for (int r : rows) {
        windows.Row(r, sums.data(), dots.data());
        for (int x = c.x0; x < c.x1; ++x) {
            std::uint32_t nSum = 0, nDots = 0;
            PlainWindow(job, c.plates, x, r, c.nWindow / 2, nSum, nDots);
            const std::size_t i = static_cast<std::size_t>(x - c.x0);
            ASSERT_EQ(sums[i], nSum) << "row " << r << ", dot " << x;
            ASSERT_EQ(dots[i], nDots) << "row " << r << ", dot " << x;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SlidingWindowSumsTest,
    ::testing::Values(
        SlideCase{"OneBitElevenWholeRows", 1, 4, {0, 1, 2, 3}, 41, 37, 0, 41, 11},
        SlideCase{"OneBitElevenInnerDots", 1, 4, {0, 1, 2, 3}, 53, 29, 13, 40, 11},
        SlideCase{"TwoBitThreeTwoPlates", 2, 4, {3, 1}, 23, 31, 0, 9, 3},
        SlideCase{"FourBitOneDotWindow", 4, 3, {0, 2}, 19, 17, 2, 19, 1},
        SlideCase{"EightBitEightPlates", 8, 8, {0, 1, 2, 3, 4, 5, 6, 7}, 31, 23, 5, 26, 5},
        SlideCase{"WindowTallerThanJob", 8, 4, {0, 1, 2, 3}, 27, 9, 0, 27, 31},
        SlideCase{"NoPlates", 1, 4, {}, 15, 12, 0, 15, 11},
        // Sums in codes, 16 bits: the most a window can hold, and dots off the
        // codes' values, which the codes cannot sum.
        SlideCase{"TwoBitCodesNearlyFull", 2, 8, {0, 1, 2, 3, 4, 5, 6, 7}, 40, 30, 0, 40, 35},
        SlideCase{"OneBitOffCodeValues", 1, 4, {2, 0, 1}, 45, 33, 3, 44, 11, true},
        SlideCase{"FourBitOffCodeValues", 4, 2, {1}, 29, 21, 0, 29, 7, true}),
    [](const ::testing::TestParamInfo<SlideCase>& info) { return std::string(info.param.name); });

} // namespace
