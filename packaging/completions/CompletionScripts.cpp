/*
 * Builds bash and zsh completion script text from a CompletedProgram. A program without commands
 * gets one flat set: bash first matches the previous word against the options that take values,
 * then offers option names or the operand, while zsh gets a single _arguments call. With commands,
 * bash offers the commands, "help" and the top-level options as the first word and dispatches on
 * words[1]; zsh lists the commands and routes later words through a per-command function via
 * _arguments -C states. Small helpers map each ValueCompletion kind to a bash or zsh action and
 * escape the help text for zsh brackets.
 */
#include "packaging/completions/CompletionScripts.h"

namespace {

// Quoted in the header comment of both scripts.
const char* const kGenerated = "written by tintarium-completions from the program's option table";

std::string Join(const std::vector<std::string>& words) {
    std::string s;
    for (const std::string& w : words)
        s += (s.empty() ? "" : " ") + w;
    return s;
}

std::vector<std::string> LongNames(const std::vector<OptionSpec>& options) {
    std::vector<std::string> names;
    for (const OptionSpec& o : options)
        names.push_back("--" + std::string(o.sName));
    return names;
}

std::string FunctionName(const std::string& sProgram) {
    // For example, "tintarium-cli" gives "_tintarium_cli".
    std::string s = "_" + sProgram;
    for (char& c : s)
        if (c == '-') c = '_';
    return s;
}

// The bash statements that offer a value or an operand of this kind.
std::string BashOffer(ValueCompletion e, std::string_view sWords) {
    switch (e) {
    case ValueCompletion::kNone:
        // ":" is the shell no-op, so the case arm still has a statement while offering nothing.
        return ":";
    case ValueCompletion::kFile:
        return "_filedir";
    case ValueCompletion::kPrnFile:
        // _filedir comes from bash-completion, which the script's _init_completion call also
        // relies on.
        return "_filedir prn";
    case ValueCompletion::kTiffFile:
        return "_filedir '@(tif|tiff)'";
    case ValueCompletion::kWords:
        // sWords is inserted as it stands inside the double quotes, and compgen -W splits it on
        // spaces.
        return "COMPREPLY=($(compgen -W \"" + std::string(sWords) + "\" -- \"$cur\"))";
    }
    return ":";
}

// The case arms that complete the values of the options that take one.
std::string BashValueCases(const std::vector<OptionSpec>& options, const std::string& sIndent) {
    std::string s = sIndent + "case $prev in\n";
    for (const OptionSpec& o : options) {
        // A value arm ends with return, so a value position never falls through to the option
        // names.
        if (!o.bTakesValue) continue;
        std::string sLabels = "--" + std::string(o.sName);
        // For example, cShort 'o' and name "out" give the label "-o | --out".
        if (o.cShort != 0) sLabels = std::string("-") + o.cShort + " | " + sLabels;
        s += sIndent + "    " + sLabels + ")\n" + sIndent + "        " +
             BashOffer(o.eComplete, o.sWords) + "\n" + sIndent + "        return\n" + sIndent +
             "        ;;\n";
    }
    return s + sIndent + "esac\n";
}

// Options when the word starts with '-', the operand otherwise.
std::string BashWord(const std::vector<OptionSpec>& options, ValueCompletion eOperand,
                     const std::string& sIndent) {
    // Any word not starting with '-' gets the operand, even one after an option that takes no
    // value.
    return sIndent + "if [[ $cur == -* ]]; then\n" + sIndent + "    COMPREPLY=($(compgen -W \"" +
           Join(LongNames(options)) + "\" -- \"$cur\"))\n" + sIndent + "else\n" + sIndent + "    " +
           BashOffer(eOperand, {}) + "\n" + sIndent + "fi\n";
}

// A zsh description in brackets: the help on one line up to its first aside (" (" or "; "), with
// what would end the bracket or the quoting escaped.
std::string ZshDescription(std::string_view sHelp) {
    std::string sLine;
    for (char c : sHelp) {
        // Runs of spaces and newlines collapse to one space: "a\n  b" gives "a b".
        if (c == '\n' || c == ' ') {
            if (!sLine.empty() && sLine.back() != ' ') sLine += ' ';
        } else {
            sLine += c;
        }
    }
    constexpr std::size_t kShortest = 12; // a cut that leaves less says too little
    // " (" is tried first, then "; " on what is left, each cut only where at least 12 characters
    // remain: "set the limit (default 300)" becomes "set the limit", but "the (x) foo" stays
    // whole.
    for (const char* pszAside : {" (", "; "})
        if (const std::size_t n = sLine.find(pszAside); n != std::string::npos && n >= kShortest)
            sLine.resize(n);
    // Drops the trailing colons, commas and spaces a cut can leave.
    while (!sLine.empty() && (sLine.back() == ':' || sLine.back() == ',' || sLine.back() == ' '))
        sLine.pop_back();
    std::string s;
    for (char c : sLine) {
        // The whole entry is single-quoted, so a quote closes it, adds a double-quoted quote and
        // reopens; brackets, colons and backslashes are escaped so they cannot end the description
        // or split the spec.
        if (c == '\'')
            s += "'\"'\"'";
        else if (c == '[' || c == ']' || c == ':' || c == '\\')
            s += std::string("\\") + c;
        else
            s += c;
    }
    return s;
}

std::string ZshAction(ValueCompletion e, std::string_view sWords) {
    switch (e) {
    case ValueCompletion::kNone:
        // A single space as the action offers nothing for the value.
        return " ";
    case ValueCompletion::kFile:
        return "_files";
    case ValueCompletion::kPrnFile:
        // (#i) matches case-insensitively and (-.) keeps regular files, following links; tif(|f)
        // matches both .tif and .tiff.
        return "_files -g \"*.(#i)prn(-.)\"";
    case ValueCompletion::kTiffFile:
        return "_files -g \"*.(#i)tif(|f)(-.)\"";
    case ValueCompletion::kWords:
        // Words in parentheses are offered as the list of values.
        return "(" + std::string(sWords) + ")";
    }
    return " ";
}

std::string ZshOperand(ValueCompletion e) {
    switch (e) {
    case ValueCompletion::kNone:
        return "";
    case ValueCompletion::kFile:
        return "':file:_files'";
    case ValueCompletion::kPrnFile:
        return "':.prn file:" + ZshAction(e, {}) + "'";
    case ValueCompletion::kTiffFile:
        return "':TIFF file:" + ZshAction(e, {}) + "'";
    case ValueCompletion::kWords:
        // kWords has no operand form here, so its operand entry is omitted as for kNone.
        break;
    }
    return "";
}

// One _arguments entry an option, and the operand's; --help and --version end the line.
std::vector<std::string> ZshEntries(const std::vector<OptionSpec>& options,
                                    ValueCompletion eOperand) {
    std::vector<std::string> entries;
    for (const OptionSpec& o : options) {
        const std::string sLong = "--" + std::string(o.sName);
        // Their exclusion list "(- *)" means that once either is given, no other option or operand
        // is offered.
        const bool bEnds = o.sName == "help" || o.sName == "version";
        std::string sEntry;
        if (o.cShort != 0) {
            const std::string sShort = std::string("-") + o.cShort;
            // For example, 'o' and "out" give "'(-o --out)'{-o,--out}'": the braces give two
            // specs, each excluding both spellings; the closing quote is added below.
            sEntry = "'(" + (bEnds ? std::string("- *") : sShort + " " + sLong) + ")'{" + sShort +
                     "," + sLong + "}'";
        } else {
            sEntry = (bEnds ? "'(- *)" : "'") + sLong;
        }
        sEntry += "[" + ZshDescription(o.sHelp) + "]";
        if (o.bTakesValue)
            sEntry += ":" + std::string(o.sValue.empty() ? "value" : o.sValue) + ":" +
                      ZshAction(o.eComplete, o.sWords);
        entries.push_back(sEntry + "'");
    }
    if (const std::string sOperand = ZshOperand(eOperand); !sOperand.empty())
        entries.push_back(sOperand);
    return entries;
}

std::string ZshArguments(const std::vector<std::string>& entries, const std::string& sIndent,
                         const std::string& sFlags = "") {
    // sFlags is " -C" for a program with commands, so that _arguments sets $state.
    std::string s = sIndent + "_arguments" + sFlags;
    for (const std::string& sEntry : entries)
        s += " \\\n" + sIndent + "    " + sEntry;
    return s + "\n";
}

std::string ZshQuoted(const std::string& s) {
    std::string sOut = "'";
    for (char c : s)
        sOut += c == '\'' ? std::string("'\"'\"'") : std::string(1, c);
    return sOut + "'";
}

} // namespace

