/*
 * Turns program help texts into a roff manual page. SplitBlocks cuts a help text into blocks of
 * non-blank lines, held as views into the caller's text, which therefore only live for the one
 * call. UsageLines keeps the "Usage: " blocks as plain synopsis forms. BodyRoff renders every
 * other block as a tagged list or as prose, already escaped. SetHelp and AddCommand store both
 * results in the page, and Roff joins them with the header, NAME and SEE ALSO sections in a fixed
 * order.
 */
#include "packaging/man/ManPage.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace {

constexpr std::string_view kUsage = "Usage: ";

// A trailing newline adds no empty last line, so "a\nb\n" gives "a" and "b", while "a\n\nb" gives
// "a", "" and "b"; an empty text gives no lines.
std::vector<std::string_view> SplitLines(std::string_view sText) {
    std::vector<std::string_view> lines;
    while (!sText.empty()) {
        const std::size_t nEnd = sText.find('\n');
        lines.push_back(sText.substr(0, nEnd));
        if (nEnd == std::string_view::npos) break;
        sText.remove_prefix(nEnd + 1);
    }
    return lines;
}

bool IsBlank(std::string_view sLine) {
    return std::all_of(sLine.begin(), sLine.end(),
                       [](unsigned char c) { return std::isspace(c) != 0; });
}

std::size_t Indent(std::string_view sLine) {
    const std::size_t n = sLine.find_first_not_of(' ');
    // Only spaces count, so a tab-indented line has indent 0; a line of spaces only has its full
    // length as indent.
    return n == std::string_view::npos ? sLine.size() : n;
}

std::string_view Trimmed(std::string_view sLine) {
    sLine.remove_prefix(Indent(sLine));
    while (!sLine.empty() && std::isspace(static_cast<unsigned char>(sLine.back())) != 0)
        sLine.remove_suffix(1);
    return sLine;
}

// Blocks of non-blank lines.
std::vector<std::vector<std::string_view>> SplitBlocks(std::string_view sText) {
    // Starting with one empty block keeps back() valid; a run of blank lines opens at most one new
    // block, and a trailing empty one is dropped, so every block returned has a front() for
    // IsUsageBlock and IsListBlock.
    std::vector<std::vector<std::string_view>> blocks(1);
    for (std::string_view sLine : SplitLines(sText)) {
        if (IsBlank(sLine)) {
            if (!blocks.back().empty()) blocks.emplace_back();
            continue;
        }
        blocks.back().push_back(sLine);
    }
    if (blocks.back().empty()) blocks.pop_back();
    return blocks;
}

bool IsUsageBlock(const std::vector<std::string_view>& block) {
    return block.front().starts_with(kUsage);
}

// A title line ("Options:") followed only by indented rows.
bool IsListBlock(const std::vector<std::string_view>& block) {
    if (block.size() < 2 || Indent(block.front()) != 0 || !block.front().ends_with(':'))
        return false;
    return std::all_of(block.begin() + 1, block.end(),
                       [](std::string_view s) { return Indent(s) > 0; });
}

std::string ListRoff(const std::vector<std::string_view>& block) {
    std::string sOut = ".PP\n\\fB" + ManPage::Escape(Trimmed(block.front())) + "\\fR\n";
    // The first row's indent is the row level: a later line indented no deeper starts a new row,
    // and a deeper one continues the current row.
    const std::size_t nRowIndent = Indent(block[1]);
    std::size_t nTextColumn = 0;
    for (std::size_t i = 1; i < block.size(); ++i) {
        const std::string_view sLine = block[i];
        if (Indent(sLine) <= nRowIndent) {
            // A new row: the term ends at the first run of two spaces.
            const std::string_view sRow = sLine.substr(Indent(sLine));
            // For "  -o FILE   Output file", the indent is 2 and nGap is 7, so the term is "-o
            // FILE"; nText is 10, so nTextColumn becomes 12 and the description is "Output file".
            const std::size_t nGap = sRow.find("  ");
            const std::string_view sTerm = sRow.substr(0, nGap);
            sOut += ".TP\n\\fB" + ManPage::Escape(sTerm) + "\\fR\n";
            // A row without a double space is a term alone; its first deeper line then fixes the
            // text column.
            if (nGap == std::string_view::npos) {
                nTextColumn = 0;
                continue;
            }
            const std::size_t nText = sRow.find_first_not_of(' ', nGap);
            nTextColumn = Indent(sLine) + nText;
            sOut += ManPage::Escape(Trimmed(sRow.substr(nText))) + "\n";
            continue;
        }
        // A line aligned with the description continues it; a deeper one keeps its own line.
        if (nTextColumn != 0 && Indent(sLine) > nTextColumn) sOut += ".br\n";
        if (nTextColumn == 0) nTextColumn = Indent(sLine);
        sOut += ManPage::Escape(Trimmed(sLine)) + "\n";
    }
    return sOut;
}

