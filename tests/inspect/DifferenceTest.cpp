// The comparison of two jobs for the inspector: each dot's change against a plain reference on
// small random jobs of mixed depths, sizes and layer counts, the levels that join the changes of
// each texel, and the marks drawn from them, which keep a single changed dot visible at any
// reduction.
#include "inspect/DifferenceLevels.h"
#include "inspect/DifferenceMarks.h"
#include "inspect/DotDifference.h"
#include "inspect/ViewRenderer.h"
#include "prn/DotCodes.h"
#include "tests/inspect/InspectJobs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// The change at a dot, straight from the rule: codes compared in ink, a dot a job lacks blank.
DotChange ReferenceChange(const InspectedJob& a, const InspectedJob& b, int p, int x, int y) {
    const auto code = [&](const InspectedJob& job) -> unsigned {
        if (p >= job.LayerCount() || x >= job.Width() || y >= job.Height()) return 0;
        return DotCodes::CodeOfDot(job.nColorBit, job.Dot(p, x, y));
    };
    const unsigned ca = code(a), cb = code(b);
    if (ca * DotCodes::MaxCode(b.nColorBit) == cb * DotCodes::MaxCode(a.nColorBit))
        return DotChange::kSame;
    if (cb == 0) return DotChange::kOnlyA;
    return ca == 0 ? DotChange::kOnlyB : DotChange::kChanged;
}

struct JobShape {
    unsigned nBits;
    int nLayers, nWidth, nHeight;
};

struct ClassifyCase {
    const char* pName;
    JobShape a, b;
    // B is A's dots with a few changed (same shape), else random dots of its own.
    bool bNearCopy;
    std::uint64_t nSeed;
};

// Random codes, with a share of blank dots so that only-in-A and only-in-B both occur.
InspectedJob SparseJob(const JobShape& s, std::uint64_t nSeed) {
    InspectedJob job = RandomJob(s.nBits, s.nLayers, s.nWidth, s.nHeight, nSeed);
    cv::RNG rng(nSeed + 7);
    for (cv::Mat& layer : job.layers)
        for (int y = 0; y < layer.rows; ++y)
            for (int x = 0; x < layer.cols; ++x)
                if (rng.uniform(0, 3) == 0) layer.at<std::uint8_t>(y, x) = 0;
    return job;
}

class DifferenceClassifyTest : public ::testing::TestWithParam<ClassifyCase> {};

