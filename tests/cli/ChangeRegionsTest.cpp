// The regions of changed dots, found row by row, equal those a flood fill finds over the whole
// plate (changed dots at most 8 apart across and down joined), on seeded random sparse changes.
#include "reduce/ChangeRegions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// One generated plate: its size, the chance of each dot being changed, and the seed that makes the
// plate the same on every run.
struct RegionsCase {
    const char* pszName;
    int nWidth, nHeight;
    double dDensity; // share of dots changed
    unsigned nSeed;
};

// Every region of the grid by a plain flood fill, the most dots first (ties as listed).
std::vector<ChangeRegion> FloodRegions(const std::vector<std::vector<bool>>& changed) {
    // Needs at least one row, since the width is read from row 0.
    const int nHeight = static_cast<int>(changed.size());
    const int nWidth = static_cast<int>(changed[0].size());
    std::vector<std::vector<bool>> seen(changed.size(), std::vector<bool>(changed[0].size()));
    std::vector<ChangeRegion> regions;
    for (int y = 0; y < nHeight; ++y)
        for (int x = 0; x < nWidth; ++x) {
            if (!changed[y][x] || seen[y][x]) continue;
            ChangeRegion r{x, y, x, y, 0};
            std::vector<std::pair<int, int>> stack{{x, y}};
            // A dot is marked seen when pushed, so no dot is pushed twice and each adds to nDots
            // exactly once, when it is popped.
            seen[y][x] = true;
            while (!stack.empty()) {
                const auto [cx, cy] = stack.back();
                stack.pop_back();
                ++r.nDots;
                r.x0 = std::min(r.x0, cx), r.x1 = std::max(r.x1, cx);
                r.y0 = std::min(r.y0, cy), r.y1 = std::max(r.y1, cy);
                // The neighbours are every dot within 8 rows and 8 columns, clipped to the plate:
                // a dot at (10, 5) looks at columns 2 to 18 and rows 0 to 13.
                for (int ny = std::max(0, cy - 8); ny <= std::min(nHeight - 1, cy + 8); ++ny)
                    for (int nx = std::max(0, cx - 8); nx <= std::min(nWidth - 1, cx + 8); ++nx)
                        if (changed[ny][nx] && !seen[ny][nx]) {
                            seen[ny][nx] = true;
                            stack.push_back({nx, ny});
                        }
            }
            regions.push_back(r);
        }
    // Regions with the most dots come first, then the topmost, then the leftmost, which is the
    // order Largest is compared against below.
    std::sort(regions.begin(), regions.end(), [](const ChangeRegion& a, const ChangeRegion& b) {
        if (a.nDots != b.nDots) return a.nDots > b.nDots;
        if (a.y0 != b.y0) return a.y0 < b.y0;
        return a.x0 < b.x0;
    });
    return regions;
}

class ChangeRegionsTest : public testing::TestWithParam<RegionsCase> {};

TEST_P(ChangeRegionsTest, EqualAFloodFillOfTheWholePlate) {
    const RegionsCase& c = GetParam();
    // The fixed seed builds the same plate for each case on every run.
    std::mt19937 random(c.nSeed);
    std::bernoulli_distribution changedDot(c.dDensity);
    std::vector<std::vector<bool>> changed(static_cast<std::size_t>(c.nHeight),
                                           std::vector<bool>(static_cast<std::size_t>(c.nWidth)));
    for (auto& row : changed)
        for (std::size_t x = 0; x < row.size(); ++x)
            row[x] = changedDot(random);
    // The argument caps how many regions Largest keeps (the last test keeps 2 of 3); 1000 leaves
    // room for every region these plates make, which the size checks below assert.
    ChangeRegions regions(1000);
    for (int y = 0; y < c.nHeight; ++y) {
        std::vector<ChangeRegions::Run> runs;
        for (int x = 0; x < c.nWidth; ++x) {
            if (!changed[y][x]) continue;
            // A changed dot no more than kReach past the current run's last dot extends that run,
            // and only changed dots are counted. For example, dots at 3 and 10 make one run {3,
            // 10, 2} when kReach is at least 7.
            if (!runs.empty() && x - runs.back().x1 <= ChangeRegions::kReach) {
                runs.back().x1 = x;
                ++runs.back().nDots;
            } else {
                runs.push_back({x, x, 1});
            }
        }
        // Every row is handed over in order, empty ones too, and Finish is called before Count or
        // Largest is read.
        regions.AddRow(y, runs);
    }
    regions.Finish();
    const std::vector<ChangeRegion> expected = FloodRegions(changed);
    const std::vector<ChangeRegion> got = regions.Largest();
    // Count covers every region while Largest holds the kept ones, so both are checked against the
    // flood fill.
    ASSERT_EQ(regions.Count(), expected.size());
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t n = 0; n < got.size(); ++n) {
        EXPECT_EQ(got[n].nDots, expected[n].nDots) << n;
        EXPECT_EQ(got[n].x0, expected[n].x0) << n;
        EXPECT_EQ(got[n].y0, expected[n].y0) << n;
        EXPECT_EQ(got[n].x1, expected[n].x1) << n;
        EXPECT_EQ(got[n].y1, expected[n].y1) << n;
    }
}

INSTANTIATE_TEST_SUITE_P(Plates, ChangeRegionsTest,
                         testing::Values(RegionsCase{"sparse", 300, 200, 0.0005, 1},
                                         RegionsCase{"scattered", 200, 150, 0.004, 2},
                                         RegionsCase{"near_the_reach", 120, 120, 0.01, 3},
                                         RegionsCase{"dense", 80, 60, 0.05, 4}),
                         [](const auto& info) { return std::string(info.param.pszName); });

TEST(ChangeRegions, KeepsOnlyTheLargestButCountsThemAll) {
    // Room for only two regions.
    ChangeRegions regions(2);
    // Three regions in one row, 20 dots apart: 1, 3 and 2 dots.
    const std::vector<ChangeRegions::Run> runs{{0, 0, 1}, {20, 22, 3}, {40, 41, 2}};
    regions.AddRow(0, runs);
    regions.Finish();
    // All three regions are counted, but only the two largest are kept, in order of size.
    EXPECT_EQ(regions.Count(), 3u);
    const std::vector<ChangeRegion> largest = regions.Largest();
    ASSERT_EQ(largest.size(), 2u);
    EXPECT_EQ(largest[0].nDots, 3u);
    EXPECT_EQ(largest[1].nDots, 2u);
}

} // namespace
