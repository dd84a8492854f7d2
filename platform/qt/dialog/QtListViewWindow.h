#pragma once
// A list view (report view, owner data) on a QtListView: columns, item count, selection and
// focus states, hit testing, and the notifications LVN_ITEMCHANGED (selection and focus changes,
// by mouse, keyboard or program), NM_CLICK and NM_DBLCLK (left-button clicks and double clicks
// on the rows' area) and
// LVN_COLUMNCLICK (header clicks). Mouse input on the rows goes straight to the widget.
#include "platform/dialog/ListViewControl.h"
#include "platform/qt/QtNativeWindow.h"
#include "platform/qt/dialog/QtListViewModel.h"

#include <QItemSelection>
#include <QPointer>

class QtListView;

class QtListViewWindow : public QtNativeWindow, public ListViewControl {
public:
    QtListViewWindow(const WindowCreateParams& params, QtListView* pView);
    ~QtListViewWindow() override;

    void StyleChanged(DWORD oldStyle) override;
    void Dispose() override;

    DWORD ExtendedStyle() const override { return m_dwExStyle; }
    void SetExtendedStyle(DWORD dwExStyle) override;
    int InsertColumn(int nCol, const CString& heading, int nFormat, int nWidth) override;
    bool SetColumnWidth(int nCol, int cx) override;
    int ColumnCount() const override;
    bool SetItemCount(int nItems, DWORD dwFlags) override;
    int ItemCount() const override;
    bool EnsureVisible(int nItem, bool bPartialOK) override;
    bool SetItemState(int nItem, UINT nState, UINT nMask) override;
    UINT ItemState(int nItem, UINT nMask) const override;
    int HitTest(CPoint pt, UINT* pFlags) const override;
    int TopIndex() const override;
    bool ItemRect(int nItem, UINT nCode, CRect* pRect) const override;

private:
    void ApplyStyle();
    void Detach();
    // Where the rows' area starts inside the control's client area.
    QPoint ViewportOrigin() const;
    void OnSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void OnCurrentChanged(const QModelIndex& current, const QModelIndex& previous);
    // NM_CLICK, or NM_DBLCLK for a double click.
    void OnLeftClick(QPoint ptViewport, Qt::KeyboardModifiers modifiers, bool bDouble = false);

    QPointer<QtListView> m_view;
    QPointer<QtListViewModel> m_pModel;
    DWORD m_dwExStyle = 0;
};

// The list-view class procedure on Qt: input goes on to the widget.
LRESULT QtListViewProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
