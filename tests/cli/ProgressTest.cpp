// Progress on standard error: nothing when it is not a terminal unless asked, and then plain
// lines a log can hold.
#include "cli/Progress.h"
#include "CliFixture.h"

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

// What a Progress wrote into a temporary file.
std::string Written(std::FILE* pFile) {
    std::fflush(pFile);
    std::rewind(pFile);
    std::string sText;
    for (int c; (c = std::fgetc(pFile)) != EOF;)
        sText += static_cast<char>(c);
    return sText;
}

struct ProgressCase {
    const char* pszName;
    bool bEnabled;
    bool bTerminal;
    bool bExpectText;
    bool bExpectEscapes;
};

class ProgressTest : public testing::TestWithParam<ProgressCase> {};

// A phase with updates, past the delay (zero here), as each kind of standard error sees it.
TEST_P(ProgressTest, ShowsWhatItsOutputCanHold) {
    const ProgressCase& c = GetParam();
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> pFile(std::tmpfile(), std::fclose);
    ASSERT_TRUE(pFile);
    {
        Progress progress(pFile.get(), c.bEnabled, std::chrono::seconds(0), c.bTerminal);
        progress.Begin("rendering job.prn");
        for (int n = 1; n <= 10; ++n)
            progress.Update(n, 10);
        progress.Finish();
    }
    const std::string sText = Written(pFile.get());
    EXPECT_EQ(!sText.empty(), c.bExpectText) << sText;
    EXPECT_EQ(sText.find('\033') != std::string::npos, c.bExpectEscapes) << sText;
    EXPECT_EQ(sText.find('\r') != std::string::npos, c.bExpectEscapes) << sText;
    if (c.bExpectText) {
        EXPECT_NE(sText.find("rendering job.prn 100 %"), std::string::npos);
    }
    if (c.bExpectText && !c.bTerminal) {
        // Lines a second apart at most: the phase's start and its end only, here.
        EXPECT_EQ(sText, "rendering job.prn ...\nrendering job.prn 100 %\n");
    }
}

const ProgressCase kProgressCases[] = {
    {"NotATerminalNotAsked", false, false, false, false},
    {"NotATerminalAsked", true, false, true, false},
    {"Terminal", true, true, true, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, ProgressTest, testing::ValuesIn(kProgressCases),
                         [](const auto& info) { return std::string(info.param.pszName); });

class ProgressOptionTest : public CliFixture {};

// The tests' standard error is a pipe: quick work shows nothing, asked or not; --progress is
// known to every command and is not taken for one of its own options or operands.
TEST_F(ProgressOptionTest, EveryCommandTakesItAndQuickWorkStaysQuiet) {
    WritePrn("job.prn", KnownLayers(), 8);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"render", "job.prn", "--composite", "-o", "c.png"},
          {"render", "--progress", "job.prn", "--composite", "-o", "c.png"},
          {"render", "job.prn", "--progress", "--composite", "--fit", "2x2", "-o", "c.png"},
          {"info", "job.prn", "--progress"},
          {"import", "--progress", "missing.tif", "-o", "x.prn"}}) {
        const CliResult r = Run(args);
        const bool bImport = args[0] == "import";
        EXPECT_EQ(r.nStatus, bImport ? 1 : 0) << args[1] << " " << r.sErr;
        if (!bImport) {
            EXPECT_EQ(r.sErr, "") << args[1];
        }
        EXPECT_EQ(r.sErr.find("progress"), std::string::npos) << r.sErr;
    }
    // After "--" it is an operand like any other word.
    const CliResult r = Run({"info", "--", "--progress"});
    EXPECT_EQ(r.nStatus, 1) << r.sErr;
    EXPECT_NE(r.sErr.find("--progress"), std::string::npos) << r.sErr;
}

} // namespace
