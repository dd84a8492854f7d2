#pragma once
// A program's options in one table: what the parser accepts, what --help lists and what the
// shells' completions offer all come from the same rows, so that no option can be missing from
// one of them.
#include <span>
#include <string>
#include <string_view>

// What a shell offers for an option's value or a command's operand.
enum class ValueCompletion {
    kNone,     // nothing (a number, a size)
    kFile,     // any file
    kPrnFile,  // a .prn file
    kTiffFile, // a .tif or .tiff file
    kWords,    // one of the words of the option's sWords
};

struct OptionSpec {
    std::string_view sName; // long name without the dashes, e.g. "layer"
    char cShort;            // one-letter alias ('o' for -o), or 0
    bool bTakesValue;
    std::string_view sValue = {}; // the value's name in the help ("P", "N", "WxH")
    // What the option does: lines joined by '\n', a line indented further where it continues a
    // list inside the description.
    std::string_view sHelp = {};
    ValueCompletion eComplete = ValueCompletion::kNone;
    std::string_view sWords = {}; // with kWords: the values offered, separated by spaces
};

// The rows of an "Options:" block: "  -o, --output P   the .prn file to write", every description
// starting in one column (three spaces after the longest option), its further lines under it.
std::string OptionRows(std::span<const OptionSpec> options);

// The option as it is written in a help text: "-o, --output P", "--json".
std::string OptionTerm(const OptionSpec& option);