TEST_P(DifferenceClassifyTest, RowsLevelsAndDotsMatchTheReference) {
    const ClassifyCase& c = GetParam();
    const InspectedJob a = SparseJob(c.a, c.nSeed);
    InspectedJob b;
    if (c.bNearCopy) {
        b = a;
        for (cv::Mat& layer : b.layers)
            layer = layer.clone();
        cv::RNG rng(c.nSeed + 1);
        for (int n = 0; n < 12; ++n) {
            cv::Mat& layer = b.layers[static_cast<std::size_t>(rng.uniform(0, c.a.nLayers))];
            layer.at<std::uint8_t>(rng.uniform(0, layer.rows), rng.uniform(0, layer.cols)) ^= 0xff;
        }
    } else {
        b = SparseJob(c.b, c.nSeed + 100);
    }
    const int nW = std::max(a.Width(), b.Width()), nH = std::max(a.Height(), b.Height());
    const int nPlates = std::max(a.LayerCount(), b.LayerCount());
    const DotDifference difference(a.nColorBit, b.nColorBit);
    const DifferenceLevels::Plan plan = DifferenceLevels::PlanFor(nW, nH, nPlates, UINT64_MAX);
    ASSERT_EQ(plan.nFirst, 1);
    DifferenceLevels levels(nW, nH, nPlates, plan);
    const DifferenceMarks marks(a, b);
    // reference[p][y][x]
    std::vector<std::vector<std::uint8_t>> reference(static_cast<std::size_t>(nPlates));
    std::vector<std::uint8_t> changes(static_cast<std::size_t>(nPlates * nW));
    std::vector<const std::uint8_t*> rows(static_cast<std::size_t>(nPlates));
    int nKinds[4] = {};
    for (int y = 0; y < nH; ++y) {
        for (int p = 0; p < nPlates; ++p) {
            const auto row = [&](const InspectedJob& job) -> const std::uint8_t* {
                return p < job.LayerCount() && y < job.Height()
                           ? job.layers[static_cast<std::size_t>(p)].ptr<std::uint8_t>(y)
                           : nullptr;
            };
            const std::uint8_t* pA = row(a);
            const std::uint8_t* pB = row(b);
            std::uint8_t* pOut = changes.data() + static_cast<std::size_t>(p) * nW;
            difference.Row(pA, pA ? a.Width() : 0, pB, pB ? b.Width() : 0, nW, pOut);
            rows[static_cast<std::size_t>(p)] = pOut;
            for (int x = 0; x < nW; ++x) {
                const DotChange expected = ReferenceChange(a, b, p, x, y);
                ++nKinds[static_cast<int>(expected)];
                ASSERT_EQ(pOut[x], static_cast<std::uint8_t>(expected))
                    << "plate " << p << " dot " << x << "," << y;
                reference[static_cast<std::size_t>(p)].push_back(pOut[x]);
            }
        }
        levels.AddRow(y, rows.data(), nW);
    }
    levels.Finish();
    // Every kind of change occurs (two inked one-bit dots are always the same ink).
    if (!c.bNearCopy) {
        for (int n = 0; n < 4; ++n) {
            if (n != static_cast<int>(DotChange::kChanged) || std::max(c.a.nBits, c.b.nBits) > 1) {
                EXPECT_GT(nKinds[n], 0) << "change " << n;
            }
        }
    }
    // Every texel of every level is the OR of its dots' changes, plate by plate.
    for (int k = levels.FirstLevel(); k <= levels.LastLevel(); ++k)
        for (int j = 0; j < levels.Height(k); ++j)
            for (int i = 0; i < levels.Width(k); ++i) {
                std::uint16_t nExpected = 0;
                for (int p = 0; p < nPlates; ++p)
                    for (int y = j << k; y < std::min(nH, (j + 1) << k); ++y)
                        for (int x = i << k; x < std::min(nW, (i + 1) << k); ++x)
                            nExpected |= static_cast<std::uint16_t>(
                                reference[static_cast<std::size_t>(p)]
                                         [static_cast<std::size_t>(y) * nW + x]
                                << (2 * p));
                ASSERT_EQ(levels.Texel(k, i, j), nExpected)
                    << "level " << k << " " << i << "," << j;
            }
    // The readout's dot by dot answer agrees.
    cv::RNG rng(c.nSeed + 3);
    for (int n = 0; n < 200; ++n) {
        const int p = rng.uniform(0, nPlates), x = rng.uniform(0, nW), y = rng.uniform(0, nH);
        EXPECT_EQ(marks.At(p, x, y), ReferenceChange(a, b, p, x, y));
    }
}

const ClassifyCase kClassifyCases[] = {
    {"SameDepthSameSize", {1, 4, 37, 23}, {1, 4, 37, 23}, false, 11},
    {"NearCopyTakesTheEqualRunsPath", {8, 4, 71, 19}, {8, 4, 71, 19}, true, 12},
    {"OneBitAgainstEightBits", {1, 4, 40, 30}, {8, 4, 40, 30}, false, 13},
    {"TwoBitsAgainstFourBits", {2, 3, 33, 17}, {4, 3, 33, 17}, false, 14},
    {"BWiderAndShorter", {4, 2, 20, 31}, {4, 2, 45, 12}, false, 15},
    {"ALayerOnlyBHas", {8, 2, 29, 21}, {2, 5, 29, 21}, false, 16},
    {"EightPlatesTwoBytesATexel", {1, 8, 26, 26}, {1, 6, 31, 19}, false, 17},
};

INSTANTIATE_TEST_SUITE_P(Cases, DifferenceClassifyTest, ::testing::ValuesIn(kClassifyCases),
                         [](const auto& info) { return std::string(info.param.pName); });

// Two one-bit jobs that differ in one dot of plate 2 alone.
struct OneDotFixture {
    static constexpr int kW = 1500, kH = 1100, kX = 1033, kY = 741;
    InspectedJob a = PatternJob(1, 4, kW, kH, [](int l, int x, int) { return l == 0 && x < 50; });
    InspectedJob b = PatternJob(1, 4, kW, kH, [](int l, int x, int y) {
        return (l == 0 && x < 50) || (l == 2 && x == kX && y == kY);
    });
};

struct ReductionCase {
    const char* pName;
    double dPixelsPerDot;
};

class DifferenceReductionTest : public ::testing::TestWithParam<ReductionCase> {};

