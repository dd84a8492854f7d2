// The viewer's command line, read before any window exists.
#include "app/ViewerArguments.h"
#include "platform/base/VectorLevel.h"
#include "tests/app/ChildProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

using Action = ViewerArguments::Action;

// One command line and every field Parse must produce from it; pName becomes the instantiated
// test's name, so it has to be unique and a valid gtest name, and bInspect defaults to false so
// only the inspector cases spell it out.
struct ArgumentsCase {
    const char* pName;
    std::vector<std::string> words;
    Action action;
    std::string sFile;
    std::string sError;
    bool bInspect = false;
};

class ViewerArgumentsTest : public ::testing::TestWithParam<ArgumentsCase> {};

// All four fields are compared in every case, so a help or version case also proves that Parse
// leaves sFile and sError empty.
TEST_P(ViewerArgumentsTest, ParsesTheCommandLine) {
    const ArgumentsCase& c = GetParam();
    const ViewerArguments args = ViewerArguments::Parse(c.words);
    EXPECT_EQ(args.action, c.action);
    EXPECT_EQ(args.sFile, c.sFile);
    EXPECT_EQ(args.sError, c.sError);
    EXPECT_EQ(args.bInspect, c.bInspect);
}

// Order within a line matters: "HelpWinsOverAWrongLine" shows --help anywhere overrides the errors
// and files before it, "TwoFiles" shows the error names the second file, and after "--" every
// word, even "--help", is taken as the file.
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

// The suffix comes from pName, so a repeated name fails the instantiation rather than silently
// merging cases.
INSTANTIATE_TEST_SUITE_P(Cases, ViewerArgumentsTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.pName); });

using Target = std::array<std::int64_t, 4>;

// The target holds x, y, width and height; a two-number point fills only the first two, so "120,7"
// is expected as {120, 7, 0, 0}.
struct GotoCase {
    const char* pName;
    std::vector<std::string> words;
    std::optional<Target> target; // nothing: a usage error
};

class ViewerGotoTest : public ::testing::TestWithParam<GotoCase> {};

// For a refused --goto only the action and the option's name in the message are checked, not the
// exact wording, so every malformed form shares one expectation.
TEST_P(ViewerGotoTest, ReadsThePointOrRectangle) {
    const GotoCase& c = GetParam();
    const ViewerArguments args = ViewerArguments::Parse(c.words);
    if (!c.target) {
        EXPECT_EQ(args.action, Action::kUsageError);
        EXPECT_NE(args.sError.find("--goto"), std::string::npos) << args.sError;
        return;
    }
    EXPECT_EQ(args.action, Action::kRun) << args.sError;
    // Streaming sError makes a wrongly refused line show the parser's own reason in the failure.
    EXPECT_EQ(args.gotoTarget, c.target);
}

