/*
 * Builds the main dialog template in code and registers it in the framework's resource table along
 * with the drawn application icon at two sizes. A once-flag makes sure this happens only once per
 * process.
 */
#include "app/ResourceRegistration.h"

#include "app/AppIcon.h"
#include "app/resource.h"
#include "platform/dialog/Afx.h"

#include <mutex>

namespace {

// The main dialog, in dialog units: the browse button, the view and the layer list.
DialogTemplate MainDialogTemplate() {
    DialogTemplate dialog;
    dialog.nID = IDD_TINTARIUM_DIALOG;
    dialog.caption = "Tintarium";
    dialog.fontName = "MS Shell Dlg";
    dialog.nPointSize = 8;
    dialog.style = DS_SHELLFONT | WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
    dialog.exStyle = WS_EX_APPWINDOW;
    dialog.x = 0;
    dialog.y = 0;
    dialog.cx = 600;
    dialog.cy = 400;
    // The view starts at x 57, just right of the browse button (7 plus 50 wide), and the layer
    // list sits under the button in the same column.
    dialog.items = {
        {"Button", "浏览PRN文件", IDC_BTN_BROWSE, BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP, 0, 7, 7,
         50, 14},
        {"Static", "", IDC_VIEW, SS_BLACKRECT | WS_VISIBLE, 0, 57, 7, 536, 386},
        {"SysListView32", "", IDC_LAYER_LIST,
         LVS_REPORT | LVS_ALIGNLEFT | LVS_OWNERDATA | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 0, 7, 67,
         49, 136},
    };
    return dialog;
}

} // namespace

void EnsureAppResources() {
    // Both the application's start-up and the dialog's constructor call this. std::call_once runs
    // the registration once even if those calls race.
    static std::once_flag registered;
    std::call_once(registered, [] {
        RegisterDialogTemplate(MainDialogTemplate());
        // Both sizes go under the same id, and they are the two sizes the icon's sub-sampling is
        // tuned for.
        RegisterIconResource(IDR_MAINFRAME, DrawInkDiscsIcon(32));
        RegisterIconResource(IDR_MAINFRAME, DrawInkDiscsIcon(16));
    });
}
