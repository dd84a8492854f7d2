// Ruler labels come from whole steps: zero reads "0", never rounding noise, whatever the start and
// scale; labels are evenly spaced, at least the gap apart, with four ticks between.
#include "inspect/RulerTicks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

struct TickCase {
    const char* pszName;
    double dStart;
    double dPixelsPerUnit;
    int nLength;
    std::string sFirstLabels; // the first labels, joined by spaces
};

const TickCase kTickCases[] = {
    // A start a hair below zero (the view's origin after a zoom), in mm and in inches.
    {"zero_after_a_zoom_in_mm", -1.11022e-16 * 1000, 12.48, 400, "0 5 10 15 20 25 30"},
    {"zero_at_fit_in_inches", -4.16334e-17, 30.0, 300, "0 2 4 6 8 10"},
    {"fractions", 0.0999999999, 400.0, 400, "0.2 0.4 0.6 0.8 1.0"},
    {"negative_side", -13.0, 20.0, 400, "-10 -5 0 5"},
    {"thousands", 12345.6, 0.01, 800, "20000 30000 40000 50000 60000 70000 80000 90000"},
};

class RulerTicksTest : public testing::TestWithParam<TickCase> {};

TEST_P(RulerTicksTest, LabelsComeFromWholeSteps) {
    const TickCase& c = GetParam();
    std::string sLabels;
    double dLastMajor = -1e9;
    int nMinorsBetween = 0;
    for (const RulerTick& tick : RulerTicks(c.dStart, c.dPixelsPerUnit, c.nLength, 60)) {
        if (!tick.bMajor) {
            ++nMinorsBetween;
            continue;
        }
        if (dLastMajor > -1e9) {
            EXPECT_GE(tick.dPixel - dLastMajor, 60 - 1e-6);
            EXPECT_EQ(nMinorsBetween, 4);
        }
        dLastMajor = tick.dPixel;
        nMinorsBetween = 0;
        EXPECT_EQ(tick.sLabel.find('e'), std::string::npos) << tick.sLabel;
        sLabels += (sLabels.empty() ? "" : " ") + tick.sLabel;
    }
    EXPECT_TRUE(sLabels.starts_with(c.sFirstLabels)) << sLabels;
}

INSTANTIATE_TEST_SUITE_P(Views, RulerTicksTest, testing::ValuesIn(kTickCases),
                         [](const auto& info) { return std::string(info.param.pszName); });

TEST(RulerTicks, NoTicksForAScaleThatIsNotOne) {
    EXPECT_TRUE(RulerTicks(0, 0, 100, 60).empty());
    EXPECT_TRUE(RulerTicks(0, NAN, 100, 60).empty());
    EXPECT_TRUE(RulerTicks(NAN, 1, 100, 60).empty());
}

} // namespace
