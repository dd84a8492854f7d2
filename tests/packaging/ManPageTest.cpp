// The manual-page writer: roff escaping, synopsis lines and the help layouts it turns into
// lists and paragraphs.
#include "packaging/man/ManPage.h"

#include <gtest/gtest.h>

namespace {

struct TextCase {
    const char* pName;
    std::string sIn;
    std::string sOut;
};

// Returns the case's own name as the test's suffix, so every pName in a table must be unique and
// made only of letters, digits and underscores, as googletest requires of parameter names.
std::string CaseName(const ::testing::TestParamInfo<TextCase>& info) {
    return info.param.pName;
}

class EscapeTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(EscapeTest, KeepsTextFromBeingReadAsRoff) {
    EXPECT_EQ(ManPage::Escape(GetParam().sIn), GetParam().sOut);
}

// In source form the backslash case reads C:\jobs in and C:\ejobs out. Hyphens become minus signs,
// and a dot or apostrophe opening the text gets a zero-width \& in front so roff does not take the
// line as a request. The same characters inside the text, and multi-byte UTF-8, pass through
// unchanged.
const TextCase kEscapeCases[] = {
    {"Plain", "prints the header", "prints the header"},
    {"OptionHyphensAreMinusSigns", "--layers all -o DIR", "\\-\\-layers all \\-o DIR"},
    {"Backslash", "C:\\jobs", "C:\\ejobs"},
    {"LeadingDotIsNoRequest", ".prn files", "\\&.prn files"},
    {"LeadingApostropheIsNoRequest", "'quoted'", "\\&'quoted'"},
    {"InnerDotUntouched", "a .prn file", "a .prn file"},
    {"Utf8Untouched", "打印光栅", "打印光栅"},
};

INSTANTIATE_TEST_SUITE_P(Cases, EscapeTest, ::testing::ValuesIn(kEscapeCases), CaseName);

struct UsageCase {
    const char* pName;
    std::string sHelp;
    std::vector<std::string> lines;
};

class UsageLinesTest : public ::testing::TestWithParam<UsageCase> {};

TEST_P(UsageLinesTest, GivesOneLinePerForm) {
    EXPECT_EQ(ManPage::UsageLines(GetParam().sHelp), GetParam().lines);
}

// The "Usage: " prefix is dropped from each form. A further form aligned under the first gives its
// own line. A line indented deeper than the form, here by 19 spaces against 7, is joined to it
// with one space. Help without a Usage block gives no lines at all.
const UsageCase kUsageCases[] = {
    {"OneForm", "Usage: tool info FILE [--json]\n\nText.\n", {"tool info FILE [--json]"}},
    {"SeveralForms",
     "Usage: tool render F --layer K\n       tool render F --composite\n\nText.\n",
     {"tool render F --layer K", "tool render F --composite"}},
    {"FormContinuedOnAnIndentedLine",
     "Usage: tool separate IN -o OUT [--bits N]\n                   [--dither]\n",
     {"tool separate IN -o OUT [--bits N] [--dither]"}},
    {"NoUsageBlock", "Only prose.\n", {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, UsageLinesTest, ::testing::ValuesIn(kUsageCases),
                         [](const auto& info) { return std::string(info.param.pName); });

class BodyRoffTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(BodyRoffTest, FollowsTheHelpLayout) {
    EXPECT_EQ(ManPage::BodyRoff(GetParam().sIn), GetParam().sOut);
}

// The usage block is left out because it goes to the synopsis. Each paragraph opens with .PP, and
// a run of blank lines counts as one break. A "Title:" followed by indented rows becomes a bold
// heading with one .TP item per row, and the term is bolded and escaped. A continuation at the
// description's column stays in the same item as a plain line, while a deeper one is kept apart
// with .br. A title with no indented rows stays ordinary prose.
const TextCase kBodyCases[] = {
    {"UsageLeftToTheSynopsis", "Usage: tool x\n\nShows x.\n", ".PP\nShows x.\n"},
    {"ProseJoinsItsLines", "First line\nsecond line.\n", ".PP\nFirst line\nsecond line.\n"},
    {"ParagraphsStaySeparate", "One.\n\n\nTwo.\n", ".PP\nOne.\n.PP\nTwo.\n"},
    {"OptionRows", "Options:\n  --json      print JSON\n  -h, --help  show this help\n",
     ".PP\n\\fBOptions:\\fR\n.TP\n\\fB\\-\\-json\\fR\nprint JSON\n.TP\n\\fB\\-h, "
     "\\-\\-help\\fR\nshow this help\n"},
    {"AlignedContinuationJoinsTheDescription",
     "Options:\n  --bits N    bits per dot:\n              1, 2, 4 or 8\n",
     ".PP\n\\fBOptions:\\fR\n.TP\n\\fB\\-\\-bits N\\fR\nbits per dot:\n1, 2, 4 or 8\n"},
    {"DeeperContinuationKeepsItsLine", "Options:\n  --json  keys:\n            file, size\n",
     ".PP\n\\fBOptions:\\fR\n.TP\n\\fB\\-\\-json\\fR\nkeys:\n.br\nfile, size\n"},
    {"TermWithoutDescription", "Commands:\n  info\n      print a file's header\n",
     ".PP\n\\fBCommands:\\fR\n.TP\n\\fBinfo\\fR\nprint a file's header\n"},
    {"TitleWithoutRowsIsProse", "Exit status:\n0 success.\n", ".PP\nExit status:\n0 success.\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, BodyRoffTest, ::testing::ValuesIn(kBodyCases), CaseName);

// The whole page is compared in one check. The name is upper-cased in .TH, and the date field is
// left empty. The synopsis lists the main usage followed by each command's usage in the order they
// were added. Every command gets its own .SS subsection under COMMANDS. See-also entries become
// .BR lines separated by " ,", and the hyphen in other-tool is escaped there as well.
TEST(ManPageTest, PutsEveryCommandInTheSynopsisAndInItsOwnSubsection) {
    ManPage page("tool", 1, "Tool 1.0", "does things");
    page.SetHelp("Usage: tool COMMAND\n\nDoes things.\n");
    page.AddCommand("info", "Usage: tool info FILE\n\nPrints FILE.\n");
    page.AddCommand("render", "Usage: tool render FILE -o OUT\n\nRenders FILE.\n");
    page.AddSeeAlso("viewer(1)");
    page.AddSeeAlso("other-tool(1)");
    EXPECT_EQ(page.Roff(), ".TH TOOL 1 \"\" \"Tool 1.0\" \"User Commands\"\n.nh\n"
                           ".SH NAME\ntool \\- does things\n"
                           ".SH SYNOPSIS\n.nf\ntool COMMAND\ntool info FILE\n"
                           "tool render FILE \\-o OUT\n.fi\n"
                           ".SH DESCRIPTION\n.PP\nDoes things.\n"
                           ".SH COMMANDS\n.SS info\n.PP\nPrints FILE.\n"
                           ".SS render\n.PP\nRenders FILE.\n"
                           ".SH SEE ALSO\n.BR viewer (1) ,\n.BR other\\-tool (1)\n");
}

} // namespace
