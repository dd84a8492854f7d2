// The sum a loop over windows compares with is exactly the edge of the limit: that sum is not
// over it and one more is, at every depth's full dot and for limits that fall between sums.
#include "inspect/TotalInkOverlay.h"

#include <gtest/gtest.h>

namespace {

struct EdgeCase {
    const char* name;
    int nLimitPercent;
    int nPlates;
    unsigned nFull;
};

void PrintTo(const EdgeCase& c, std::ostream* os) {
    *os << c.name;
}

class OverlayEdge : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(OverlayEdge, MostNotOverIsTheLastSumUnderTheLimit) {
    const EdgeCase& c = GetParam();
    OverlaySettings settings;
    settings.bEnabled = true;
    settings.nLimitPercent = c.nLimitPercent;
    const TotalInkOverlay overlay(settings, c.nPlates, c.nFull);
    ASSERT_TRUE(overlay.Active());
    for (const std::uint64_t nDots : {1u, 3u, 9u, 121u, 10201u}) {
        const std::uint64_t nMost = overlay.MostNotOver(nDots);
        EXPECT_FALSE(overlay.IsOver(nMost, nDots)) << nDots << " dots";
        EXPECT_TRUE(overlay.IsOver(nMost + 1, nDots)) << nDots << " dots";
    }
}

INSTANTIATE_TEST_SUITE_P(Limits, OverlayEdge,
                         ::testing::Values(EdgeCase{"OneBitDefaultLimit", 300, 4, 255},
                                           EdgeCase{"FourBitFullDot", 250, 4, 240},
                                           EdgeCase{"LimitBetweenSums", 333, 4, 255},
                                           EdgeCase{"EightPlatesLowLimit", 1, 8, 255}),
                         [](const ::testing::TestParamInfo<EdgeCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(OverlayEdge, NothingIsOverWhenTheOverlayIsOff) {
    const TotalInkOverlay overlay(OverlaySettings{}, 4, 255);
    EXPECT_EQ(overlay.MostNotOver(121), UINT64_MAX);
}

} // namespace