std::string BashCompletion(const CompletedProgram& p) {
    const std::string sFunction = FunctionName(p.sName);
    std::string s = "# bash completion for " + p.sName + ", " + kGenerated + ".\n" + sFunction +
                    "() {\n    local cur prev words cword\n    _init_completion || return\n\n";
    if (p.commands.empty()) {
        s += BashValueCases(p.options, "    ") + BashWord(p.options, p.eOperand, "    ");
    } else {
        std::vector<std::string> names;
        for (const CompletedCommand& c : p.commands)
            names.push_back(c.sName);
        // "help" is offered like a command, though it has no CompletedCommand.
        names.push_back("help");
        std::vector<std::string> first = names;
        for (const std::string& sOption : LongNames(p.options))
            first.push_back(sOption);
        // The first word offers commands, "help" and the top-level options together.
        s += "    if [[ $cword -eq 1 ]]; then\n        COMPREPLY=($(compgen -W \"" + Join(first) +
             "\" -- \"$cur\"))\n        return\n    fi\n\n    case ${words[1]} in\n";
        for (const CompletedCommand& c : p.commands)
            s += "    " + c.sName + ")\n" + BashValueCases(c.options, "        ") +
                 BashWord(c.options, c.eOperand, "        ") + "        ;;\n";
        // Removes "help" again, so "help" completes only the real command names, at word 2.
        names.pop_back();
        s += "    help)\n        [[ $cword -eq 2 ]] && COMPREPLY=($(compgen -W \"" + Join(names) +
             "\" -- \"$cur\"))\n        ;;\n    esac\n";
    }
    // The && registers the function only if its definition succeeded.
    return s + "} && complete -F " + sFunction + " " + p.sName + "\n";
}

