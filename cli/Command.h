#pragma once
// A command of the tool: its name, its help and options, and the function that runs it.
#include "cli/CliArgs.h"
#include "cli/Progress.h"

#include <span>
#include <string>
#include <string_view>

enum ExitStatus : int {
    kExitOk = 0,
    kExitFailed = 1, // a file was refused, or could not be read or written
    kExitUsage = 2,  // the command line cannot be acted on
};

struct Command {
    std::string_view sName;
    std::string_view sSummary; // one line in the tool's help
    // The command's --help up to its options: usage and description.
    std::string_view sHelp;
    // Its own options; every command also takes those of CommonOptions.
    std::span<const OptionSpec> options;
    // Runs the command; throws UsageError for a command line it cannot act on.
    int (*pfnRun)(const CliArgs& args, Progress& progress);
    // The end of its --help, after the options: the exit status.
    std::string_view sExitStatus;
    // What its operand is, for the shells' completions.
    ValueCompletion eOperand = ValueCompletion::kNone;
};

// The options every command takes: --progress and --help.
std::span<const OptionSpec> CommonOptions();

// The command's whole --help: its text, its options and the common ones, its exit status.
std::string CommandHelp(const Command& command);

extern const Command kInfoCommand;
extern const Command kRenderCommand;
extern const Command kSeparateCommand;
extern const Command kImportCommand;
extern const Command kTestchartCommand;
extern const Command kDiffCommand;
