// tintarium-completions: writes the bash and zsh completions of tintarium and tintarium-cli into
// a folder, from the option tables the two programs parse their command lines with.
#include "app/ViewerArguments.h"
#include "cli/Cli.h"
#include "cli/Command.h"
#include "packaging/completions/CompletionScripts.h"

#include <cstdio>
#include <fstream>

namespace {

bool WriteFile(const std::string& sPath, const std::string& sText) {
    // Binary mode writes the text without newline translation; trunc replaces an older script.
    std::ofstream out(sPath, std::ios::binary | std::ios::trunc);
    out << sText;
    out.close();
    // Checked after close, so a failed final flush is reported too.
    if (out) return true;
    std::fprintf(stderr, "tintarium-completions: cannot write %s\n", sPath.c_str());
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("Usage: tintarium-completions OUTDIR\n", stderr);
        return 2;
    }
    const std::string sDir = argv[1];

    CompletedProgram viewer;
    viewer.sName = "tintarium";
    // Copied from the viewer's own option table, so the completion offers exactly what it parses.
    viewer.options.assign(ViewerArguments::Options().begin(), ViewerArguments::Options().end());
    viewer.eOperand = ValueCompletion::kPrnFile;

    CompletedProgram tool;
    tool.sName = "tintarium-cli";
    // Only --help and --version come before a command.
    tool.options = {kHelpOption, {"version", 0, false, {}, "show the version"}};
    for (const Command* pCommand : ToolCommands()) {
        CompletedCommand command{std::string(pCommand->sName),
                                 std::string(pCommand->sSummary),
                                 {pCommand->options.begin(), pCommand->options.end()},
                                 pCommand->eOperand};
        // Each command also gets the common options, appended after its own.
        for (const OptionSpec& option : CommonOptions())
            command.options.push_back(option);
        tool.commands.push_back(command);
    }

    // The && chain stops at the first failed write, leaving the later files unwritten.
    const bool bOk = WriteFile(sDir + "/tintarium.bash", BashCompletion(viewer)) &&
                     WriteFile(sDir + "/_tintarium", ZshCompletion(viewer)) &&
                     WriteFile(sDir + "/tintarium-cli.bash", BashCompletion(tool)) &&
                     WriteFile(sDir + "/_tintarium-cli", ZshCompletion(tool));
    return bOk ? 0 : 1;
}
