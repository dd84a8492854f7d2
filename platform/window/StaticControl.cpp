/*
 * Paints the black-rectangle kind of static control and passes every other message to the generic
 * default procedure.
 */
#include "platform/window/StaticControl.h"

#include "platform/window/Messages.h"
#include "platform/window/NativeWindow.h"
#include "platform/window/WindowFunctions.h"

#include <algorithm>

LRESULT StaticControlProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Only the kind bits are compared, so flags such as SS_NOTIFY don't stop the black fill.
    if (message == WM_PAINT && (hWnd->Style() & SS_TYPEMASK) == SS_BLACKRECT) {
        PixelSurface& surface = *hWnd->Surface();
        std::fill(surface.pixels.begin(), surface.pixels.end(), 0xFF000000u);
        hWnd->RequestRepaint(CRect(0, 0, surface.width, surface.height));
        return 0;
    }
    return DefWindowProc(hWnd, message, wParam, lParam);
}
