#include "app/ViewerArguments.h"

#include "platform/base/VectorLevel.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#ifndef TINTARIUM_VERSION
#define TINTARIUM_VERSION "unknown"
#endif

namespace {

// An option of the viewer: its long name, its one-letter form (0 for none), what it asks and
// whether it takes a file (as the next word or after "=").
// A new option is one more row here (and a case in Parse when it carries a value).
struct ViewerOption {
    std::string_view sLong;
    char cShort;
    ViewerArguments::Action action;
    bool bTakesFile = false;
};

constexpr ViewerOption kOptions[] = {
    {"help", 'h', ViewerArguments::Action::kHelp},
    {"version", 0, ViewerArguments::Action::kVersion},
    {"inspect", 0, ViewerArguments::Action::kRun, true},
};

const ViewerOption* FindOption(std::string_view sWord) {
    const auto it = std::find_if(std::begin(kOptions), std::end(kOptions), [&](const auto& o) {
        return sWord == "--" + std::string(o.sLong) ||
               (o.cShort != 0 && sWord.size() == 2 && sWord[0] == '-' && sWord[1] == o.cShort);
    });
    return it == std::end(kOptions) ? nullptr : &*it;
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
        const ViewerOption* pOption = FindOption(sWord);
        if (pOption != nullptr && pOption->action != Action::kRun) {
            ViewerArguments result;
            result.action = pOption->action;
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
           "Options:\n"
           "  --inspect FILE.prn  open the inspector alone on FILE.prn\n"
           "  -h, --help          show this help\n"
           "  --version           show the version\n"
           "\n"
           "Exit status: 0 when the window is closed or after --help and --version; 1 when\n"
           "the inspector alone cannot read its file; 2 when the command line is wrong.\n";
}

std::string ViewerArguments::VersionText() {
    return "tintarium " TINTARIUM_VERSION "\n" + VectorLevelReport() + "\n";
}