// "--goto" may come before "--inspect"; "EmptySize" shows a rectangle with a zero side is refused
// while a bare point is taken; "Huge" is beyond the signed 64-bit range and must be refused.
const GotoCase kGotoCases[] = {
    {"Point", {"--inspect", "a.prn", "--goto", "120,7"}, Target{120, 7, 0, 0}},
    {"RectangleWithEquals", {"--goto=5,6,100,40", "--inspect", "a.prn"}, Target{5, 6, 100, 40}},
    {"NegativeCorner", {"--inspect", "a.prn", "--goto", "-10,-3,50,50"}, Target{-10, -3, 50, 50}},
    {"WithoutInspect", {"a.prn", "--goto", "1,2"}, std::nullopt},
    {"ThreeNumbers", {"--inspect", "a.prn", "--goto", "1,2,3"}, std::nullopt},
    {"EmptySize", {"--inspect", "a.prn", "--goto", "1,2,0,5"}, std::nullopt},
    {"NotANumber", {"--inspect", "a.prn", "--goto", "1,x"}, std::nullopt},
    {"TrailingComma", {"--inspect", "a.prn", "--goto", "1,2,"}, std::nullopt},
    {"Fraction", {"--inspect", "a.prn", "--goto", "1.5,2"}, std::nullopt},
    {"Huge", {"--inspect", "a.prn", "--goto", "99999999999999999999,2"}, std::nullopt},
    {"MissingValue", {"--inspect", "a.prn", "--goto"}, std::nullopt},
    {"Twice", {"--inspect", "a.prn", "--goto", "1,2", "--goto", "3,4"}, std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Cases, ViewerGotoTest, ::testing::ValuesIn(kGotoCases),
                         [](const auto& info) { return std::string(info.param.pName); });

// sError empty means the line is accepted, and then the action must be kRun and bInspect set,
// since --compare works only with --inspect.
struct CompareCase {
    const char* pName;
    std::vector<std::string> words;
    std::string sCompareFile;
    std::string sError; // empty: the line is taken
};

class ViewerCompareTest : public ::testing::TestWithParam<CompareCase> {};

TEST_P(ViewerCompareTest, ReadsTheFileToCompare) {
    const CompareCase& c = GetParam();
    const ViewerArguments args = ViewerArguments::Parse(c.words);
    EXPECT_EQ(args.sError, c.sError);
    // The expected action follows from the expected error alone: any error means kUsageError, none
    // means kRun.
    EXPECT_EQ(args.action, c.sError.empty() ? Action::kRun : Action::kUsageError);
    if (c.sError.empty()) {
        EXPECT_EQ(args.sCompareFile, c.sCompareFile);
        EXPECT_TRUE(args.bInspect);
    }
}

// Unlike "--inspect=", which reports "empty file name", an empty "--compare=" reports the same
// "needs a file" as a missing value.
const CompareCase kCompareCases[] = {
    {"NextWord", {"--inspect", "a.prn", "--compare", "b.prn"}, "b.prn", ""},
    {"WithEqualsBeforeInspect", {"--compare=b.prn", "--inspect", "a.prn"}, "b.prn", ""},
    {"WithGoto", {"--inspect", "a.prn", "--compare", "b.prn", "--goto", "1,2,3,4"}, "b.prn", ""},
    {"TakesADashFile", {"--inspect", "a.prn", "--compare", "-b.prn"}, "-b.prn", ""},
    {"WithoutInspect",
     {"a.prn", "--compare", "b.prn"},
     "",
     "option '--compare' is for the inspector alone: use it with --inspect"},
    {"MissingFile", {"--inspect", "a.prn", "--compare"}, "", "option '--compare' needs a file"},
    {"EmptyFile", {"--inspect", "a.prn", "--compare="}, "", "option '--compare' needs a file"},
    {"Twice",
     {"--inspect", "a.prn", "--compare", "b.prn", "--compare", "c.prn"},
     "",
     "'--compare' given twice"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ViewerCompareTest, ::testing::ValuesIn(kCompareCases),
                         [](const auto& info) { return std::string(info.param.pName); });

// Keeps the help text and the parser in step: each option must appear in the help, and each option
// that takes no value must also parse on its own without a usage error.
TEST(ViewerArgumentsTextTest, HelpNamesEveryOptionTheParserTakes) {
    const std::string sHelp = ViewerArguments::HelpText();
    for (const char* pszOption :
         {"--help", "-h", "--version", "--inspect", "--goto", "--compare"}) {
        EXPECT_NE(sHelp.find(pszOption), std::string::npos) << pszOption;
        const std::string sOption(pszOption);
        // These are skipped for the parse check because alone they lack their value; "--inspect"
        // alone is a usage error.
        if (sOption == "--inspect" || sOption == "--goto" || sOption == "--compare")
            continue; // they take values
        EXPECT_NE(ViewerArguments::Parse(std::vector<std::string>{pszOption}).action,
                  Action::kUsageError)
            << pszOption;
    }
}

// The real viewer's --version, without a display: its version, then the vector level on a line of
// its own, here lowered to the baseline by TINTARIUM_CPU.
TEST(ViewerArgumentsTextTest, VersionNamesTheVectorLevelOnALineOfItsOwn) {
    // Runs the built viewer through the shell with no display; TINTARIUM_CPU is set only for that
    // one command and stderr is merged so its output is read too.
    const std::string sVersion =
        CommandOutput("TINTARIUM_CPU=baseline '" TINTARIUM_VIEWER "' --version 2>&1");
    // The expected level is derived by the same choice the viewer makes from "baseline", so the
    // test holds on any processor it runs on.
    const VectorLevelChoice lowered = ChooseVectorLevel(ProcessorVectorLevel(), "baseline");
    EXPECT_TRUE(sVersion.starts_with("tintarium ")) << sVersion;
    EXPECT_TRUE(sVersion.ends_with("\n" + VectorLevelLine(ProcessorVectorLevel(), lowered) + "\n"))
        << sVersion;
    // Exactly two line ends: one closing the version line and one closing the vector-level line.
    EXPECT_EQ(std::count(sVersion.begin(), sVersion.end(), '\n'), 2) << sVersion;
}

} // namespace
