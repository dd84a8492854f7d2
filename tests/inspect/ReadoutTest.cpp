/*
 * Checks ReadAt against a dot-by-dot reading of the same job. It checks the dot found under a
 * fractional position, its lengths from the job's resolution, and each layer's code at that dot.
 * It also checks each layer's ink percent as the mean code over the window clipped to the job, and
 * a total that sums layers 0 to 3.
 */
#include "inspect/Readout.h"
#include "tests/inspect/InspectJobs.h"

#include <gtest/gtest.h>

namespace {

// One reading place: the dot depth, a fractional position in dots, and the odd window width in
// dots.
struct ReadCase {
    const char* name;
    unsigned nColorBit;
    double dX, dY;
    int nWindow;
};

void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

class ReadoutWindow : public testing::TestWithParam<ReadCase> {};

// The plain way: every dot of the clipped window, code by code.
TEST_P(ReadoutWindow, AveragesTheCodesOfTheClippedWindow) {
    const ReadCase& t = GetParam();
    // A random 5-layer job of 60 by 40 dots, seed 11, at 720 by 1440 dpi, so the length checks
    // below use those resolutions.
    const InspectedJob job = RandomJob(t.nColorBit, 5, 60, 40, 11, 720, 1440);
    const std::optional<Readout> r = ReadAt(job, t.dX, t.dY, t.nWindow, {0, 1, 2, 3});
    ASSERT_TRUE(r);
    // The position truncates to its dot, and h is the half window: with "TopLeftCorner11", (0.2,
    // 0.7) reads dot (0, 0) and h is 5.
    const int x = int(t.dX), y = int(t.dY), h = t.nWindow / 2;
    EXPECT_EQ(r->nDotX, x);
    EXPECT_EQ(r->nDotY, y);
    EXPECT_DOUBLE_EQ(*r->dMmX, t.dX / 720 * 25.4);
    EXPECT_DOUBLE_EQ(*r->dInchY, t.dY / 1440);
    const double dMax = DotCodes::MaxCode(t.nColorBit);
    double dTotal = 0;
    for (int l = 0; l < 5; ++l) {
        double dSum = 0;
        int nDots = 0;
        for (int yy = y - h; yy <= y + h; ++yy)
            for (int xx = x - h; xx <= x + h; ++xx)
                if (xx >= 0 && yy >= 0 && xx < 60 && yy < 40) {
                    dSum +=
                        DotCodes::CodeOfDot(t.nColorBit, job.layers[l].at<std::uint8_t>(yy, xx));
                    ++nDots;
                }
        const LayerReading& reading = r->layers[static_cast<std::size_t>(l)];
        EXPECT_EQ(reading.nCode,
                  DotCodes::CodeOfDot(t.nColorBit, job.layers[l].at<std::uint8_t>(y, x)));
        EXPECT_NEAR(reading.dInkPercent, dSum / nDots / dMax * 100, 1e-9) << "layer " << l;
        // Layer 4 is read but kept out of the expected total.
        if (l < 4) dTotal += dSum / nDots / dMax * 100;
    }
    EXPECT_NEAR(r->dTotalInkPercent, dTotal, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Places, ReadoutWindow,
                         testing::Values(ReadCase{"OneDot", 8, 10.5, 20.25, 1},
                                         ReadCase{"Centre3", 2, 30, 20, 3},
                                         ReadCase{"TopLeftCorner11", 1, 0.2, 0.7, 11},
                                         ReadCase{"BottomRightCorner31", 4, 59.9, 39.9, 31},
                                         ReadCase{"LargerThanTheJob101", 4, 33, 5, 101},
                                         ReadCase{"LeftEdge51", 8, 1, 25, 51}),
                         [](const testing::TestParamInfo<ReadCase>& info) {
                             return info.param.name;
                         });

TEST(Readout, AFullFourBitDotReadsOneHundredPercent) {
    // Layer 0 is inked at every dot of a 4-bit, 9 by 9 job, so the 5-dot window around (4, 4) lies
    // wholly inside and reads the top code 15.
    const InspectedJob job = PatternJob(4, 2, 9, 9, [](int l, int, int) { return l == 0; });
    const std::optional<Readout> r = ReadAt(job, 4, 4, 5);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->layers[0].nCode, 15u);
    EXPECT_DOUBLE_EQ(r->layers[0].dInkPercent, 100.0);
    EXPECT_DOUBLE_EQ(r->layers[1].dInkPercent, 0.0);
    EXPECT_DOUBLE_EQ(r->dTotalInkPercent, 100.0);
}

TEST(Readout, NothingOutsideTheJobOrWithoutAResolutionNoLength) {
    InspectedJob job = RandomJob(8, 1, 10, 10, 1);
    // A negative x, a y equal to the job's height of 10, and a NaN position each give no reading.
    EXPECT_FALSE(ReadAt(job, -0.1, 3, 1));
    EXPECT_FALSE(ReadAt(job, 3, 10, 1));
    EXPECT_FALSE(ReadAt(job, std::nan(""), 3, 1));
    // With no horizontal resolution the reading still comes back, but only the horizontal length
    // is left empty.
    job.nDpiX = 0;
    const std::optional<Readout> r = ReadAt(job, 3, 3, 1);
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->dMmX);
    EXPECT_TRUE(r->dMmY);
}

} // namespace
