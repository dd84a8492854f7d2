// The composite's pixels from their inked counts are the exact means rounded half up at every
// vector level: random counts, counts whose mean lies exactly on a half or a hair from
// it, the extremes, and pixel counts that leave a tail after the steps of eight.
#include "reduce/TwoLightMeans.h"
#include "reduce/LaneFold.h"
#include "tests/support/AtEveryVectorLevel.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

struct MeansCase {
    const char* pszName;
    std::uint32_t nInWidth, nInHeight, nOutWidth, nOutHeight;
    std::uint64_t nNeither, nInked;
    std::size_t nPixels;
};

class TwoLightMeansTest : public AtEveryVectorLevel<MeansCase> {};

TEST_P(TwoLightMeansTest, ExactMeansRoundedHalfUp) {
    const MeansCase& c = TestCase();
    const AreaGrid grid(c.nInWidth, c.nInHeight, c.nOutWidth, c.nOutHeight);
    const std::uint64_t nArea = grid.Area();
    std::mt19937_64 random(53);
    std::vector<std::uint64_t> sums(c.nPixels * kFoldLanes);
    const std::int64_t nSlope =
        static_cast<std::int64_t>(c.nInked) - static_cast<std::int64_t>(c.nNeither);
    for (std::size_t n = 0; n < sums.size(); ++n) {
        std::uint64_t nCount = random() % (nArea + 1);
        switch (n % 5) {
        case 0: // the mean exactly on a half, where the area allows it
            if (nSlope != 0) {
                const std::uint64_t nHalfSum = (2 * (random() % 255) + 1) * nArea;
                const std::int64_t nOff = static_cast<std::int64_t>(nHalfSum / 2) -
                                          static_cast<std::int64_t>(c.nNeither * nArea);
                if (nHalfSum % 2 == 0 && nOff % nSlope == 0 && nOff / nSlope >= 0 &&
                    static_cast<std::uint64_t>(nOff / nSlope) <= nArea)
                    nCount = static_cast<std::uint64_t>(nOff / nSlope);
            }
            break;
        case 1: // the extremes
            nCount = random() % 2 ? 0 : nArea;
            break;
        default:
            break;
        }
        sums[n] = nCount;
    }
    std::vector<std::uint8_t> rgb(3 * c.nPixels + 1, 0xab), expected(3 * c.nPixels);
    TwoLightMeans(grid, c.nNeither, c.nInked, sums.data(), c.nPixels, rgb.data());
    for (std::size_t p = 0; p < c.nPixels; ++p)
        for (int ch = 0; ch < 3; ++ch) {
            const std::uint64_t nCount = sums[p * kFoldLanes + ch];
            const unsigned __int128 nSum =
                static_cast<unsigned __int128>(c.nNeither) * (nArea - nCount) +
                static_cast<unsigned __int128>(c.nInked) * nCount;
            // Half up: the q with (2q - 1) area <= 2 sum < (2q + 1) area.
            const unsigned __int128 nWideArea = nArea;
            const auto nWanted =
                static_cast<std::uint8_t>((2 * nSum + nWideArea) / (2 * nWideArea));
            ASSERT_EQ(rgb[3 * p + ch], nWanted) << "pixel " << p << " channel " << ch;
        }
    EXPECT_EQ(rgb.back(), 0xab) << "written past the last pixel";
    TwoLightMeansPlain(grid, c.nNeither, c.nInked, sums.data(), c.nPixels, expected.data());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), rgb.begin()));
}

const MeansCase kMeansCases[] = {
    {"PreviewOfAJob", 12000, 9000, 1024, 768, 255, 0, 203},
    {"SmallAreaManyHalves", 3, 2, 2, 1, 255, 0, 64},
    {"OddAreaGreyLights", 7, 5, 3, 2, 200, 40, 37},
    {"LighterWhereInked", 9, 4, 2, 2, 10, 250, 16},
    {"SameLights", 50, 40, 9, 8, 128, 128, 9},
    {"FewerPixelsThanAStep", 100, 100, 10, 10, 255, 0, 5},
    // Sums too large for doubles to hold exactly: the exact path alone.
    {"HugeArea", 4000000000u, 4000000000u, 1, 1, 255, 0, 11},
};

INSTANTIATE_TEST_SUITE_P(Cases, TwoLightMeansTest, AtEveryLevel(kMeansCases), [](const auto& info) {
    return AtLevelName(std::get<0>(info.param).pszName, std::get<1>(info.param));
});

} // namespace