TEST_P(DifferenceReductionTest, OneChangedDotMarksThePixelThatCoversIt) {
    const OneDotFixture f;
    const DifferenceMarks plain(f.a, f.b);
    const int nPlates = 4;
    const DifferenceLevels::Plan plan =
        DifferenceLevels::PlanFor(OneDotFixture::kW, OneDotFixture::kH, nPlates, UINT64_MAX);
    DifferenceLevels levels(OneDotFixture::kW, OneDotFixture::kH, nPlates, plan);
    std::vector<std::uint8_t> row(OneDotFixture::kW, 0);
    std::vector<std::uint8_t> changed(OneDotFixture::kW, 0);
    changed[OneDotFixture::kX] = static_cast<std::uint8_t>(DotChange::kOnlyB);
    for (int y = 0; y < OneDotFixture::kH; ++y) {
        const std::uint8_t* rows[4] = {row.data(), row.data(),
                                       y == OneDotFixture::kY ? changed.data() : row.data(),
                                       row.data()};
        levels.AddRow(y, rows, OneDotFixture::kW);
    }
    levels.Finish();
    const auto marks = plain.WithLevels(std::make_shared<const DifferenceLevels>(levels));
    const double dScale = GetParam().dPixelsPerDot;
    // A view of 160 x 120 pixels with the dot inside, at an origin off whole texels.
    const ViewGeometry view{OneDotFixture::kX - 77.3 / dScale, OneDotFixture::kY - 51.6 / dScale,
                            dScale, dScale};
    std::vector<std::uint32_t> pixels(160 * 120, 0xff808080u);
    const RenderTarget target{reinterpret_cast<std::uint8_t*>(pixels.data()), 160, 120, 160 * 4,
                              PixelFormat::Rgb32};
    DifferenceMarks::Scratch scratch;
    const std::uint32_t kOnlyB = DotShader::Pack(
        DifferenceMarks::kOnlyB.r, DifferenceMarks::kOnlyB.g, DifferenceMarks::kOnlyB.b);
    // The pixel over the middle of the dot.
    const int nPx = static_cast<int>((OneDotFixture::kX + 0.5 - view.dOriginX) * dScale);
    const int nPy = static_cast<int>((OneDotFixture::kY + 0.5 - view.dOriginY) * dScale);
    for (const std::uint32_t nMask : {0xfu, 0x4u, 0xbu}) {
        std::fill(pixels.begin(), pixels.end(), 0xff808080u);
        marks->Draw(view, nMask, target, 0, 0, 160, 120, scratch);
        const bool bShown = (nMask & 0x4u) != 0;
        EXPECT_EQ(pixels[static_cast<std::size_t>(nPy) * 160 + nPx] == kOnlyB, bShown)
            << "plate mask " << nMask;
        // Marks stay within the texel that holds the dot, at the level drawn.
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 160; ++x) {
                const std::uint32_t p = pixels[static_cast<std::size_t>(y) * 160 + x];
                if (p != kOnlyB) continue;
                EXPECT_TRUE(bShown);
                const double dX = view.dOriginX + (x + 0.5) / dScale;
                const double dY = view.dOriginY + (y + 0.5) / dScale;
                EXPECT_LT(std::abs(dX - OneDotFixture::kX), 1.0 / dScale + 64) << x << "," << y;
                EXPECT_LT(std::abs(dY - OneDotFixture::kY), 1.0 / dScale + 64) << x << "," << y;
            }
    }
}

const ReductionCase kReductionCases[] = {
    {"EightPixelsPerDot", 8},
    {"OneToOne", 1},
    {"Half", 0.5},
    {"AThird", 1.0 / 3},
    {"AnEighth", 0.125},
    {"OneIn37", 1.0 / 37},
    {"WholeJobInAFewPixels", 0.011},
};

INSTANTIATE_TEST_SUITE_P(Scales, DifferenceReductionTest, ::testing::ValuesIn(kReductionCases),
                         [](const auto& info) { return std::string(info.param.pName); });

TEST(DifferenceLevelsPlanTest, TakesTheFinestLevelThatFitsTheRoom) {
    // 4 plates at one byte a texel: level 1 of 1000 x 1000 dots is 250000 bytes.
    const DifferenceLevels::Plan fine = DifferenceLevels::PlanFor(1000, 1000, 4, 400000);
    EXPECT_EQ(fine.nFirst, 1);
    EXPECT_LE(fine.nBytes, 400000u);
    const DifferenceLevels::Plan coarse = DifferenceLevels::PlanFor(1000, 1000, 4, 100000);
    EXPECT_EQ(coarse.nFirst, 2);
    EXPECT_FALSE(DifferenceLevels::PlanFor(1000, 1000, 4, 0).Fits());
    // Five plates or more take two bytes a texel.
    EXPECT_EQ(DifferenceLevels::PlanFor(1000, 1000, 5, 400000).nFirst, 2);
}

} // namespace
