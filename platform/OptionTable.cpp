/*
 * Builds help text from option rows: OptionTerm spells one option, and OptionRows measures every
 * term first so that all descriptions line up in one column.
 */
#include "platform/OptionTable.h"

#include <algorithm>

std::string OptionTerm(const OptionSpec& option) {
    std::string sTerm;
    if (option.cShort != 0) sTerm = std::string("-") + option.cShort + ", ";
    sTerm += "--" + std::string(option.sName);
    if (!option.sValue.empty()) sTerm += " " + std::string(option.sValue);
    return sTerm;
}

std::string OptionRows(std::span<const OptionSpec> options) {
    std::size_t nWidest = 0;
    for (const OptionSpec& option : options)
        nWidest = std::max(nWidest, OptionTerm(option).size());
    // Two spaces of indent, the widest term, then three spaces: with a widest term of 14
    // characters, descriptions start at column 19.
    const std::size_t nColumn = 2 + nWidest + 3;
    std::string sRows;
    for (const OptionSpec& option : options) {
        std::string sLine = "  " + OptionTerm(option);
        sLine.resize(nColumn, ' ');
        std::string_view sHelp = option.sHelp;
        for (bool bFirst = true;; bFirst = false) {
            const std::size_t nEnd = sHelp.find('\n');
            // Each further line of a multi-line help gets blanks where the term was, so it sits
            // under the first line.
            if (!bFirst) sLine.assign(nColumn, ' ');
            sRows += sLine;
            sRows += sHelp.substr(0, nEnd);
            sRows += '\n';
            if (nEnd == std::string_view::npos) break;
            sHelp.remove_prefix(nEnd + 1);
        }
    }
    return sRows;
}
