// The vector level: what TINTARIUM_CPU asks of a processor (lowering its level, never raising
// it, and saying so on one line when it cannot be followed), the --version line, the scoped level
// of tests and benchmarks, and the chain of variants that chooses by it.
#include "platform/base/VectorLevel.h"
#include "platform/base/ScopedVectorLevel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

constexpr VectorLevel kBaseline = VectorLevel::kBaseline;
constexpr VectorLevel kAvx2 = VectorLevel::kAvx2;
constexpr VectorLevel kAvx512 = VectorLevel::kAvx512;
constexpr VectorLevel kLevels[] = {kBaseline, kAvx2, kAvx512};

struct ChoiceCase {
    const char* pszName;
    VectorLevel processor;
    const char* pszValue; // null: not set
    VectorLevel level;
    bool bLowered;
    const char* pszWarning; // "" for none
};

class ChooseVectorLevelTest : public testing::TestWithParam<ChoiceCase> {};

TEST_P(ChooseVectorLevelTest, GivesTheLevelAndWhatToSay) {
    const ChoiceCase& c = GetParam();
    const VectorLevelChoice choice = ChooseVectorLevel(c.processor, c.pszValue);
    EXPECT_EQ(choice.level, c.level);
    EXPECT_EQ(choice.bLowered, c.bLowered);
    EXPECT_EQ(choice.sWarning, c.pszWarning);
}

const ChoiceCase kChoiceCases[] = {
    {"NotSet", kAvx512, nullptr, kAvx512, false, ""},
    {"EmptyIsNotSet", kAvx2, "", kAvx2, false, ""},
    {"BaselineLowersAvx512", kAvx512, "baseline", kBaseline, true, ""},
    {"Avx2LowersAvx512", kAvx512, "avx2", kAvx2, true, ""},
    {"BaselineLowersAvx2", kAvx2, "baseline", kBaseline, true, ""},
    {"SameAsTheProcessorIsNotLowered", kAvx2, "avx2", kAvx2, false, ""},
    {"BaselineOnABaselineProcessor", kBaseline, "baseline", kBaseline, false, ""},
    {"Avx512AboveAnAvx2Processor", kAvx2, "avx512", kAvx2, false,
     "TINTARIUM_CPU=avx512 asks for more than this processor offers; running avx2"},
    {"Avx2AboveABaselineProcessor", kBaseline, "avx2", kBaseline, false,
     "TINTARIUM_CPU=avx2 asks for more than this processor offers; running baseline"},
    {"UnknownIsIgnored", kAvx512, "sse4", kAvx512, false,
     "TINTARIUM_CPU='sse4' is not baseline, avx2 or avx512; ignored, running avx512"},
    {"NamesAreLowerCase", kAvx512, "AVX2", kAvx512, false,
     "TINTARIUM_CPU='AVX2' is not baseline, avx2 or avx512; ignored, running avx512"},
    {"NoSpacesAround", kAvx2, " baseline", kAvx2, false,
     "TINTARIUM_CPU=' baseline' is not baseline, avx2 or avx512; ignored, running avx2"},
    {"ControlCharactersEscaped", kAvx2, "avx2\x1b[2J\n", kAvx2, false,
     "TINTARIUM_CPU='avx2\\x1b[2J\\x0a' is not baseline, avx2 or avx512; ignored, running avx2"},
};

INSTANTIATE_TEST_SUITE_P(Values, ChooseVectorLevelTest, testing::ValuesIn(kChoiceCases),
                         [](const auto& info) { return std::string(info.param.pszName); });

// Whatever the processor and the value, the level is the lower of the two (the processor's for a
// value that names no level), and is lowered exactly when it ends below the processor's.
TEST(ChooseVectorLevel, LowersNeverRaises) {
    for (const VectorLevel processor : kLevels)
        for (const VectorLevel asked : kLevels) {
            const VectorLevelChoice choice = ChooseVectorLevel(processor, VectorLevelName(asked));
            EXPECT_EQ(choice.level, std::min(processor, asked)) << VectorLevelName(asked);
            EXPECT_EQ(choice.bLowered, asked < processor) << VectorLevelName(asked);
            EXPECT_EQ(choice.sWarning.empty(), asked <= processor) << VectorLevelName(asked);
        }
}

