#pragma once
// The program's start: the viewer's main() returns AfxWinMain(argc, argv, its title).

// Creates the QApplication, installs the dialogs, the real message box and file dialog, runs the
// application object's InitInstance (and, when it returns TRUE, the event loop until the main
// window is gone) and returns ExitInstance's code; 1 when there is no application object.
// The application object's name, the title its message boxes carry, is pszTitle when the object
// names none (the program's file name when pszTitle is null or empty too).
int AfxWinMain(int argc, char** argv, const char* pszTitle = nullptr);
