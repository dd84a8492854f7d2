#pragma once
// How the viewer's start-up reaches the inspector without including any window toolkit: the
// launcher the main dialog uses, and the inspector run alone on a file.
#include "app/InspectorLauncher.h"

#include <string>

// Installs the inspector's translation for the user's locale (once; English needs none).
void InstallInspectorTranslation();

// The launcher that opens inspector windows (made when first asked for; lives until exit).
InspectorLauncher& QtInspectorLauncher();

// Closes the inspector the launcher opened, stopping its background work (at program end, when
// the main dialog has gone).
void CloseInspectors();

// Reads the file and shows the inspector alone until it is closed. A file that cannot be read
// has its reader's message written to standard error and gives 1; otherwise the window's exit
// status.
int RunInspectorAlone(const std::string& sPath, const char* pszProgram);