std::string ProseRoff(const std::vector<std::string_view>& block) {
    std::string sOut = ".PP\n";
    for (std::string_view sLine : block) {
        // An indented line stands on its own line, as it does in the help.
        if (Indent(sLine) > 0 && sLine.data() != block.front().data()) sOut += ".br\n";
        sOut += ManPage::Escape(Trimmed(sLine)) + "\n";
    }
    return sOut;
}

std::string Upper(std::string_view s) {
    std::string sOut(s);
    for (char& c : sOut)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return sOut;
}

} // namespace

ManPage::ManPage(std::string sName, int nSection, std::string sSource, std::string sSummary)
    : m_sName(std::move(sName)), m_nSection(nSection), m_sSource(std::move(sSource)),
      m_sSummary(std::move(sSummary)) {}

void ManPage::SetHelp(std::string_view sHelp) {
    const std::vector<std::string> usage = UsageLines(sHelp);
    // Inserting at the front puts the page's own forms before those of AddCommand, whichever is
    // called first.
    m_synopsis.insert(m_synopsis.begin(), usage.begin(), usage.end());
    m_sDescription = BodyRoff(sHelp);
}

void ManPage::AddCommand(std::string_view sCommand, std::string_view sHelp) {
    const std::vector<std::string> usage = UsageLines(sHelp);
    m_synopsis.insert(m_synopsis.end(), usage.begin(), usage.end());
    m_commands.push_back({std::string(sCommand), BodyRoff(sHelp)});
}

void ManPage::AddSeeAlso(std::string sReference) {
    m_seeAlso.push_back(std::move(sReference));
}

std::string ManPage::Escape(std::string_view sLine) {
    std::string sOut;
    sOut.reserve(sLine.size() + 8);
    // The zero-width \& in front keeps roff from reading the line as a request or macro.
    if (!sLine.empty() && (sLine.front() == '.' || sLine.front() == '\'')) sOut += "\\&";
    for (char c : sLine) {
        if (c == '\\')
            sOut += "\\e";
        else if (c == '-')
            sOut += "\\-";
        else
            sOut += c;
    }
    return sOut;
}

std::vector<std::string> ManPage::UsageLines(std::string_view sHelp) {
    std::vector<std::string> lines;
    for (const auto& block : SplitBlocks(sHelp)) {
        if (!IsUsageBlock(block)) continue;
        for (std::string_view sLine : block) {
            // Forms of the command start under the program's name, right after "Usage: ";
            // a line indented further continues the form above.
            const bool bContinues = !lines.empty() && Indent(sLine) > kUsage.size();
            const std::string_view sText =
                Trimmed(sLine.starts_with(kUsage) ? sLine.substr(kUsage.size()) : sLine);
            if (bContinues)
                lines.back() += " " + std::string(sText);
            else
                lines.emplace_back(sText);
        }
    }
    return lines;
}

std::string ManPage::BodyRoff(std::string_view sHelp) {
    std::string sOut;
    for (const auto& block : SplitBlocks(sHelp)) {
        if (IsUsageBlock(block)) continue;
        sOut += IsListBlock(block) ? ListRoff(block) : ProseRoff(block);
    }
    return sOut;
}

std::string ManPage::Roff() const {
    // The name is upper-cased for the header, so "tintarium-cli" becomes "TINTARIUM-CLI";
    // m_sSource is inserted as given.
    std::string sOut = ".TH " + Upper(m_sName) + " " + std::to_string(m_nSection) + " \"\" \"" +
                       m_sSource + "\" \"User Commands\"\n";
    // Option names and file names must not be hyphenated across lines.
    sOut += ".nh\n";
    sOut += ".SH NAME\n" + Escape(m_sName) + " \\- " + Escape(m_sSummary) + "\n";
    sOut += ".SH SYNOPSIS\n.nf\n";
    for (const std::string& sLine : m_synopsis)
        sOut += Escape(sLine) + "\n";
    // The description and command bodies are already roff from BodyRoff and go in unescaped; only
    // the plain synopsis lines are escaped here.
    sOut += ".fi\n.SH DESCRIPTION\n" + m_sDescription;
    if (!m_commands.empty()) {
        sOut += ".SH COMMANDS\n";
        for (const Subsection& command : m_commands)
            sOut += ".SS " + Escape(command.sTitle) + "\n" + command.sBody;
    }
    if (!m_seeAlso.empty()) {
        sOut += ".SH SEE ALSO\n";
        for (std::size_t i = 0; i < m_seeAlso.size(); ++i) {
            const std::string& sRef = m_seeAlso[i];
            const std::size_t nParen = sRef.find('(');
            // For "tintarium-cli(1)", nParen is 13, so "tintarium\-cli" is set bold with "(1)"
            // after it; every reference except the last ends in " ,".
            sOut += ".BR " + Escape(sRef.substr(0, nParen)) + " " + sRef.substr(nParen) +
                    (i + 1 < m_seeAlso.size() ? " ,\n" : "\n");
        }
    }
    return sOut;
}