struct LineCase {
    const char* pszName;
    VectorLevel processor;
    const char* pszValue;
    const char* pszLine;
};

class VectorLevelLineTest : public testing::TestWithParam<LineCase> {};

TEST_P(VectorLevelLineTest, SaysTheLevelAndWhatTheProcessorOffers) {
    const LineCase& c = GetParam();
    EXPECT_EQ(VectorLevelLine(c.processor, ChooseVectorLevel(c.processor, c.pszValue)), c.pszLine);
}

const LineCase kLineCases[] = {
    {"TheProcessorsOwn", kAvx512, nullptr, "vector level: avx512 (processor: avx512)"},
    {"Lowered", kAvx512, "avx2",
     "vector level: avx2 (processor: avx512, lowered by TINTARIUM_CPU)"},
    {"LoweredToTheBaseline", kAvx2, "baseline",
     "vector level: baseline (processor: avx2, lowered by TINTARIUM_CPU)"},
    {"AskedForMore", kAvx2, "avx512", "vector level: avx2 (processor: avx2)"},
    {"Unknown", kBaseline, "fast", "vector level: baseline (processor: baseline)"},
};

INSTANTIATE_TEST_SUITE_P(Lines, VectorLevelLineTest, testing::ValuesIn(kLineCases),
                         [](const auto& info) { return std::string(info.param.pszName); });

TEST(VectorLevelReport, IsTheLineOfThisProcess) {
    const std::string sReport = VectorLevelReport();
    EXPECT_TRUE(sReport.starts_with("vector level: ")) << sReport;
    EXPECT_NE(sReport.find(std::string("(processor: ") + VectorLevelName(ProcessorVectorLevel())),
              std::string::npos)
        << sReport;
}

// The scoped level holds while it lives, never above the processor's, and puts back the one it
// found.
TEST(ScopedVectorLevel, HoldsNestsAndNeverRaises) {
    const VectorLevel before = ActiveVectorLevel();
    {
        const ScopedVectorLevel baseline(kBaseline);
        EXPECT_EQ(ActiveVectorLevel(), kBaseline);
        {
            const ScopedVectorLevel highest(kAvx512);
            EXPECT_EQ(ActiveVectorLevel(), ProcessorVectorLevel());
        }
        EXPECT_EQ(ActiveVectorLevel(), kBaseline);
    }
    EXPECT_EQ(ActiveVectorLevel(), before);
}

int Plain() {
    return 0;
}
int Avx2() {
    return 2;
}
int Avx512() {
    return 512;
}

struct ChainCase {
    const char* pszName;
    VectorLevel level;
    int (*avx2)();
    int (*avx512)();
    int nChosen;
};

class ChosenTest : public testing::TestWithParam<ChainCase> {};

// The highest variant given at or below the level in force, a missing one standing for the one
// below it.
TEST_P(ChosenTest, TakesTheHighestVariantAtOrBelowTheLevel) {
    const ChainCase& c = GetParam();
    if (c.level > ProcessorVectorLevel())
        GTEST_SKIP() << "this processor offers " << VectorLevelName(ProcessorVectorLevel())
                     << " at most";
    const ScopedVectorLevel level(c.level);
    EXPECT_EQ(Chosen(&Plain, c.avx2, c.avx512)(), c.nChosen);
}

const ChainCase kChainCases[] = {
    {"BaselineTakesThePlain", kBaseline, &Avx2, &Avx512, 0},
    {"Avx2TakesAvx2", kAvx2, &Avx2, &Avx512, 2},
    {"Avx512TakesAvx512", kAvx512, &Avx2, &Avx512, 512},
    {"Avx512WithoutItsOwnTakesAvx2", kAvx512, &Avx2, nullptr, 2},
    {"Avx512WithOnlyThePlain", kAvx512, nullptr, nullptr, 0},
    {"Avx2WithoutItsOwnTakesThePlain", kAvx2, nullptr, &Avx512, 0},
};

INSTANTIATE_TEST_SUITE_P(Chains, ChosenTest, testing::ValuesIn(kChainCases),
                         [](const auto& info) { return std::string(info.param.pszName); });

} // namespace
