// Dialog units become pixels through the font's base units, rounded as the platform rounds.
#include "platform/dialog/DialogUnits.h"
#include "platform/dialog/DialogTypes.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// One MulDiv call: three inputs and the result expected from it.
struct MulDivCase {
    const char* name;
    int nNumber, nNumerator, nDenominator;
    int nExpected;
};

class MulDivTest : public ::testing::TestWithParam<MulDivCase> {};

// MulDiv multiplies without overflowing and rounds halves away from zero. It gives -1 for a zero
// divisor or a result that does not fit. For example, 8 * 96 / 72 = 10.67 gives 11, 57 * 7 / 4 =
// 99.75 gives 100, and INT_MAX * 4 / 8 = 1073741823.5 gives 1073741824.
TEST_P(MulDivTest, RoundsToNearest) {
    const MulDivCase& c = GetParam();
    EXPECT_EQ(MulDiv(c.nNumber, c.nNumerator, c.nDenominator), c.nExpected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MulDivTest,
    ::testing::Values(MulDivCase{"Exact", 8, 96, 72, 11}, MulDivCase{"HalfRoundsUp", 1, 3, 2, 2},
                      MulDivCase{"BelowHalfRoundsDown", 57, 7, 4, 100},
                      MulDivCase{"NegativeHalfAwayFromZero", -1, 3, 2, -2},
                      MulDivCase{"NegativeDivisor", 10, 1, -4, -3},
                      MulDivCase{"ZeroDivisor", 5, 5, 0, -1},
                      MulDivCase{"NoIntermediateOverflow", INT_MAX, 4, 8, 1073741824},
                      MulDivCase{"ResultTooLarge", INT_MAX, 4, 1, -1}),
    [](const auto& info) { return std::string(info.param.name); });

struct MapCase {
    const char* name;
    CRect rcUnits;
    DialogBaseUnits units;
    CRect rcPixels;
};

class MapDialogUnitsTest : public ::testing::TestWithParam<MapCase> {};

TEST_P(MapDialogUnitsTest, QuarterWidthEighthHeight) {
    const MapCase& c = GetParam();
    EXPECT_EQ(MapDialogUnits(c.rcUnits, c.units), c.rcPixels);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MapDialogUnitsTest,
    ::testing::Values(
        // 536 x 386 units with 8 x 16 base units: the view of 1072 x 772 pixels.
        MapCase{"ViewAtEightBySixteen", CRect(57, 7, 593, 393), {8, 16}, CRect(114, 14, 1186, 786)},
        MapCase{"ButtonAtSixByThirteen", CRect(7, 7, 57, 21), {6, 13}, CRect(11, 11, 86, 34)},
        MapCase{"Origin", CRect(0, 0, 0, 0), {7, 15}, CRect(0, 0, 0, 0)}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
