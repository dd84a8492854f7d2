/*
 * Forwards each list-control call to the ListViewControl found from the window handle, which is
 * looked up again on every call. When the lookup gives null, counts and states return 0, index
 * queries return -1 and setters return FALSE, so calls made before Create do nothing. Create
 * registers the control classes before making the WC_LISTVIEW window.
 */
#include "platform/dialog/CListCtrl.h"

#include "platform/dialog/CommonControls.h"
#include "platform/dialog/ListViewControl.h"

IMPLEMENT_DYNAMIC(CListCtrl, CWnd)

BEGIN_MESSAGE_MAP(CListCtrl, CWnd)
END_MESSAGE_MAP()

BOOL CListCtrl::Create(DWORD dwStyle, const CRect& rect, CWnd* pParentWnd, UINT nID) {
    // Registration runs only once, so calling it on every Create costs little and makes the
    // list-view class exist even if InitCommonControlsEx was never called.
    RegisterDialogControlClasses();
    return CWnd::Create(WC_LISTVIEW, "", dwStyle, rect, pParentWnd, nID);
}

ListViewControl* CListCtrl::Control() const {
    // Nothing is cached in CListCtrl; each call resolves the control from the current m_hWnd.
    return ListViewOf(m_hWnd);
}

DWORD CListCtrl::GetExtendedStyle() const {
    const ListViewControl* pControl = Control();
    return pControl != nullptr ? pControl->ExtendedStyle() : 0;
}

DWORD CListCtrl::SetExtendedStyle(DWORD dwNewStyle) {
    ListViewControl* pControl = Control();
    if (pControl == nullptr) return 0;
    // The old styles are read before the write so they can be returned.
    const DWORD dwOld = pControl->ExtendedStyle();
    pControl->SetExtendedStyle(dwNewStyle);
    return dwOld;
}

int CListCtrl::InsertColumn(int nCol, LPCTSTR lpszColumnHeading, int nFormat, int nWidth,
                            int /*nSubItem*/) {
    ListViewControl* pControl = Control();
    if (pControl == nullptr) return -1;
    return pControl->InsertColumn(nCol, CString(lpszColumnHeading), nFormat, nWidth);
}

BOOL CListCtrl::SetColumnWidth(int nCol, int cx) {
    ListViewControl* pControl = Control();
    // A missing control and a false result from the control both give FALSE.
    return pControl != nullptr && pControl->SetColumnWidth(nCol, cx) ? TRUE : FALSE;
}

BOOL CListCtrl::SetItemCountEx(int iCount, DWORD dwFlags) {
    ListViewControl* pControl = Control();
    return pControl != nullptr && pControl->SetItemCount(iCount, dwFlags) ? TRUE : FALSE;
}

int CListCtrl::GetItemCount() const {
    const ListViewControl* pControl = Control();
    return pControl != nullptr ? pControl->ItemCount() : 0;
}

BOOL CListCtrl::EnsureVisible(int nItem, BOOL bPartialOK) {
    ListViewControl* pControl = Control();
    return pControl != nullptr && pControl->EnsureVisible(nItem, bPartialOK != FALSE) ? TRUE
                                                                                      : FALSE;
}

BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nMask) {
    ListViewControl* pControl = Control();
    return pControl != nullptr && pControl->SetItemState(nItem, nState, nMask) ? TRUE : FALSE;
}

UINT CListCtrl::GetItemState(int nItem, UINT nMask) const {
    const ListViewControl* pControl = Control();
    return pControl != nullptr ? pControl->ItemState(nItem, nMask) : 0;
}

int CListCtrl::HitTest(CPoint pt, UINT* pFlags) const {
    const ListViewControl* pControl = Control();
    if (pControl == nullptr) {
        // Even without a control, *pFlags gets a defined value (LVHT_NOWHERE) that callers can
        // test.
        if (pFlags != nullptr) *pFlags = LVHT_NOWHERE;
        return -1;
    }
    // A local holds the flags so the control can always write them while pFlags stays optional.
    UINT nFlags = 0;
    const int nItem = pControl->HitTest(pt, &nFlags);
    if (pFlags != nullptr) *pFlags = nFlags;
    return nItem;
}

int CListCtrl::GetTopIndex() const {
    const ListViewControl* pControl = Control();
    return pControl != nullptr ? pControl->TopIndex() : 0;
}

BOOL CListCtrl::GetItemRect(int nItem, LPRECT lpRect, UINT nCode) const {
    const ListViewControl* pControl = Control();
    // A null output rectangle fails before the control is consulted.
    if (pControl == nullptr || lpRect == nullptr) return FALSE;
    return pControl->ItemRect(nItem, nCode, lpRect) ? TRUE : FALSE;
}
