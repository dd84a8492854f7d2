/*
 * Splits a command's words into options and operands against the command's OptionSpec table, and
 * parses typed option values. The constructor fills m_options, keyed by long name, and m_operands
 * in order. Value, Required and SingleOperand read them back. The Parse functions turn text into
 * counts, bit depths, resolutions, sizes and regions, each throwing UsageError that names the
 * option. RequireDistinctFiles and RequirePrnOutput check output names before any work is done.
 */
#include "cli/CliArgs.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <limits>
#include <sys/stat.h>
#include <system_error>

namespace {

const OptionSpec* FindLong(std::span<const OptionSpec> specs, std::string_view sName) {
    // --help is found whatever the command's table holds.
    if (sName == kHelpOption.sName) return &kHelpOption;
    auto it = std::find_if(specs.begin(), specs.end(),
                           [&](const OptionSpec& s) { return s.sName == sName; });
    return it == specs.end() ? nullptr : &*it;
}

const OptionSpec* FindShort(std::span<const OptionSpec> specs, char cName) {
    if (cName == kHelpOption.cShort) return &kHelpOption;
    auto it = std::find_if(specs.begin(), specs.end(),
                           [&](const OptionSpec& s) { return s.cShort != 0 && s.cShort == cName; });
    return it == specs.end() ? nullptr : &*it;
}

std::string Quoted(std::string_view s) {
    return "'" + std::string(s) + "'";
}

} // namespace

const OptionSpec kHelpOption{"help", 'h', false, {}, "show this help"};
const OptionSpec kProgressOption{
    "progress", 0, false, {}, "show progress on standard error even when it is not a terminal"};

CliArgs::CliArgs(std::span<const std::string> words, std::span<const OptionSpec> specs) {
    bool bOptionsEnded = false;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& sWord = words[i];
        // A lone "-" and words not starting with '-' are operands, as is every word after "--".
        if (bOptionsEnded || sWord.size() < 2 || sWord[0] != '-') {
            m_operands.push_back(sWord);
            continue;
        }
        if (sWord == "--") {
            bOptionsEnded = true;
            continue;
        }
        const OptionSpec* pSpec = nullptr;
        std::optional<std::string> inlineValue;
        // sShown is the form that error messages quote: the option without any value.
        std::string sShown = sWord;
        if (sWord[1] == '-') {
            std::string_view sBody = std::string_view(sWord).substr(2);
            // The split is at the first '=', so the value may itself hold '=': "--out=a=b" gives
            // name "out" and value "a=b".
            size_t nEq = sBody.find('=');
            if (nEq != std::string_view::npos) {
                inlineValue = std::string(sBody.substr(nEq + 1));
                sBody = sBody.substr(0, nEq);
                sShown = "--" + std::string(sBody);
            }
            pSpec = FindLong(specs, sBody);
        } else if (sWord.size() == 2 || sWord[2] == '=') {
            // "-o FILE" and "-o=FILE"
            if (sWord.size() > 2) {
                inlineValue = sWord.substr(3);
                sShown = sWord.substr(0, 2);
            }
            pSpec = FindShort(specs, sWord[1]);
        }
        if (!pSpec) throw UsageError("unknown option " + Quoted(sShown));
        std::string sKey(pSpec->sName);
        // Repeats are keyed by long name, so "-o" and "--output" together count as given twice.
        if (m_options.count(sKey))
            throw UsageError("option " + Quoted(sShown) + " given more than once");
        if (!pSpec->bTakesValue) {
            if (inlineValue) throw UsageError("option " + Quoted(sShown) + " takes no value");
            // A flag is stored with an empty value; Has tests only whether it is present.
            m_options[sKey] = "";
            continue;
        }
        if (!inlineValue) {
            if (i + 1 >= words.size())
                throw UsageError("option " + Quoted(sShown) + " needs a value");
            // The next word is taken whatever it is, so "-o -x" sets -o to "-x".
            inlineValue = words[++i];
        }
        m_options[sKey] = *inlineValue;
    }
}

std::optional<std::string> CliArgs::Value(std::string_view sName) const {
    auto it = m_options.find(std::string(sName));
    if (it == m_options.end()) return std::nullopt;
    return it->second;
}

std::string CliArgs::Required(std::string_view sName) const {
    auto value = Value(sName);
    if (!value) throw UsageError("missing option --" + std::string(sName));
    // An option given with an empty value, such as "--output=", is refused here.
    if (value->empty())
        throw UsageError("option --" + std::string(sName) + " needs a non-empty value");
    return *value;
}

const std::string& CliArgs::SingleOperand(std::string_view sWhat) const {
    if (m_operands.empty()) throw UsageError("missing " + std::string(sWhat));
    // The message quotes the second operand, the first one extra.
    if (m_operands.size() > 1) throw UsageError("unexpected argument " + Quoted(m_operands[1]));
    if (m_operands[0].empty()) throw UsageError("empty " + std::string(sWhat));
    return m_operands[0];
}

