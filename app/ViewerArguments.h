#pragma once
// The viewer's command line, read before any window exists so that --help, --version and a
// wrong command line need no display.
#include "platform/OptionTable.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

struct ViewerArguments {
    enum class Action { kRun, kHelp, kVersion, kUsageError };

    Action action = Action::kRun;
    // The file the main dialog opens at start-up; empty means the default file.
    std::string sFile;
    // --inspect FILE: the inspector alone on sFile, without the main dialog.
    bool bInspect = false;
    // --desktop: started from the desktop (its menu or file manager), where a refusal must be
    // shown in a message box, as nobody reads standard error.
    bool bDesktop = false;
    // --goto X,Y[,W,H] (with --inspect): the dot to centre at one dot per device pixel (W and H
    // 0), or the rectangle of dots to fit, its top-left dot first.
    std::optional<std::array<std::int64_t, 4>> gotoTarget;
    // --compare FILE (with --inspect): the job to compare with the inspected one in one view.
    std::string sCompareFile;
    // Why the command line cannot be acted on (kUsageError only).
    std::string sError;

    // `words` are the arguments after the program name. "-h"/"--help" and "--version" win over
    // everything before a "--"; after "--" every word is a file name.
    static ViewerArguments Parse(std::span<const std::string> words);
    // The options, as the help lists them and the shells complete them.
    static std::span<const OptionSpec> Options();
    // The text printed by --help (also the source of the manual page).
    static std::string HelpText();
    // Two lines: the program's name and version, then the vector level its kernels run at.
    static std::string VersionText();
};
