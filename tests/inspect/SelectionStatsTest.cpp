/*
 * Checks MeasureSelection against dot-by-dot figures over the region clipped to the job, at every
 * vector level. It checks each layer's mean ink and share of inked dots, and the region's size in
 * mm. It also checks the highest windowed total ink and the count of dots whose total is above the
 * limit, for all layers and, once there are more than four, for layers 0 to 3 alone. The last
 * tests cover refused regions and limits, and the text and JSON reports with ink names taken from
 * an ink order.
 */
#include "inspect/SelectionStats.h"
#include "inspect/StatsReport.h"
#include "tests/inspect/InspectJobs.h"
#include "tests/support/AtEveryVectorLevel.h"

#include <gtest/gtest.h>

namespace {

// A region to measure, which may reach past the job's edges, with the window width and the total
// ink limit in percent.
struct StatsCase {
    const char* name;
    unsigned nColorBit;
    int nLayers;
    DotRect rect;
    int nWindow;
    int nLimit;
};

void PrintTo(const StatsCase& c, std::ostream* os) {
    *os << c.name;
}

// The total ink % of layers [0, nLayers) over the clipped window around (x, y), dot by dot.
double WindowTotal(const InspectedJob& job, int nLayers, int x, int y, int h) {
    double dSum = 0;
    int nDots = 0;
    // The window is cut to the job: at (0, 0) with h 2 only a 3 by 3 block of dots is averaged.
    for (int yy = std::max(0, y - h); yy <= std::min(job.Height() - 1, y + h); ++yy)
        for (int xx = std::max(0, x - h); xx <= std::min(job.Width() - 1, x + h); ++xx) {
            ++nDots;
            for (int l = 0; l < nLayers; ++l)
                dSum += DotCodes::CodeOfDot(job.nColorBit, job.layers[l].at<std::uint8_t>(yy, xx));
        }
    // Each layer adds up to 100, so four fully inked layers read 400.
    return dSum / nDots / job.MaxCode() * 100;
}

void ExpectTotals(const InspectedJob& job, int nLayers, const SelectionStats& s,
                  const TotalInkStats& total) {
    // The half window comes from the width the stats report back, e.g. 31 gives 15 rows and
    // columns either side.
    const int h = s.nWindow / 2;
    double dMax = 0;
    std::uint64_t nAbove = 0;
    for (int y = s.rect.nY; y < s.rect.nY + s.rect.nHeight; ++y)
        for (int x = s.rect.nX; x < s.rect.nX + s.rect.nWidth; ++x) {
            const double d = WindowTotal(job, nLayers, x, y, h);
            dMax = std::max(dMax, d);
            // Only a total above the limit by more than rounding counts. So in
            // "LimitAtTheExactTotal", a 1-bit dot whose four layers give exactly 100 is not above
            // a limit of 100.
            nAbove += d > s.nLimitPercent + 1e-9;
        }
    EXPECT_NEAR(total.dMaxPercent, dMax, 1e-9) << nLayers << " layers";
    EXPECT_EQ(total.nAboveDots, nAbove) << nLayers << " layers";
}

class SelectionFigures : public AtEveryVectorLevel<StatsCase> {};

TEST_P(SelectionFigures, MatchThePlainDotByDotCount) {
    const StatsCase& t = TestCase();
    // 47 by 150 dots at 720 by 360 dpi, so the mm checks divide width and height by different
    // resolutions.
    const InspectedJob job = RandomJob(t.nColorBit, t.nLayers, 47, 150, 17, 720, 360);
    std::string sError;
    const std::optional<SelectionStats> s =
        MeasureSelection(job, t.rect, t.nWindow, t.nLimit, &sError);
    ASSERT_TRUE(s) << sError;
    // Clipping by hand: "CornerClippedFourBit" at {-5, -7, 20, 30} keeps columns 0 to 14 and rows
    // 0 to 22.
    const int x0 = std::max(0, t.rect.nX), y0 = std::max(0, t.rect.nY);
    const int x1 = std::min(47, t.rect.nX + t.rect.nWidth);
    const int y1 = std::min(150, t.rect.nY + t.rect.nHeight);
    ASSERT_EQ(s->rect.nX, x0);
    ASSERT_EQ(s->rect.nWidth, x1 - x0);
    ASSERT_EQ(s->rect.nHeight, y1 - y0);
    // For that case the width is 15 / 720 * 25.4 mm, and the height divides by 360 instead.
    EXPECT_DOUBLE_EQ(*s->dWidthMm, (x1 - x0) / 720.0 * 25.4);
    EXPECT_DOUBLE_EQ(*s->dHeightMm, (y1 - y0) / 360.0 * 25.4);
    const double dDots = double(x1 - x0) * (y1 - y0);
    for (int l = 0; l < t.nLayers; ++l) {
        double dCodes = 0, dInked = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const unsigned c =
                    DotCodes::CodeOfDot(t.nColorBit, job.layers[l].at<std::uint8_t>(y, x));
                dCodes += c;
                dInked += c > 0;
            }
        // Both percents are over every dot of the clipped region, inked or not.
        EXPECT_NEAR(s->layers[l].dMeanInkPercent, dCodes / dDots / job.MaxCode() * 100, 1e-9);
        EXPECT_NEAR(s->layers[l].dInkedPercent, dInked / dDots * 100, 1e-9);
    }
    ExpectTotals(job, t.nLayers, *s, s->total);
    // The first-four figures exist only for jobs of more than four layers, and are then checked
    // the same way with layers 0 to 3.
    ASSERT_EQ(s->firstFour.has_value(), t.nLayers > 4);
    if (s->firstFour) ExpectTotals(job, 4, *s, *s->firstFour);
}

