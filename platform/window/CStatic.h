#pragma once
// A static control. Of the SS_BLACKRECT kind it paints itself black whenever the system has it
// repaint (on creation, on resize, after Invalidate). Mouse messages always reach it, with or
// without SS_NOTIFY.
#include "platform/window/CWnd.h"

class CStatic : public CWnd {
    DECLARE_DYNAMIC(CStatic)
public:
    CStatic() = default;
    BOOL Create(LPCTSTR lpszText, DWORD dwStyle, const CRect& rect, CWnd* pParentWnd,
                UINT nID = 0xffff);

protected:
    DECLARE_MESSAGE_MAP()
};
