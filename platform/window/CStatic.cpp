/*
 * Creates a static control as a window of the WC_STATIC class; its map adds no handlers to CWnd's.
 */
#include "platform/window/CStatic.h"

IMPLEMENT_DYNAMIC(CStatic, CWnd)

BEGIN_MESSAGE_MAP(CStatic, CWnd)
END_MESSAGE_MAP()

BOOL CStatic::Create(LPCTSTR lpszText, DWORD dwStyle, const CRect& rect, CWnd* pParentWnd,
                     UINT nID) {
    return CWnd::Create(WC_STATIC, lpszText, dwStyle, rect, pParentWnd, nID);
}
