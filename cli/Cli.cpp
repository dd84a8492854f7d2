/*
 * Dispatches the tool's command line. RunCli handles the words that stand before any command:
 * none, --help, --version and "help NAME". It then finds the command by name in kCommands and
 * passes it the remaining words. RunCommand answers --help, takes --progress out, parses the
 * options with CliArgs and runs the command. It turns every exception into a message on standard
 * error and an exit status. The order of kCommands is both the order of the help text and the
 * order returned by ToolCommands.
 */
#include "cli/Cli.h"

#include "cli/Command.h"
#include "cli/Diagnostics.h"
#include "imageio/RefusalTexts.h"
#include "platform/CFileException.h"
#include "platform/base/VectorLevel.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

#ifndef TINTARIUM_VERSION
// Used when the build defines no version string.
#define TINTARIUM_VERSION "unknown"
#endif

namespace {

// This order is the order of the help text and of ToolCommands.
const Command* const kCommands[] = {&kInfoCommand,   &kRenderCommand,    &kSeparateCommand,
                                    &kImportCommand, &kTestchartCommand, &kDiffCommand};

} // namespace

std::string ToolHelpText() {
    std::string sText =
        "Usage: tintarium-cli COMMAND [OPTIONS]\n"
        "\n"
        "Inspects, renders, separates and writes \".prn\" print rasters: the ink separations of a\n"
        "print, one grey plane per ink at 1, 2, 4 or 8 bits per dot.\n"
        "\n"
        "Commands:\n";
    for (const Command* pCommand : kCommands) {
        std::string sName(pCommand->sName);
        // Pads or cuts the name to 11 columns so that the summaries line up.
        sName.resize(11, ' ');
        sText += "  " + sName + std::string(pCommand->sSummary) + "\n";
    }
    sText += "\n"
             "Run 'tintarium-cli COMMAND --help' for the options of a command.\n"
             "Options: --help, --version. An option's value follows it as the next word or\n"
             "after '=' (-o OUT, -o=OUT, --output=OUT).\n"
             "Work longer than about a second shows its progress on standard error when that is\n"
             "a terminal; every command takes --progress to show it also when it is not (as\n"
             "plain lines, about one a second).\n"
             "\n"
             "Exit status: 0 success; 1 a file was refused, or could not be read or written;\n"
             "2 the command line is wrong. Messages go to standard error.\n";
    return sText;
}

std::span<const Command* const> ToolCommands() {
    // A view of the static table, valid for the whole run.
    return kCommands;
}

namespace {

void PrintToolHelp(std::FILE* pOut) {
    std::fputs(ToolHelpText().c_str(), pOut);
}

const Command* FindCommand(const std::string& sName) {
    // Names match exactly, with case significant.
    auto it = std::find_if(std::begin(kCommands), std::end(kCommands),
                           [&](const Command* p) { return p->sName == sName; });
    return it == std::end(kCommands) ? nullptr : *it;
}

// "--help" or "-h" before any "--" asks for help, whatever else the line holds.
bool AsksForHelp(std::span<const std::string> words) {
    for (const std::string& sWord : words) {
        // After "--", a word such as "--help" is an operand, not a request for help.
        if (sWord == "--") return false;
        if (sWord == "--help" || sWord == "-h") return true;
    }
    return false;
}

int UsageFailure(const std::string& sCommand, const std::string& sText) {
    PrintError(sCommand, sText);
    // For example, "render" gives "Try 'tintarium-cli render --help'." and an empty command gives
    // "Try 'tintarium-cli --help'.".
    std::string sHint =
        "Try 'tintarium-cli" + (sCommand.empty() ? "" : " " + sCommand) + " --help'.\n";
    std::fputs(sHint.c_str(), stderr);
    return kExitUsage;
}

// Takes "--progress", known to every command, out of the words before any "--"; true when given.
bool TakeProgressOption(std::vector<std::string>& words) {
    // The options end at the first "--", or at the last word when there is none.
    const auto end = std::find(words.begin(), words.end(), "--");
    // Every copy before the end is removed, so giving --progress twice is not an error.
    const auto kept = std::remove(words.begin(), end, "--" + std::string(kProgressOption.sName));
    const bool bGiven = kept != end;
    // The "--" and every word after it stay as they were.
    words.erase(kept, end);
    return bGiven;
}

int RunCommand(const Command& command, std::span<const std::string> given) {
    const std::string sName(command.sName);
    try {
        // Help is checked before parsing, so it is given even when the other words would be
        // refused.
        if (AsksForHelp(given)) {
            std::fputs(CommandHelp(command).c_str(), stdout);
            return kExitOk;
        }
        std::vector<std::string> words(given.begin(), given.end());
        const bool bProgress = TakeProgressOption(words);
        CliArgs args(words, command.options);
        // Progress is made only after the words parse, so a usage error shows none.
        Progress progress = Progress::ForStandardError(bProgress);
        return command.pfnRun(args, progress);
    } catch (const UsageError& e) {
        // Only usage errors get the hint and status 2; every other caught failure reaches status 1
        // below.
        return UsageFailure(sName, e.what());
    } catch (const CFileException& e) {
        PrintError(sName, e.what());
    } catch (const cv::Exception& e) {
        // The library's own text names its internals; the tool says what it means for the user.
        PrintError(sName, e.code == cv::Error::StsNoMem
                              ? "out of memory"
                              : "an image operation failed (the image may be larger than the "
                                "image library can handle)");
    } catch (const std::bad_alloc&) {
        PrintError(sName, RefusalText::kOutOfMemory);
    } catch (const std::exception& e) {
        PrintError(sName, e.what());
    }
    return kExitFailed;
}

} // namespace

int RunCli(std::span<const std::string> words) {
    // With no words, the help goes to standard error with the usage status.
    if (words.empty()) {
        PrintToolHelp(stderr);
        return kExitUsage;
    }
    const std::string& sFirst = words[0];
    // Only the first word is tested here; "render --help" is answered inside RunCommand.
    if (sFirst == "--help" || sFirst == "-h") {
        PrintToolHelp(stdout);
        return kExitOk;
    }
    if (sFirst == "--version") {
        // The version line is followed by VectorLevelReport's line.
        std::fputs(("tintarium-cli " TINTARIUM_VERSION "\n" + VectorLevelReport() + "\n").c_str(),
                   stdout);
        return kExitOk;
    }
    if (sFirst == "help") {
        if (words.size() == 1) {
            PrintToolHelp(stdout);
            return kExitOk;
        }
        const Command* pCommand = FindCommand(words[1]);
        // Only "help NAME" with a known NAME and nothing after it prints that command's help.
        if (!pCommand || words.size() > 2)
            return UsageFailure("", "help: unknown command '" + words[1] + "'");
        std::fputs(CommandHelp(*pCommand).c_str(), stdout);
        return kExitOk;
    }
    const Command* pCommand = FindCommand(sFirst);
    if (!pCommand)
        return UsageFailure("",
                            (sFirst.starts_with("-") ? "unknown option '" : "unknown command '") +
                                sFirst + "'");
    return RunCommand(*pCommand, words.subspan(1));
}
