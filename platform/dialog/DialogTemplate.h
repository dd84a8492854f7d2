#pragma once
// Dialog templates: the program's dialogs as resources, registered under an identifier and laid
// out in dialog units when a dialog is created from them.
#include "platform/CString.h"
#include "platform/Types.h"

#include <optional>
#include <vector>

// One control of a dialog: its window class ("Button", "Static", "SysListView32"), text, id,
// styles, and position and size in dialog units.
struct DialogItemTemplate {
    CString className;
    CString text;
    UINT nID = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
};

// A dialog: caption, font, styles, client position and size in dialog units, and its controls
// in creation (and tab) order.
struct DialogTemplate {
    UINT nID = 0;
    CString caption;
    CString fontName;
    int nPointSize = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    std::vector<DialogItemTemplate> items;
};

// Registers (or replaces) the template under its nID.
void RegisterDialogTemplate(DialogTemplate dialogTemplate);
// A copy of the template registered under nID; nothing when there is none.
std::optional<DialogTemplate> FindDialogTemplate(UINT nID);
