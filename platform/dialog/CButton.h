#pragma once
// A push button: a click sends WM_COMMAND with BN_CLICKED and the button's id to its parent.
#include "platform/dialog/DialogTypes.h"
#include "platform/window/CWnd.h"

class CButton : public CWnd {
    DECLARE_DYNAMIC(CButton)
public:
    CButton() = default;
    BOOL Create(LPCTSTR lpszCaption, DWORD dwStyle, const CRect& rect, CWnd* pParentWnd, UINT nID);
    // Clicks the button as the user would (BM_CLICK).
    void Click();

protected:
    DECLARE_MESSAGE_MAP()
};
