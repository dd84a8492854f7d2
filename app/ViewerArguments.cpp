/*
 * Parses the viewer's command line into a ViewerArguments value, and builds the help and version
 * text from one table of options. Parse makes two passes. The first returns at once on a help or
 * version option found before "--". The second walks the words with flags that mark the next word
 * as the value of --inspect, --goto or --compare, then checks how the options combine. Every fault
 * comes back as a kUsageError result carrying its message.
 */
#include "app/ViewerArguments.h"

#include "platform/base/VectorLevel.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string_view>

#ifndef TINTARIUM_VERSION
// Builds that do not define the version report it as unknown.
#define TINTARIUM_VERSION "unknown"
#endif

namespace {

// The viewer's options, as --help lists them and the shells complete them. A new option is one
// more row here and in kActions (and a case in Parse when it carries a value).
const OptionSpec kOptions[] = {
    {"inspect", 0, true, "FILE.prn", "open the inspector alone on FILE.prn",
     ValueCompletion::kPrnFile},
    {"goto", 0, true, "X,Y[,W,H]",
     "with --inspect: centre dot X,Y at one dot per pixel, or fit the rectangle of W x H dots "
     "whose top-left dot is X,Y"},
    {"compare", 0, true, "B.prn",
     "with --inspect: compare the job with B.prn in one view (B flips between them, D shows the "
     "difference, N and Shift+N step through the changed regions)",
     ValueCompletion::kPrnFile},
    {"desktop",
     0,
     false,
     {},
     "started from the desktop: show a file that cannot be opened "
     "in a message box as well"},
    {"help", 'h', false, {}, "show this help"},
    {"version", 0, false, {}, "show the version"},
};
// What each option of kOptions asks for.
constexpr ViewerArguments::Action kActions[] = {
    ViewerArguments::Action::kRun,  ViewerArguments::Action::kRun,
    ViewerArguments::Action::kRun,  ViewerArguments::Action::kRun,
    ViewerArguments::Action::kHelp, ViewerArguments::Action::kVersion,
};
// Keeps each option paired with its action by index, so a row added to one table alone fails to
// compile.
static_assert(std::size(kActions) == std::size(kOptions));

// The action of the option sWord names; nothing for a word that is not an option.
std::optional<ViewerArguments::Action> ActionOf(std::string_view sWord) {
    // Long forms must match exactly, so "--help=x" or "--goto=1,2" gives no action here. A short
    // form is one dash and its letter, as in "-h".
    for (std::size_t n = 0; n < std::size(kOptions); ++n) {
        const OptionSpec& o = kOptions[n];
        if (sWord == "--" + std::string(o.sName) ||
            (o.cShort != 0 && sWord.size() == 2 && sWord[0] == '-' && sWord[1] == o.cShort))
            return kActions[n];
    }
    return std::nullopt;
}

// "X,Y" or "X,Y,W,H" in whole dots (W and H above 0); nothing when malformed.
std::optional<std::array<std::int64_t, 4>> ParseGoto(std::string_view sText) {
    std::array<std::int64_t, 4> values{};
    std::size_t nCount = 0;
    for (;;) {
        // find returns npos once no comma is left, and min turns that into the end so the last
        // part runs to the end of the text.
        const std::size_t nComma = std::min(sText.find(','), sText.size());
        std::string_view sPart = sText.substr(0, nComma);
        // The minus sign is taken off before the digit check and put back on the value, so a lone
        // "-" leaves an empty part and fails.
        const bool bNegative = !sPart.empty() && sPart[0] == '-';
        if (bNegative) sPart.remove_prefix(1);
        // Digits only, few enough that no value overflows.
        if (nCount == 4 || sPart.empty() || sPart.size() > 15 ||
            !std::all_of(sPart.begin(), sPart.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        std::int64_t n = 0;
        for (const char c : sPart)
            n = n * 10 + (c - '0');
        values[nCount++] = bNegative ? -n : n;
        // The last part has been read when no comma ended it.
        if (nComma == sText.size()) break;
        sText.remove_prefix(nComma + 1);
    }
    // Two values make a point. Four make a rectangle whose X and Y may still be negative, but W
    // and H must be above 0.
    if (nCount == 2) return values;
    if (nCount == 4 && values[2] > 0 && values[3] > 0) return values;
    return std::nullopt;
}

// A usage error sets only the action and the message; every other field keeps its default.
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
        // Words after "--" are files, so a "--help" there does not show the help.
        if (sWord == "--") break;
        const std::optional<Action> action = ActionOf(sWord);
        // Options with the kRun action are left for the second pass.
        if (action && *action != Action::kRun) {
            ViewerArguments result;
            result.action = *action;
            return result;
        }
    }
    ViewerArguments result;
    bool bOptionsEnded = false;
    bool bFileIsInspected = false; // the next word is --inspect's file
    bool bGotoFollows = false;     // the next word is --goto's value
    bool bCompareFollows = false;  // the next word is --compare's file
    // Serves both "--compare B" and "--compare=B". A second --compare is refused even when it
    // names the same file.
    const auto setCompare = [&result](const std::string& sFile) -> std::optional<ViewerArguments> {
        if (!result.sCompareFile.empty()) return UsageError("'--compare' given twice");
        if (sFile.empty()) return UsageError("option '--compare' needs a file");
        result.sCompareFile = sFile;
        return std::nullopt;
    };
    // The duplicate check comes before parsing, so a second --goto is reported as given twice even
    // when its value is malformed.
    const auto setGoto = [&result](const std::string& sValue) -> std::optional<ViewerArguments> {
        if (result.gotoTarget) return UsageError("'--goto' given twice");
        result.gotoTarget = ParseGoto(sValue);
        if (!result.gotoTarget)
            return UsageError("--goto: '" + sValue +
                              "' is not X,Y or X,Y,W,H in whole dots (W and H above 0)");
        return std::nullopt;
    };
    for (const std::string& sWord : words) {
        // A pending value is taken before any other check. So "--goto -5,3" reads "-5,3" as the
        // value rather than an unknown option, and even "--" is taken as a value here.
        if (bGotoFollows) {
            bGotoFollows = false;
            if (auto error = setGoto(sWord)) return *error;
            continue;
        }
        if (bCompareFollows) {
            bCompareFollows = false;
            if (auto error = setCompare(sWord)) return *error;
            continue;
        }
        // --inspect FILE fills the same sFile as a plain file word, so "a.prn --inspect b.prn" is
        // refused as an unexpected argument.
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
        // Every word starting with "--inspect" lands here. A longer word must have "=" at index 9,
        // the length of "--inspect", or it is an unknown option such as "--inspectx".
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
        // --desktop may be repeated without error.
        if (!bOptionsEnded && sWord == "--desktop") {
            result.bDesktop = true;
            continue;
        }
        if (!bOptionsEnded && sWord == "--compare") {
            bCompareFollows = true;
            continue;
        }
        // "--compare=" with nothing after it reaches setCompare with an empty file and is refused
        // there.
        if (!bOptionsEnded && sWord.rfind("--compare=", 0) == 0) {
            if (auto error = setCompare(sWord.substr(10))) return *error;
            continue;
        }
        if (!bOptionsEnded && sWord == "--goto") {
            bGotoFollows = true;
            continue;
        }
        // The value starts after the 7 characters of "--goto=".
        if (!bOptionsEnded && sWord.rfind("--goto=", 0) == 0) {
            if (auto error = setGoto(sWord.substr(7))) return *error;
            continue;
        }
        // A lone "-" is a file of that name: the reader opens files by name only.
        if (!bOptionsEnded && sWord.size() > 1 && sWord[0] == '-')
            return UsageError("unknown option '" + sWord + "'");
        // This also catches an empty word after "--".
        if (sWord.empty()) return UsageError("empty file name");
        // Only one file is taken. A second file word, including one that follows "--inspect FILE",
        // is an unexpected argument.
        if (!result.sFile.empty()) return UsageError("unexpected argument '" + sWord + "'");
        result.sFile = sWord;
    }
    // A value option given as the last word leaves its flag set. These checks come first, so a
    // line with several faults reports a missing value before a misplaced option or a missing
    // file.
    if (bFileIsInspected) return UsageError("option '--inspect' needs a file");
    if (bGotoFollows) return UsageError("option '--goto' needs X,Y or X,Y,W,H");
    if (bCompareFollows) return UsageError("option '--compare' needs a file");
    if (!result.sCompareFile.empty() && !result.bInspect)
        return UsageError("option '--compare' is for the inspector alone: use it with --inspect");
    if (result.gotoTarget && !result.bInspect)
        return UsageError("option '--goto' is for the inspector alone: use it with --inspect");
    // The inspector alone has no default file to fall back on.
    if (result.bInspect && result.sFile.empty())
        return UsageError("option '--inspect' needs a file");
    return result;
}

// Returns the same table that HelpText prints. The span stays valid because kOptions has static
// storage.
std::span<const OptionSpec> ViewerArguments::Options() {
    return kOptions;
}

// The options section comes from OptionRows over kOptions, so a new row in that table reaches the
// help without editing this text.
std::string ViewerArguments::HelpText() {
    return "Usage: tintarium [FILE.prn]\n"
           "       tintarium --inspect FILE.prn [--compare B.prn] [--goto X,Y[,W,H]]\n"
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
           "The inspector alone reads the job from its file as it is shown, so it opens jobs of\n"
           "any size the format holds. A FILE.prn whose decoded layers would not fit in memory\n"
           "opens in the inspector alone instead of the main window, which says why.\n"
           "--goto counts dots from 0 at the top left, as tintarium-cli reads a region; a point\n"
           "or rectangle reaching past the job is cut to it, and a rectangle wholly outside is\n"
           "a usage error.\n"
           "\n"
           "--compare shows FILE.prn (A) and B.prn locked in one view, at the same zoom and\n"
           "place, aligned at their top-left dot: B flips between them, D shows per plate what\n"
           "is only in A, only in B or changed (codes of different depths compared in ink),\n"
           "marked at any zoom, and N or Shift+N fits the next or previous region of changed\n"
           "dots. --goto then counts in the size of both jobs together, so that the commands\n"
           "tintarium-cli diff prints open on its regions.\n"
           "\n"
           "Options:\n" +
           OptionRows(kOptions) +
           "\n"
           "Exit status: 0 when the window is closed or after --help and --version; 1 when\n"
           "the inspector alone cannot read its file (or the file to compare); 2 when the\n"
           "command line is wrong (also when --goto lies wholly outside the job).\n";
}

// TINTARIUM_VERSION joins the literal at compile time, and what VectorLevelReport returns follows
// on its own line.
std::string ViewerArguments::VersionText() {
    return "tintarium " TINTARIUM_VERSION "\n" + VectorLevelReport() + "\n";
}
