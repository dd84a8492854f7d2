/*
 * Registers the dialog, button and list-view window classes with their procedures and background
 * colours.
 */
#include "platform/dialog/CommonControls.h"

#include "platform/dialog/ControlWindowProcs.h"
#include "platform/window/WindowFunctions.h"

namespace {

// The face colour of dialogs and buttons, and the window colour of lists.
constexpr COLORREF kFaceColour = RGB(240, 240, 240);
constexpr COLORREF kWindowColour = RGB(255, 255, 255);

} // namespace

void RegisterDialogControlClasses() {
    // The lambda initialises a function-local static, so the three registrations run only on the
    // first call, even when threads race; later calls only read the flag.
    static const bool bRegistered = [] {
        RegisterWindowClass(WC_DIALOG, &DialogWindowProc, kFaceColour);
        RegisterWindowClass(WC_BUTTON, &ButtonWindowProc, kFaceColour);
        RegisterWindowClass(WC_LISTVIEW, &ListViewWindowProc, kWindowColour);
        return true;
    }();
    (void)bRegistered;
}

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* picce) {
    // A null record or a wrong dwSize fails before anything is registered, and dwICC is never
    // consulted.
    if (picce == nullptr || picce->dwSize != sizeof(INITCOMMONCONTROLSEX)) return FALSE;
    RegisterDialogControlClasses();
    return TRUE;
}
