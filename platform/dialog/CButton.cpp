/*
 * Creates a push button as a child window of the WC_BUTTON class, registering the dialog control
 * classes first, and clicks it by sending BM_CLICK to itself.
 */
#include "platform/dialog/CButton.h"

#include "platform/dialog/CommonControls.h"

IMPLEMENT_DYNAMIC(CButton, CWnd)

BEGIN_MESSAGE_MAP(CButton, CWnd)
END_MESSAGE_MAP()

BOOL CButton::Create(LPCTSTR lpszCaption, DWORD dwStyle, const CRect& rect, CWnd* pParentWnd,
                     UINT nID) {
    RegisterDialogControlClasses();
    return CWnd::Create(WC_BUTTON, lpszCaption, dwStyle, rect, pParentWnd, nID);
}

void CButton::Click() {
    SendMessage(BM_CLICK, 0, 0);
}
