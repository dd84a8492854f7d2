#pragma once
// How the viewer's start-up reaches the inspector without including any window toolkit: the
// launcher the main dialog uses, and the inspector run alone on a file.
#include "app/InspectorLauncher.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

// Installs the inspector's translation for the user's locale (once; English needs none).
void InstallInspectorTranslation();

// The launcher that opens inspector windows (made when first asked for; lives until exit).
InspectorLauncher& QtInspectorLauncher();

// Closes the inspector the launcher opened, stopping its background work (at program end, when
// the main dialog has gone).
void CloseInspectors();

// How the inspector alone starts besides its file.
struct InspectorStart {
    // The dot (X, Y) to centre at one dot per device pixel (W and H 0), or the rectangle of W x H
    // dots whose top-left dot is (X, Y) to fit; cut to the job.
    std::optional<std::array<std::int64_t, 4>> gotoTarget;
    // --compare FILE: the job to compare with the inspected one, in one view.
    std::string sCompareFile;
    // Set when the main window did not open the job: what its decoded layers need and the
    // memory there was, which the status bar says.
    std::uint64_t nDialogNeeded = 0;
    std::uint64_t nDialogAvailable = 0;
};

// Opens the file and shows the inspector alone until it is closed; the dots stay in the file.
// With a file to compare, both are opened and fitted together; one that cannot be opened is named
// in the message.
// A file that cannot be opened has its reader's message written to standard error (or the
// memory check's) and gives 1; a --goto wholly outside the job gives 2 with a message naming
// the job's size; otherwise the window's exit status.
int RunInspectorAlone(const std::string& sPath, const char* pszProgram,
                      const InspectorStart& start = {});

// The target cut to a job of nWidth x nHeight dots, as a rectangle of dots (1 x 1 for a point,
// taken to the nearest dot of the job); nothing for a rectangle wholly outside.
std::optional<std::array<std::int64_t, 4>> CutGotoTarget(const std::array<std::int64_t, 4>& target,
                                                         std::int64_t nWidth, std::int64_t nHeight);
