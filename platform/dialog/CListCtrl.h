#pragma once
// A list-view control in report view with owner data: it keeps only the item count, columns and
// item states, asks its parent for each row's text (LVN_GETDISPINFOW) when it shows it, and
// reports LVN_ITEMCHANGED, NM_CLICK and LVN_COLUMNCLICK to its parent. Every call fails
// harmlessly (FALSE, -1 or 0) while no list-view window is bound.
#include "platform/dialog/ListViewTypes.h"
#include "platform/window/CWnd.h"

class ListViewControl;

class CListCtrl : public CWnd {
    DECLARE_DYNAMIC(CListCtrl)
public:
    CListCtrl() = default;
    BOOL Create(DWORD dwStyle, const CRect& rect, CWnd* pParentWnd, UINT nID);

    DWORD GetExtendedStyle() const;
    // Replaces the extended styles; returns the previous ones.
    DWORD SetExtendedStyle(DWORD dwNewStyle);
    int InsertColumn(int nCol, LPCTSTR lpszColumnHeading, int nFormat = LVCFMT_LEFT,
                     int nWidth = -1, int nSubItem = -1);
    BOOL SetColumnWidth(int nCol, int cx);
    BOOL SetItemCountEx(int iCount, DWORD dwFlags = LVSICF_NOINVALIDATEALL);
    int GetItemCount() const;
    BOOL EnsureVisible(int nItem, BOOL bPartialOK);
    BOOL SetItemState(int nItem, UINT nState, UINT nMask);
    UINT GetItemState(int nItem, UINT nMask) const;
    int HitTest(CPoint pt, UINT* pFlags = nullptr) const;
    int GetTopIndex() const;
    BOOL GetItemRect(int nItem, LPRECT lpRect, UINT nCode) const;

protected:
    DECLARE_MESSAGE_MAP()

private:
    ListViewControl* Control() const;
};
