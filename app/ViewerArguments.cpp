#include "app/ViewerArguments.h"

#include "platform/base/VectorLevel.h"

#include <iterator>
#include <optional>
#include <string_view>

#ifndef TINTARIUM_VERSION
#define TINTARIUM_VERSION "unknown"
#endif

namespace {

// The viewer's options, as --help lists them and the shells complete them. A new option is one
// more row here and in kActions (and a case in Parse when it carries a value).
const OptionSpec kOptions[] = {
    {"inspect", 0, true, "FILE.prn", "open the inspector alone on FILE.prn",
     ValueCompletion::kPrnFile},
    {"help", 'h', false, {}, "show this help"},
    {"version", 0, false, {}, "show the version"},
};
// What each option of kOptions asks for.
constexpr ViewerArguments::Action kActions[] = {
    ViewerArguments::Action::kRun,
    ViewerArguments::Action::kHelp,
    ViewerArguments::Action::kVersion,
};
static_assert(std::size(kActions) == std::size(kOptions));

// The action of the option sWord names; nothing for a word that is not an option.
std::optional<ViewerArguments::Action> ActionOf(std::string_view sWord) {
    for (std::size_t n = 0; n < std::size(kOptions); ++n) {
        const OptionSpec& o = kOptions[n];
        if (sWord == "--" + std::string(o.sName) ||
            (o.cShort != 0 && sWord.size() == 2 && sWord[0] == '-' && sWord[1] == o.cShort))
            return kActions[n];
    }
    return std::nullopt;
}

ViewerArguments UsageError(std::string sText) {
    ViewerArguments result;
    result.action = ViewerArguments::Action::kUsageError;
    result.sError = std::move(sText);
    return result;
}

} // namespace

ViewerArguments ViewerArguments::Parse(std::span<const std::string> words) {
    // Help and version first: "tintarium --bogus --help" still shows the help.
    for (const std::string& sWord : words) {
        if (sWord == "--") break;
        const std::optional<Action> action = ActionOf(sWord);
        if (action && *action != Action::kRun) {
            ViewerArguments result;
            result.action = *action;
            return result;
        }
    }
    ViewerArguments result;
    bool bOptionsEnded = false;
    bool bFileIsInspected = false; // the next word is --inspect's file
    for (const std::string& sWord : words) {
        if (bFileIsInspected) {
            bFileIsInspected = false;
            if (sWord.empty()) return UsageError("empty file name");
            if (!result.sFile.empty()) return UsageError("unexpected argument '" + sWord + "'");
            result.sFile = sWord;
            continue;
        }
        if (!bOptionsEnded && sWord == "--") {
            bOptionsEnded = true;
            continue;
        }
        if (!bOptionsEnded && sWord.rfind("--inspect", 0) == 0) {
            if (result.bInspect) return UsageError("'--inspect' given twice");
            result.bInspect = true;
            if (sWord == "--inspect") {
                bFileIsInspected = true;
                continue;
            }
            if (sWord[9] != '=') return UsageError("unknown option '" + sWord + "'");
            const std::string sFile = sWord.substr(10);
            if (sFile.empty()) return UsageError("empty file name");
            if (!result.sFile.empty()) return UsageError("unexpected argument '" + sWord + "'");
            result.sFile = sFile;
            continue;
        }
        // A lone "-" is a file of that name: the reader opens files by name only.
        if (!bOptionsEnded && sWord.size() > 1 && sWord[0] == '-')
            return UsageError("unknown option '" + sWord + "'");
        if (sWord.empty()) return UsageError("empty file name");
        if (!result.sFile.empty()) return UsageError("unexpected argument '" + sWord + "'");
        result.sFile = sWord;
    }
    if (bFileIsInspected) return UsageError("option '--inspect' needs a file");
    // The inspector alone has no default file to fall back on.
    if (result.bInspect && result.sFile.empty())
        return UsageError("option '--inspect' needs a file");
    return result;
}

std::span<const OptionSpec> ViewerArguments::Options() {
    return kOptions;
}

std::string ViewerArguments::HelpText() {
    return "Usage: tintarium [FILE.prn]\n"
           "       tintarium --inspect FILE.prn\n"
           "\n"
           "Shows a \".prn\" print raster: its ink layers one by one, or all four together as\n"
           "the colour composite, fitted to the window. Layers 0, 1, 2, 3 are shown as cyan,\n"
           "magenta, yellow and black in the composite. Without FILE.prn the viewer opens\n"
           "Quorvanta.prn in the current folder; a file that cannot be read is reported and the\n"
           "window stays empty. The browse button opens another file.\n"
           "\n"
           "A double click on a row of the layer list opens the inspector on that layer (or the\n"
           "composite): every dot at up to 32 pixels per dot, each ink's amount under the\n"
           "cursor, plates on and off, the total ink against a limit and figures for a\n"
           "selected rectangle. A .prn file dropped on the window opens as with browse.\n"
           "\n"
           "Options:\n" +
           OptionRows(kOptions) +
           "\n"
           "Exit status: 0 when the window is closed or after --help and --version; 1 when\n"
           "the inspector alone cannot read its file; 2 when the command line is wrong.\n";
}

std::string ViewerArguments::VersionText() {
    return "tintarium " TINTARIUM_VERSION "\n" + VectorLevelReport() + "\n";
}