std::uint32_t ParseCount(std::string_view sText, std::string_view sOption, std::uint32_t nMin,
                         std::uint32_t nMax) {
    // Parsing into 64 bits lets a value above 2^32 - 1 still reach the nMax test. from_chars takes
    // no sign or space, so "+5", "-1" and " 5" are refused.
    std::uint64_t nValue = 0;
    const char* pEnd = sText.data() + sText.size();
    auto [ptr, ec] = std::from_chars(sText.data(), pEnd, nValue);
    if (sText.empty() || ec != std::errc() || ptr != pEnd || nValue < nMin || nValue > nMax)
        throw UsageError(std::string(sOption) + ": expected a whole number from " +
                         std::to_string(nMin) + " to " + std::to_string(nMax) + ", got " +
                         Quoted(sText));
    return static_cast<std::uint32_t>(nValue);
}

unsigned ParseColorBit(std::string_view sText) {
    if (sText == "1" || sText == "2" || sText == "4" || sText == "8")
        return static_cast<unsigned>(sText[0] - '0');
    throw UsageError("--bits: expected 1, 2, 4 or 8, got " + Quoted(sText));
}

Dpi ParseDpi(std::string_view sText) {
    // Capping at the largest int keeps the casts to int positive.
    constexpr auto nMax = static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max());
    size_t nComma = sText.find(',');
    Dpi dpi;
    // With no comma, substr takes the whole text: "300" gives 300 for both axes, and "300,600"
    // gives 300 and 600.
    dpi.nX = static_cast<int>(ParseCount(sText.substr(0, nComma), "--dpi", 1, nMax));
    dpi.nY = nComma == std::string_view::npos
                 ? dpi.nX
                 : static_cast<int>(ParseCount(sText.substr(nComma + 1), "--dpi", 1, nMax));
    return dpi;
}

DotSize ParseSize(std::string_view sText, int nMin, int nMax) {
    // The first 'x' or 'X' splits the text, so "10x20x30" leaves the height "20x30", which is
    // refused.
    size_t nX = sText.find_first_of("xX");
    if (nX == std::string_view::npos)
        throw UsageError("--size: expected WIDTHxHEIGHT in dots, got " + Quoted(sText));
    auto nLo = static_cast<std::uint32_t>(nMin);
    auto nHi = static_cast<std::uint32_t>(nMax);
    DotSize size;
    size.nWidth = static_cast<int>(ParseCount(sText.substr(0, nX), "--size width", nLo, nHi));
    size.nHeight = static_cast<int>(ParseCount(sText.substr(nX + 1), "--size height", nLo, nHi));
    return size;
}

DotRegion ParseRegion(std::string_view sText, std::string_view sOption) {
    constexpr auto nMax = static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max());
    std::vector<std::string_view> parts;
    for (std::size_t nStart = 0;;) {
        const std::size_t nComma = sText.find(',', nStart);
        // When no comma is left, npos minus nStart takes the rest of the text. Empty parts are
        // kept, so "1,,2,3" has four parts and fails in ParseCount.
        parts.push_back(sText.substr(nStart, nComma - nStart));
        if (nComma == std::string_view::npos) break;
        nStart = nComma + 1;
    }
    if (parts.size() != 4)
        throw UsageError(std::string(sOption) + ": expected X,Y,WIDTH,HEIGHT in dots, got " +
                         Quoted(sText));
    const std::string sName(sOption);
    DotRegion region;
    // Errors name the part, for example the option's name followed by " x".
    region.nX = static_cast<int>(ParseCount(parts[0], sName + " x", 0, nMax));
    region.nY = static_cast<int>(ParseCount(parts[1], sName + " y", 0, nMax));
    region.nWidth = static_cast<int>(ParseCount(parts[2], sName + " width", 1, nMax));
    region.nHeight = static_cast<int>(ParseCount(parts[3], sName + " height", 1, nMax));
    return region;
}

void RequireDistinctFiles(const std::string& sInput, const std::string& sOutput) {
    // The single output as a one-element span.
    RequireDistinctFiles(sInput, std::span(&sOutput, 1));
}

void RequireDistinctFiles(const std::string& sInput, std::span<const std::string> outputs) {
    struct stat input {};
    // An input that cannot be stat'd, such as one that does not exist, is not checked.
    if (::stat(sInput.c_str(), &input) != 0) return; // nothing there to destroy
    for (const std::string& sOutput : outputs) {
        struct stat output {};
        // An output that does not exist yet passes.
        if (::stat(sOutput.c_str(), &output) == 0 && output.st_dev == input.st_dev &&
            output.st_ino == input.st_ino)
            throw UsageError("the output " + Quoted(sOutput) + " is the input file");
    }
}

void RequirePrnOutput(const std::string& sOutput) {
    std::filesystem::path path(sOutput);
    // extension() includes the dot and is lowered, so "page.PRN" is accepted.
    std::string sExt = path.extension().string();
    std::transform(sExt.begin(), sExt.end(), sExt.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (sExt == ".prn") return;
    // The suggestion keeps only the file name: "out/page.tif" suggests "page.prn".
    std::string sSuggested = path.filename().replace_extension(".prn").string();
    throw UsageError(Quoted(sOutput) + ": the output is a .prn file, and this name " +
                     (sExt.size() < 2 ? "has no extension" : "ends in " + Quoted(sExt)) +
                     " (use e.g. " + sSuggested + ")");
}
