#pragma once
// A command of the tool: its name, its help and options, and the function that runs it.
#include "cli/CliArgs.h"
#include "cli/Progress.h"

#include <span>
#include <string_view>

enum ExitStatus : int {
    kExitOk = 0,
    kExitFailed = 1, // a file was refused, or could not be read or written
    kExitUsage = 2,  // the command line cannot be acted on
};

struct Command {
    std::string_view sName;
    std::string_view sSummary; // one line in the tool's help
    std::string_view sHelp;    // the command's --help
    std::span<const OptionSpec> options;
    // Runs the command; throws UsageError for a command line it cannot act on.
    int (*pfnRun)(const CliArgs& args, Progress& progress);
};

extern const Command kInfoCommand;
extern const Command kRenderCommand;
extern const Command kSeparateCommand;
extern const Command kImportCommand;
extern const Command kTestchartCommand;
