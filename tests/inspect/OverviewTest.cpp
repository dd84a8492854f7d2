/*
 * Checks the overview's memory plan, the contents of its ink levels, cancelling and progress
 * during building, and the inspector's refusal when memory runs short. The plan for each size and
 * layer count must fit within 60 % of the layers and must agree with OverviewBytes. Each ink-level
 * texel must be the rounded mean of the dots it covers. The memory check swaps in a fake
 * available-memory source, then puts the old one back.
 */
#include "inspect/Overview.h"
#include "platform/MemoryBudget.h"
#include "prn/PrnReadMemory.h"
#include "tests/inspect/InspectJobs.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <optional>

namespace {

// bLevels marks sizes whose plan must include ink levels, and light levels too from two layers up.
struct SizeCase {
    const char* name;
    int nWidth, nHeight;
    bool bLevels; // false where levels would cost more than the budget: drawn from the layers
};

void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << c.name;
}

class OverviewBudget : public testing::TestWithParam<SizeCase> {};

// All levels together stay within 60 % of the layers for every layer count.
TEST_P(OverviewBudget, StaysWithinSixtyPercentOfTheLayers) {
    const SizeCase& t = GetParam();
    // The bound has to hold for each layer count from 1 to 8.
    for (int nLayers = 1; nLayers <= 8; ++nLayers) {
        const OverviewPlan plan = OverviewPlan::For(t.nWidth, t.nHeight, nLayers);
        const double dLayers = double(t.nWidth) * t.nHeight * nLayers;
        EXPECT_LE(double(plan.Bytes()), 0.6 * dLayers) << nLayers << " layers";
        // Plan and OverviewBytes must agree, because the memory check counts the overview through
        // OverviewBytes.
        EXPECT_EQ(plan.Bytes(), OverviewBytes(t.nWidth, t.nHeight, nLayers));
        if (!t.bLevels) continue;
        EXPECT_TRUE(plan.bInk) << nLayers << " layers";
        if (nLayers >= 2) {
            EXPECT_GT(plan.nLightFirstLevel, 0) << nLayers << " layers";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, OverviewBudget,
    testing::Values(SizeCase{"BenchmarkJob", 12000, 9000, true},
                    SizeCase{"OddSizes", 12001, 8999, true}, SizeCase{"Square64", 64, 64, true},
                    SizeCase{"OneRow", 100000, 1, false}, SizeCase{"OneColumn", 1, 70000, false},
                    SizeCase{"TinyJob", 3, 3, false},
                    SizeCase{"PowerOfTwoPlusOne", 1025, 513, true}),
    [](const testing::TestParamInfo<SizeCase>& info) { return info.param.name; });

// Each texel is the rounded mean of exactly the dots it covers, edge texels included.
TEST(InkLevels, HoldTheRoundedMeanOfTheDotsEachTexelCovers) {
    // Odd sizes, 75 by 41, leave partial texels at the right and bottom edges.
    const InspectedJob job = RandomJob(8, 2, 75, 41, 3);
    const std::optional<InkLevels> levels = InkLevels::Build(job, {});
    ASSERT_TRUE(levels);
    for (int l = 0; l < 2; ++l)
        for (int k = 1; k <= levels->LevelCount(); ++k) {
            const cv::Mat& level = levels->Level(l, k);
            ASSERT_EQ(level.cols, LevelSize(75, k));
            ASSERT_EQ(level.rows, LevelSize(41, k));
            for (int j = 0; j < level.rows; ++j)
                for (int i = 0; i < level.cols; ++i) {
                    // The texel's square is clipped to the job; at width 75 and k = 1, texel 37
                    // covers x 74 and 75, and the clip keeps only x 74.
                    const cv::Rect area = cv::Rect(i << k, j << k, 1 << k, 1 << k) &
                                          cv::Rect(0, 0, job.Width(), job.Height());
                    const double dMean = cv::mean(job.layers[l](area))[0];
                    // A tolerance of a half allows for the rounding of the mean; the 1e-9 absorbs
                    // floating error when a mean ends in exactly .5.
                    ASSERT_NEAR(level.at<std::uint8_t>(j, i), dMean, 0.5 + 1e-9)
                        << "layer " << l << " level " << k << " texel " << i << ", " << j;
                }
        }
}

TEST(OverviewBuild, StopsWhenCancelledAndReportsProgress) {
    const InspectedJob job = RandomJob(1, 4, 300, 200, 5);
    // Cancelling before either build starts must make both of them give up.
    std::atomic<bool> cancel{true};
    EXPECT_FALSE(InkLevels::Build(job, {&cancel, {}}));
    EXPECT_FALSE(LightLevels::Build(job, DotShader(PlateSet(4), 1), {&cancel, {}}));

    cancel = false;
    double dLast = -1;
    bool bMonotonic = true;
    const auto progress = [&](double d) {
        bMonotonic = bMonotonic && d >= dLast;
        dLast = d;
    };
    // Progress must never go backwards and must finish at exactly 1.0.
    EXPECT_TRUE(LightLevels::Build(job, DotShader(PlateSet(4), 1), {&cancel, progress}));
    EXPECT_TRUE(bMonotonic);
    EXPECT_EQ(dLast, 1.0);
}

} // namespace

namespace {

struct MemoryCase {
    const char* name;
    // nullopt stands for a source that reports no limit.
    std::optional<std::uint64_t> nAvailable; // what the fake budget says is left
    std::uint64_t nFreed;                    // what the inspector gives back first
    bool bRefused;
};

void PrintTo(const MemoryCase& c, std::ostream* os) {
    *os << c.name;
}

// The figures of the 4 x 12000 x 9000 job: its overview and the screen buffers.
constexpr int kW = 12000, kH = 9000, kLayers = 4;

class InspectorMemory : public testing::TestWithParam<MemoryCase> {};

TEST_P(InspectorMemory, RefusesWithTheMemoryChecksMessageWhenTheAdditionsDoNotFit) {
    const MemoryCase& t = GetParam();
    const std::uint64_t nAdded = InspectorAddedBytes(kW, kH, kLayers);
    // The fake source is in place only for the check, and the previous source returns before any
    // result is judged.
    const AvailableMemorySource previous = SetAvailableMemorySource([&] { return t.nAvailable; });
    const std::string sRefusal = InspectorMemoryRefusal(kW, kH, kLayers, t.nFreed);
    SetAvailableMemorySource(previous);
    if (!t.bRefused) {
        EXPECT_EQ(sRefusal, "");
        return;
    }
    // The message quotes what is needed against what is left plus what the inspector frees first.
    EXPECT_EQ(sRefusal, NotEnoughMemoryMessage(nAdded, *t.nAvailable + t.nFreed));
}

// ExactlyEnough fits while OneByteShort is refused; freeing 1000 bytes covers a shortfall of 1000.
INSTANTIATE_TEST_SUITE_P(
    Budgets, InspectorMemory,
    testing::Values(MemoryCase{"NothingLimitsMemory", std::nullopt, 0, false},
                    MemoryCase{"PlentyLeft", std::uint64_t{8} << 30, 0, false},
                    MemoryCase{"ExactlyEnough", InspectorAddedBytes(kW, kH, kLayers), 0, false},
                    MemoryCase{"OneByteShort", InspectorAddedBytes(kW, kH, kLayers) - 1, 0, true},
                    MemoryCase{"ShortButTheOldOverviewGoesFirst",
                               InspectorAddedBytes(kW, kH, kLayers) - 1000, 1000, false},
                    MemoryCase{"NoneLeft", 0, 0, true}),
    [](const testing::TestParamInfo<MemoryCase>& info) { return info.param.name; });

TEST(InspectorMemory, CountsTheOverviewWithinSixtyPercentAndTheScreenBuffers) {
    const std::uint64_t nLayers = std::uint64_t{kLayers} * kW * kH;
    const std::uint64_t nOverview = OverviewBytes(kW, kH, kLayers);
    EXPECT_GT(nOverview, 0u);
    EXPECT_LE(nOverview, nLayers * 6 / 10);
    EXPECT_EQ(InspectorAddedBytes(kW, kH, kLayers), nOverview + kInspectorScreenBytes);
    // Sizes beyond any file still give a figure, not a wrapped one.
    EXPECT_GE(InspectorAddedBytes(INT32_MAX, INT32_MAX, 8), kInspectorScreenBytes);
}

} // namespace
