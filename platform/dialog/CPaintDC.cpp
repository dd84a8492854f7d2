/*
 * Binds this CDC to the window's surface for the object's lifetime, and turns each changed
 * rectangle into a repaint request while the window still exists. The destructor detaches the
 * surface.
 */
#include "platform/dialog/CPaintDC.h"

#include "platform/window/NativeWindow.h"

CPaintDC::CPaintDC(CWnd* pWnd) {
    HWND hWnd = pWnd != nullptr ? pWnd->GetSafeHwnd() : nullptr;
    if (!IsWindow(hWnd)) return;
    m_hWnd = hWnd;
    AttachSurface(hWnd->Surface(), [hWnd](const CRect& rcChanged) {
        if (IsWindow(hWnd)) hWnd->RequestRepaint(rcChanged);
    });
}

CPaintDC::~CPaintDC() {
    AttachSurface(nullptr, {});
}
