/*
 * Supplies the procedures of the three control classes and the push-button lookups. Clicks travel
 * as messages: BM_CLICK on a button becomes WM_COMMAND with BN_CLICKED to its parent, and WM_CLOSE
 * on a dialog becomes the same command with IDCANCEL. As a result, the dialog's command handling
 * treats the close box as a Cancel click.
 */
#include "platform/dialog/ControlWindowProcs.h"

#include "platform/dialog/DialogTypes.h"
#include "platform/window/NativeWindow.h"
#include "platform/window/WindowFunctions.h"

#include <strings.h>

bool IsPushButton(HWND hWnd) {
    // Class names compare without regard to case, so "button" matches WC_BUTTON too.
    if (!IsWindow(hWnd) || strcasecmp(hWnd->ClassName().c_str(), WC_BUTTON) != 0) return false;
    const DWORD dwType = hWnd->Style() & BS_TYPEMASK;
    return dwType == BS_PUSHBUTTON || dwType == BS_DEFPUSHBUTTON;
}

HWND FindDefaultPushButton(HWND hDialog) {
    if (!IsWindow(hDialog)) return nullptr;
    // Children are scanned in their stored order, and the first BS_DEFPUSHBUTTON wins.
    for (HWND hChild : hDialog->Children()) {
        if (IsPushButton(hChild) && (hChild->Style() & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            return hChild;
    }
    return nullptr;
}

LRESULT DialogWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CLOSE:
        // SendMessage runs the IDCANCEL handler before WM_CLOSE returns, and returning 0 skips the
        // default WM_CLOSE processing.
        SendMessage(hWnd, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(IDCANCEL), BN_CLICKED), 0);
        return 0;
    case DM_GETDEFID: {
        HWND hDefault = FindDefaultPushButton(hWnd);
        if (hDefault == nullptr) return 0;
        // The low word holds the button id and the high word holds DC_HASDEFID, so 0 unambiguously
        // means there is no default button.
        return static_cast<LRESULT>(MAKEWPARAM(static_cast<WORD>(hDefault->Id()), DC_HASDEFID));
    }
    default:
        return DefWindowProc(hWnd, message, wParam, lParam);
    }
}

LRESULT ButtonWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == BM_CLICK) {
        // A destroyed, disabled or parentless button swallows the click and sends nothing.
        if (!IsWindow(hWnd) || (hWnd->Style() & WS_DISABLED) != 0 || hWnd->Parent() == nullptr)
            return 0;
        SendMessage(hWnd->Parent(), WM_COMMAND,
                    MAKEWPARAM(static_cast<WORD>(hWnd->Id()), static_cast<WORD>(BN_CLICKED)),
                    reinterpret_cast<LPARAM>(hWnd));
        return 0;
    }
    return DefWindowProc(hWnd, message, wParam, lParam);
}

LRESULT ListViewWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hWnd, message, wParam, lParam);
}