std::string ZshCompletion(const CompletedProgram& p) {
    std::string s =
        "#compdef " + p.sName + "\n# zsh completion for " + p.sName + ", " + kGenerated + ".\n\n";
    if (p.commands.empty()) return s + ZshArguments(ZshEntries(p.options, p.eOperand), "");
    s += "local -a commands\ncommands=(\n";
    for (const CompletedCommand& c : p.commands)
        s += "    " + ZshQuoted(c.sName + ":" + c.sSummary) + "\n";
    s += "    'help:show the help of the tool or of a command'\n)\n\n";
    const std::string sFunction = FunctionName(p.sName) + "_command";
    // The '*::' entry below narrows $words to the command and its arguments, so $words[1] is the
    // command name here.
    s += sFunction + "() {\n    case $words[1] in\n";
    for (const CompletedCommand& c : p.commands)
        s += "    " + c.sName + ")\n" +
             ZshArguments(ZshEntries(c.options, c.eOperand), "        ") + "        ;;\n";
    s += "    help)\n        _describe -t commands 'command' commands\n        ;;\n    esac\n}\n\n";
    // Top-level options without an operand; position 1 is the command, and everything after it
    // goes to the per-command function.
    std::vector<std::string> entries = ZshEntries(p.options, ValueCompletion::kNone);
    entries.push_back("'1:command:->command'");
    entries.push_back("'*::argument:->argument'");
    s += ZshArguments(entries, "", " -C");
    // $state is "command" for the first argument and "argument" for every later word.
    return s +
           "\ncase $state in\n    command) _describe -t commands 'command' commands ;;\n"
           "    argument) " +
           sFunction + " ;;\nesac\n";
}
