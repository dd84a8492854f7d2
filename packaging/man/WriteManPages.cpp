// tintarium-man: writes the manual pages tintarium.1 and tintarium-cli.1 into a folder, from
// the very texts the two programs print for --help.
#include "app/ViewerArguments.h"
#include "cli/Cli.h"
#include "cli/Command.h"
#include "packaging/man/ManPage.h"

#include <cstdio>
#include <fstream>
#include <string>

#ifndef TINTARIUM_VERSION
#define TINTARIUM_VERSION "unknown"
#endif

namespace {

// Truncating replaces any older page; a failure to open, write or close leaves the stream failed,
// which the one check after close() catches.
bool WritePage(const std::string& sPath, const ManPage& page) {
    std::ofstream out(sPath, std::ios::binary | std::ios::trunc);
    out << page.Roff();
    out.close();
    if (out) return true;
    std::fprintf(stderr, "tintarium-man: cannot write %s\n", sPath.c_str());
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("Usage: tintarium-man OUTDIR\n", stderr);
        return 2;
    }
    const std::string sDir = argv[1];
    // TINTARIUM_VERSION must expand to a string literal, because it is joined to "Tintarium " at
    // compile time.
    const std::string sSource = "Tintarium " TINTARIUM_VERSION;

    ManPage viewer("tintarium", 1, sSource, "view .prn print rasters, layer by layer");
    viewer.SetHelp(ViewerArguments::HelpText());
    viewer.AddSeeAlso("tintarium-cli(1)");

    ManPage tool("tintarium-cli", 1, sSource,
                 "inspect, render, separate and write .prn print rasters");
    tool.SetHelp(ToolHelpText());
    // The order of ToolCommands sets the order of the COMMANDS subsections and of their forms in
    // the synopsis.
    for (const Command* pCommand : ToolCommands())
        tool.AddCommand(pCommand->sName, CommandHelp(*pCommand));
    tool.AddSeeAlso("tintarium(1)");

    // The && stops after a failed first page, so tintarium-cli.1 is then not written and the exit
    // status is 1.
    const bool bOk =
        WritePage(sDir + "/tintarium.1", viewer) && WritePage(sDir + "/tintarium-cli.1", tool);
    return bOk ? 0 : 1;
}