INSTANTIATE_TEST_SUITE_P(
    Regions, SelectionFigures,
    testing::Combine(
        testing::Values(StatsCase{"WholeJobOneBit", 1, 4, {0, 0, 47, 150}, 1, 300},
                        StatsCase{"WholeJobOneBitWindow11", 1, 4, {0, 0, 47, 150}, 11, 200},
                        StatsCase{"CornerClippedFourBit", 4, 4, {-5, -7, 20, 30}, 5, 250},
                        StatsCase{"PastTheRightEdgeTwoBit", 2, 3, {30, 100, 40, 90}, 3, 150},
                        StatsCase{"SixLayersWindow31", 8, 6, {10, 10, 20, 120}, 31, 300},
                        StatsCase{"EightLayersOneColumn", 4, 8, {46, 0, 1, 150}, 101, 400},
                        StatsCase{"LimitAtTheExactTotal", 1, 4, {0, 0, 47, 150}, 1, 100}),
        testing::ValuesIn(kEveryVectorLevel)),
    [](const auto& info) {
        return AtLevelName(std::get<0>(info.param).name, std::get<1>(info.param));
    });

TEST(SelectionStats, FullFourBitDotsReadOneHundredPercentAndTotalAboveTheLimit) {
    // All four layers are inked in the left half. With window 1 the 200 left dots each total 400
    // %, above 300, and the 200 right dots total 0: 50 % above.
    const InspectedJob job = PatternJob(4, 4, 20, 20, [](int, int x, int) { return x < 10; });
    const std::optional<SelectionStats> s = MeasureSelection(job, {0, 0, 20, 20}, 1, 300);
    ASSERT_TRUE(s);
    EXPECT_DOUBLE_EQ(s->layers[0].dMeanInkPercent, 50.0);
    EXPECT_DOUBLE_EQ(s->total.dMaxPercent, 400.0);
    EXPECT_EQ(s->total.nAboveDots, 200u);
    EXPECT_DOUBLE_EQ(s->total.dAbovePercent, 50.0);
}

TEST(SelectionStats, RefusesRegionsOutsideTheJobAndLimitsBelowOne) {
    const InspectedJob job = RandomJob(8, 4, 10, 10, 2);
    std::string sError;
    // A region starting at x 10 in a 10-wide job lies wholly outside. Zero width, a limit of 0,
    // and coordinates whose end passes the int range are refused as well.
    EXPECT_FALSE(MeasureSelection(job, {10, 0, 5, 5}, 1, 300, &sError));
    EXPECT_EQ(sError, "the region lies outside the job");
    EXPECT_FALSE(MeasureSelection(job, {0, 0, 0, 5}, 1, 300));
    EXPECT_FALSE(MeasureSelection(job, {0, 0, 5, 5}, 1, 0));
    EXPECT_FALSE(MeasureSelection(job, {2147483000, 0, 2147483000, 5}, 1, 300));
}

TEST(StatsReport, TextAndJsonCarryTheFiguresAndInkNames) {
    // Five 1-bit layers with only layer 1 inked. Under "KCMY" layer 1 is Cyan and layer 0 Black
    // with no ink. Layer 4 has no letter and is reported as extra ink.
    const InspectedJob job = PatternJob(1, 5, 8, 4, [](int l, int, int) { return l == 1; });
    const std::optional<SelectionStats> s = MeasureSelection(job, {0, 0, 8, 4}, 3, 300);
    ASSERT_TRUE(s);
    const InkOrder order = *InkOrder::Parse("KCMY");
    const std::string sText = StatsAsText(*s, order);
    EXPECT_NE(sText.find("Layer 1 (Cyan): mean ink 100.00 %, inked dots 100.00 %"),
              std::string::npos)
        << sText;
    EXPECT_NE(sText.find("Layer 4 (extra ink): "), std::string::npos) << sText;
    EXPECT_NE(sText.find("Total ink of layers 0-3"), std::string::npos) << sText;
    const std::string sJson = StatsAsJson(*s, order);
    EXPECT_NE(sJson.find("\"width_mm\": 0.282"), std::string::npos) << sJson;
    // Only layer 1 is inked among layers 0 to 3, so their windowed total peaks at 100.
    EXPECT_NE(sJson.find("\"total_ink_layers_0_3\": {\"max_percent\": 100.0000"), std::string::npos)
        << sJson;
    EXPECT_NE(sJson.find("{\"index\": 0, \"ink\": \"Black\", \"mean_ink_percent\": 0.0000"),
              std::string::npos)
        << sJson;
}

} // namespace
