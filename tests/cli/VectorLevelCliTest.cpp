// The built tool gives the same bytes at every vector level the processor offers, TINTARIUM_CPU
// choosing the level in the child's environment: previews of a 1-bit job (the packed path) and of
// an 8-bit job, a full-size composite, the figures of info with a sampling window, and a dithered
// separation. --version reports the level on a line of its own, as the variable sets it.
#include "CliFixture.h"

#include "platform/base/VectorLevel.h"
#include "tests/support/AtEveryVectorLevel.h"
#include "tests/support/FileBytes.h"

#include <opencv2/imgcodecs.hpp>

namespace {

struct LevelCommandCase {
    const char* pszName;
    std::vector<std::string> args;
    const char* pszOutput; // the file the command writes; null: its standard output
};

class SameBytesAtEveryLevel
    : public CliFixture,
      public testing::WithParamInterface<std::tuple<LevelCommandCase, VectorLevel>> {
protected:
    void SetUp() override {
        CliFixture::SetUp();
        const VectorLevel level = std::get<1>(GetParam());
        if (level > ProcessorVectorLevel())
            GTEST_SKIP() << "this processor offers " << VectorLevelName(ProcessorVectorLevel())
                         << " at most, not " << VectorLevelName(level);
        // Random dots, so that every word of the packed rows and every window differs.
        cv::RNG rng(20240611);
        std::vector<cv::Mat> oneBit, eightBit;
        for (int l = 0; l < 4; ++l) {
            cv::Mat bits(301, 2003, CV_8UC1);
            rng.fill(bits, cv::RNG::UNIFORM, 0, 2);
            oneBit.push_back(bits * 255);
            cv::Mat values(203, 611, CV_8UC1);
            rng.fill(values, cv::RNG::UNIFORM, 0, 256);
            eightBit.push_back(values);
        }
        WritePrn("one.prn", oneBit, 1);
        WritePrn("eight.prn", eightBit, 8);
        cv::Mat photo(157, 299, CV_8UC3);
        rng.fill(photo, cv::RNG::UNIFORM, 0, 256);
        cv::imwrite(PathOf("photo.ppm"), photo);
    }

    // What the command gives at this level: the file it writes, or its standard output.
    std::string OutputAt(VectorLevel level) {
        const LevelCommandCase& c = std::get<0>(GetParam());
        const CliResult r =
            RunWithEnvironment(c.args, {std::string("TINTARIUM_CPU=") + VectorLevelName(level)});
        EXPECT_EQ(r.nStatus, 0) << VectorLevelName(level) << ": " << r.sErr;
        EXPECT_EQ(r.sErr, "") << VectorLevelName(level);
        if (!c.pszOutput) return r.sOut;
        std::string sBytes = FileBytes(PathOf(c.pszOutput));
        std::filesystem::remove(PathOf(c.pszOutput));
        return sBytes;
    }
};

TEST_P(SameBytesAtEveryLevel, AsAtTheBaseline) {
    const std::string sBaseline = OutputAt(VectorLevel::kBaseline);
    ASSERT_FALSE(sBaseline.empty());
    const std::string sLevel = OutputAt(std::get<1>(GetParam()));
    ASSERT_EQ(sLevel.size(), sBaseline.size());
    const auto [pBaseline, pLevel] =
        std::mismatch(sBaseline.begin(), sBaseline.end(), sLevel.begin());
    EXPECT_EQ(pBaseline, sBaseline.end())
        << "first differing byte at " << pBaseline - sBaseline.begin();
}

const LevelCommandCase kLevelCommands[] = {
    {"PreviewOfAOneBitJob",
     {"render", "one.prn", "--composite", "--fit", "301x97", "-o", "p.ppm"},
     "p.ppm"},
    {"PreviewOfAnEightBitJob",
     {"render", "eight.prn", "--composite", "--fit", "97x61", "-o", "p.ppm"},
     "p.ppm"},
    {"FullSizeComposite", {"render", "one.prn", "--composite", "-o", "c.ppm"}, "c.ppm"},
    {"InfoOfAOneBitJob", {"info", "one.prn", "--json"}, nullptr},
    {"InfoRegionWindow11OneBit",
     {"info", "one.prn", "--region", "37,11,1900,250", "--window", "11", "--json"},
     nullptr},
    {"InfoRegionWindow11EightBit",
     {"info", "eight.prn", "--region", "5,3,600,190", "--window", "11", "--json"},
     nullptr},
    {"DitheredSeparation",
     {"separate", "photo.ppm", "-o", "s.prn", "--dither", "--bits", "1"},
     "s.prn"},
};

// The levels above the baseline, each compared with it.
const VectorLevel kLevelsAboveBaseline[] = {VectorLevel::kAvx2, VectorLevel::kAvx512};

INSTANTIATE_TEST_SUITE_P(Commands, SameBytesAtEveryLevel,
                         testing::Combine(testing::ValuesIn(kLevelCommands),
                                          testing::ValuesIn(kLevelsAboveBaseline)),
                         [](const auto& info) {
                             return AtLevelName(std::get<0>(info.param).pszName,
                                                std::get<1>(info.param));
                         });

struct VersionCase {
    const char* pszName;
    const char* pszValue; // of TINTARIUM_CPU; empty counts as not set
};

class VersionLevelLine : public CliFixture, public testing::WithParamInterface<VersionCase> {};

// The second line of --version is the level run, as the variable lowers the processor's; a value
// the tool cannot follow is said on standard error, on one line, and the tool still succeeds.
TEST_P(VersionLevelLine, ReportsTheLevelTheVariableChose) {
    const VersionCase& c = GetParam();
    const CliResult r =
        RunWithEnvironment({"--version"}, {std::string("TINTARIUM_CPU=") + c.pszValue});
    ASSERT_EQ(r.nStatus, 0) << r.sErr;
    const VectorLevelChoice choice = ChooseVectorLevel(ProcessorVectorLevel(), c.pszValue);
    const std::string sLine = VectorLevelLine(ProcessorVectorLevel(), choice);
    EXPECT_TRUE(r.sOut.starts_with("tintarium-cli ")) << r.sOut;
    EXPECT_TRUE(r.sOut.ends_with("\n" + sLine + "\n")) << r.sOut;
    EXPECT_EQ(r.sErr, choice.sWarning.empty() ? "" : "tintarium-cli: " + choice.sWarning + "\n");
}

const VersionCase kVersionCases[] = {
    {"NotSet", ""},
    {"Baseline", "baseline"},
    {"Avx2", "avx2"},
    {"Avx512", "avx512"},
    {"Unknown", "sse9"},
    {"UpperCase", "AVX2"},
    {"ControlCharacters", "avx2\x1b[31m"},
};

INSTANTIATE_TEST_SUITE_P(Values, VersionLevelLine, testing::ValuesIn(kVersionCases),
                         [](const auto& info) { return std::string(info.param.pszName); });

class LoweredVersionLine : public CliFixture {};

TEST_F(LoweredVersionLine, NamesTheVariable) {
    if (ProcessorVectorLevel() == VectorLevel::kBaseline)
        GTEST_SKIP() << "this processor offers the baseline only: nothing to lower";
    const CliResult r = RunWithEnvironment({"--version"}, {"TINTARIUM_CPU=baseline"});
    ASSERT_EQ(r.nStatus, 0) << r.sErr;
    EXPECT_TRUE(r.sOut.ends_with(std::string("\nvector level: baseline (processor: ") +
                                 VectorLevelName(ProcessorVectorLevel()) +
                                 ", lowered by TINTARIUM_CPU)\n"))
        << r.sOut;
}

} // namespace
