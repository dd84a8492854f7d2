#pragma once
// Common-controls initialisation: registers the window classes of the controls (buttons, list
// views) so dialogs can make them.
#include "platform/dialog/DialogTypes.h"

struct INITCOMMONCONTROLSEX {
    DWORD dwSize = 0;
    DWORD dwICC = 0;
};

// TRUE when the record is valid (dwSize == sizeof(INITCOMMONCONTROLSEX)) and the classes are
// registered.
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* picce);
// Registers the dialog, button and list-view window classes (once; later calls do nothing).
void RegisterDialogControlClasses();
