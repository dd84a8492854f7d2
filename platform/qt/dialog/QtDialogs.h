#pragma once
// Puts dialogs, buttons and list views on the Qt screen. Include-safe for code without Qt.

// Creates the QApplication when needed (EnsureQtApplication) and installs the dialog backend and
// the native button and list-view windows. Tests call it before making dialogs; AfxWinMain calls
// it for the program. The message box and file dialog presenters are left as they are.
void EnsureQtDialogs(int& argc, char** argv);
// AfxMessageBox shows a real modal message box from now on.
void InstallQtMessageBox();
// CFileDialog shows a real file dialog from now on.
void InstallQtFileDialog();
