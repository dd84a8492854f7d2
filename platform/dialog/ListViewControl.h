#pragma once
// The screen side of a list-view control (report view, owner data), implemented by the Qt
// backend. CListCtrl reaches it through the window handle; only platform/ uses it.
#include "platform/CString.h"
#include "platform/gdi/Geometry.h"
#include "platform/window/WindowTypes.h"

class ListViewControl {
public:
    virtual ~ListViewControl() = default;

    virtual DWORD ExtendedStyle() const = 0;
    virtual void SetExtendedStyle(DWORD dwExStyle) = 0;
    // Inserts a column before nCol (at the end when nCol is past it); its index, or -1.
    virtual int InsertColumn(int nCol, const CString& heading, int nFormat, int nWidth) = 0;
    virtual bool SetColumnWidth(int nCol, int cx) = 0;
    virtual int ColumnCount() const = 0;
    // The number of rows; the owner supplies their texts on request (LVN_GETDISPINFOW).
    virtual bool SetItemCount(int nItems, DWORD dwFlags) = 0;
    virtual int ItemCount() const = 0;
    virtual bool EnsureVisible(int nItem, bool bPartialOK) = 0;
    // nItem -1 applies the state to every item.
    virtual bool SetItemState(int nItem, UINT nState, UINT nMask) = 0;
    virtual UINT ItemState(int nItem, UINT nMask) const = 0;
    // The row at a point of the control's client area, or -1; pFlags receives LVHT_ flags.
    virtual int HitTest(CPoint pt, UINT* pFlags) const = 0;
    virtual int TopIndex() const = 0;
    // The row's rectangle in client coordinates; false for a row that does not exist.
    virtual bool ItemRect(int nItem, UINT nCode, CRect* pRect) const = 0;
};

// The list-view side of a window; null when the window is not a list view.
ListViewControl* ListViewOf(HWND hWnd);
