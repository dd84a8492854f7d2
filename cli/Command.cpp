/*
 * Builds a command's whole --help. The command's own options are listed first, then the shared
 * ones, --progress before --help, followed by the exit status text.
 */
#include "cli/Command.h"

#include <vector>

std::span<const OptionSpec> CommonOptions() {
    static const OptionSpec kCommon[] = {kProgressOption, kHelpOption};
    return kCommon;
}

std::string CommandHelp(const Command& command) {
    std::vector<OptionSpec> options(command.options.begin(), command.options.end());
    for (const OptionSpec& option : CommonOptions())
        options.push_back(option);
    return std::string(command.sHelp) + "Options:\n" + OptionRows(options) + "\n" +
           std::string(command.sExitStatus);
}
