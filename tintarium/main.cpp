// The viewer's entry point: reads the command line before any window exists, then either runs
// the inspector alone on a file, or lets the framework create the window system and run the
// application object (theApp, in Tintarium.cpp) under the program's title, with the inspector one
// double click away.
#include "app/StartupMemory.h"
#include "app/Tintarium.h"
#include "app/ViewerArguments.h"
#include "inspectorwindow/InspectorStartup.h"
#include "platform/qt/dialog/AfxWinMain.h"
#include "platform/qt/dialog/QtDialogs.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string> words(argv + 1, argv + argc);
    const ViewerArguments args = ViewerArguments::Parse(words);
    switch (args.action) {
    case ViewerArguments::Action::kHelp:
        std::fputs(ViewerArguments::HelpText().c_str(), stdout);
        return 0;
    case ViewerArguments::Action::kVersion:
        std::fputs(ViewerArguments::VersionText().c_str(), stdout);
        return 0;
    case ViewerArguments::Action::kUsageError:
        std::fprintf(stderr, "tintarium: %s\nTry 'tintarium --help'.\n", args.sError.c_str());
        return 2;
    case ViewerArguments::Action::kRun:
        break;
    }
    // Started from the desktop nobody reads standard error: the inspector's refusals go to a
    // message box (the dialog shows its own).
    const auto inspectAlone = [&](const InspectorStart& start) {
        if (args.bDesktop) {
            static int s_argc = 1;
            static char* s_argv[] = {argv[0], nullptr};
            EnsureQtDialogs(s_argc, s_argv);
            InstallQtMessageBox();
        }
        return RunInspectorAlone(args.sFile, argv[0], start);
    };
    if (args.bInspect) {
        InspectorStart start;
        start.gotoTarget = args.gotoTarget;
        start.sCompareFile = args.sCompareFile;
        return inspectAlone(start);
    }
    if (!args.sFile.empty()) {
        // A job the dialog cannot decode now still opens: in the inspector alone, which reads it
        // from its file and says why the main window did not open.
        const StartupMemory memory = StartupMemoryFor(args.sFile);
        if (!memory.bFits) {
            InspectorStart start;
            start.nDialogNeeded = memory.nNeeded;
            start.nDialogAvailable = memory.nAvailable;
            return inspectAlone(start);
        }
        theApp.m_sStartupFile = args.sFile;
    }
    // A double click on the layer list opens the inspector beside the dialog.
    SetInspectorLauncher(&QtInspectorLauncher());
    // The window system sees only the program's name: a file called like one of its own
    // options must not be taken for that option.
    static char* s_qtArgv[] = {argv[0], nullptr};
    const int nStatus = AfxWinMain(1, s_qtArgv, "Tintarium");
    // The program ends with the dialog; an inspector beside it goes too, its builds stopped.
    SetInspectorLauncher(nullptr);
    CloseInspectors();
    return nStatus;
}
