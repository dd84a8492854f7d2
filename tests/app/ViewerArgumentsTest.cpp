// The viewer's command line, read before any window exists.
#include "app/ViewerArguments.h"
#include "platform/base/VectorLevel.h"
#include "tests/app/ChildProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Action = ViewerArguments::Action;

struct ArgumentsCase {
    const char* pName;
    std::vector<std::string> words;
    Action action;
    std::string sFile;
    std::string sError;
    bool bInspect = false;
};

class ViewerArgumentsTest : public ::testing::TestWithParam<ArgumentsCase> {};

TEST_P(ViewerArgumentsTest, ParsesTheCommandLine) {
    const ArgumentsCase& c = GetParam();
    const ViewerArguments args = ViewerArguments::Parse(c.words);
    EXPECT_EQ(args.action, c.action);
    EXPECT_EQ(args.sFile, c.sFile);
    EXPECT_EQ(args.sError, c.sError);
    EXPECT_EQ(args.bInspect, c.bInspect);
}

const ArgumentsCase kCases[] = {
    {"NothingOpensTheDefaultFile", {}, Action::kRun, "", ""},
    {"FileToOpen", {"jobs/job 1.prn"}, Action::kRun, "jobs/job 1.prn", ""},
    {"LongHelp", {"--help"}, Action::kHelp, "", ""},
    {"ShortHelp", {"-h"}, Action::kHelp, "", ""},
    {"Version", {"--version"}, Action::kVersion, "", ""},
    {"HelpWinsOverAWrongLine", {"--bogus", "a.prn", "b.prn", "--help"}, Action::kHelp, "", ""},
    {"UnknownLongOption", {"--bogus"}, Action::kUsageError, "", "unknown option '--bogus'"},
    {"UnknownShortOption", {"a.prn", "-x"}, Action::kUsageError, "", "unknown option '-x'"},
    {"OptionWithValueIsUnknown",
     {"--help=yes"},
     Action::kUsageError,
     "",
     "unknown option '--help=yes'"},
    {"TwoFiles", {"a.prn", "b.prn"}, Action::kUsageError, "", "unexpected argument 'b.prn'"},
    {"EmptyFileName", {""}, Action::kUsageError, "", "empty file name"},
    {"DashDashEndsOptions", {"--", "-job.prn"}, Action::kRun, "-job.prn", ""},
    {"HelpAfterDashDashIsAFile", {"--", "--help"}, Action::kRun, "--help", ""},
    {"LoneDashIsAFileName", {"-"}, Action::kRun, "-", ""},
    {"InspectAlone", {"--inspect", "job.prn"}, Action::kRun, "job.prn", "", true},
    {"InspectWithEquals", {"--inspect=job.prn"}, Action::kRun, "job.prn", "", true},
    {"InspectTakesTheNextWordAsItsFile",
     {"--inspect", "-job.prn"},
     Action::kRun,
     "-job.prn",
     "",
     true},
    {"InspectNeedsAFile",
     {"--inspect"},
     Action::kUsageError,
     "",
     "option '--inspect' needs a file"},
    {"InspectWithAnEmptyFile", {"--inspect="}, Action::kUsageError, "", "empty file name"},
    {"InspectAndASecondFile",
     {"a.prn", "--inspect", "b.prn"},
     Action::kUsageError,
     "",
     "unexpected argument 'b.prn'"},
    {"InspectTwice",
     {"--inspect", "a.prn", "--inspect", "b.prn"},
     Action::kUsageError,
     "",
     "'--inspect' given twice"},
    {"InspectLookalikeIsUnknown",
     {"--inspector", "a.prn"},
     Action::kUsageError,
     "",
     "unknown option '--inspector'"},
    {"HelpWinsOverInspect", {"--inspect", "a.prn", "--help"}, Action::kHelp, "", ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, ViewerArgumentsTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.pName); });

TEST(ViewerArgumentsTextTest, HelpNamesEveryOptionTheParserTakes) {
    const std::string sHelp = ViewerArguments::HelpText();
    for (const char* pszOption : {"--help", "-h", "--version"}) {
        EXPECT_NE(sHelp.find(pszOption), std::string::npos) << pszOption;
        EXPECT_NE(ViewerArguments::Parse(std::vector<std::string>{pszOption}).action,
                  Action::kUsageError)
            << pszOption;
    }
}

// The real viewer's --version, without a display: its version, then the vector level on a line of
// its own, here lowered to the baseline by TINTARIUM_CPU.
TEST(ViewerArgumentsTextTest, VersionNamesTheVectorLevelOnALineOfItsOwn) {
    const std::string sVersion =
        CommandOutput("TINTARIUM_CPU=baseline '" TINTARIUM_VIEWER "' --version 2>&1");
    const VectorLevelChoice lowered = ChooseVectorLevel(ProcessorVectorLevel(), "baseline");
    EXPECT_TRUE(sVersion.starts_with("tintarium ")) << sVersion;
    EXPECT_TRUE(sVersion.ends_with("\n" + VectorLevelLine(ProcessorVectorLevel(), lowered) + "\n"))
        << sVersion;
    EXPECT_EQ(std::count(sVersion.begin(), sVersion.end(), '\n'), 2) << sVersion;
}

} // namespace
