#pragma once
// The words after a command's name, split into options and operands by the command's option table.
#include "platform/OptionTable.h"

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// A command line the tool cannot act on: unknown option, missing or malformed value, wrong
// operands.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Known to every command: --help (or -h), which the parser takes, and --progress, taken out of
// the words before them.
extern const OptionSpec kHelpOption;
extern const OptionSpec kProgressOption;

class CliArgs {
public:
    // Throws UsageError for an unknown option, a value missing or given to a flag, or an option
    // given twice. A value follows as the next word or after '=' ("--output=P", "-o=P").
    // "--help" and "-h" are known to every command; "--" ends the options.
    CliArgs(std::span<const std::string> words, std::span<const OptionSpec> specs);

    bool Has(std::string_view sName) const { return m_options.count(std::string(sName)) != 0; }
    std::optional<std::string> Value(std::string_view sName) const;
    const std::vector<std::string>& Operands() const { return m_operands; }

    // The value of an option the command cannot do without.
    std::string Required(std::string_view sName) const;
    // Exactly one operand, named in the message when it is missing.
    const std::string& SingleOperand(std::string_view sWhat) const;

private:
    std::map<std::string, std::string> m_options;
    std::vector<std::string> m_operands;
};

// An unsigned decimal count within [nMin, nMax]; `sOption` names it in the error.
std::uint32_t ParseCount(std::string_view sText, std::string_view sOption, std::uint32_t nMin,
                         std::uint32_t nMax);

// Bits per dot: 1, 2, 4 or 8.
unsigned ParseColorBit(std::string_view sText);

struct Dpi {
    int nX = 720;
    int nY = 720;
};
// "X" or "X,Y", each a positive resolution in dots per inch.
Dpi ParseDpi(std::string_view sText);

struct DotSize {
    int nWidth = 0;
    int nHeight = 0;
};
// "WxH" in dots, each side within [nMin, nMax].
DotSize ParseSize(std::string_view sText, int nMin, int nMax);

struct DotRegion {
    int nX = 0;
    int nY = 0;
    int nWidth = 0;
    int nHeight = 0;
};
// "X,Y,W,H" in dots for `sOption`: X and Y from 0, W and H from 1, each below 2^31.
DotRegion ParseRegion(std::string_view sText, std::string_view sOption);

// Refuses an output not named with the .prn extension (in any case), before any work is done.
void RequirePrnOutput(const std::string& sOutput);

// Refuses an output that is the input file itself, which writing would destroy: the same file
// by identity (device and inode, links followed), whatever names, links or folders lead to it.
void RequireDistinctFiles(const std::string& sInput, const std::string& sOutput);
// The same for each file of a set the command writes.
void RequireDistinctFiles(const std::string& sInput, std::span<const std::string> outputs);
