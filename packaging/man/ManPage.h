#pragma once
// A manual page in roff, written from a program's --help text so that the two say the same.
//
// The help texts follow one layout, which is what the conversion relies on: blocks separated by
// blank lines; a block starting "Usage: " holds synopsis lines (continued by indented lines); a
// block whose first line ends with ':' and whose other lines are indented is a list of
// "  TERM  description" rows with further-indented continuation lines; any other block is prose.
#include <string>
#include <string_view>
#include <vector>

class ManPage {
public:
    // sName and nSection head the page; sSource is the package and version shown in its footer;
    // sSummary is the one-line description of the NAME section.
    ManPage(std::string sName, int nSection, std::string sSource, std::string sSummary);

    // The page's own help: its usage lines open the SYNOPSIS, the rest is the DESCRIPTION.
    void SetHelp(std::string_view sHelp);
    // A subcommand: its usage lines join the SYNOPSIS, the rest a subsection of COMMANDS.
    void AddCommand(std::string_view sCommand, std::string_view sHelp);
    // A page named in SEE ALSO, as "name(section)".
    void AddSeeAlso(std::string sReference);

    std::string Roff() const;

    // One line of text made safe for roff: backslashes and hyphens escaped, and a leading '.'
    // or '\'' kept from being read as a request.
    static std::string Escape(std::string_view sLine);
    // The body of a help text without its usage lines, in roff.
    static std::string BodyRoff(std::string_view sHelp);
    // The usage lines of a help text, without "Usage: " and continuation indents.
    static std::vector<std::string> UsageLines(std::string_view sHelp);

private:
    struct Subsection {
        std::string sTitle;
        std::string sBody;
    };

    std::string m_sName;
    int m_nSection;
    std::string m_sSource;
    std::string m_sSummary;
    std::vector<std::string> m_synopsis;
    std::string m_sDescription;
    std::vector<Subsection> m_commands;
    std::vector<std::string> m_seeAlso;
};
