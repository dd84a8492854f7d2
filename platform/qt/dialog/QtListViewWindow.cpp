/*
 * Implements the list-view control on a QtListView and a QtListViewModel created as the view's
 * child. Control calls map onto the view, its header and its selection model. Signals for
 * selection, current index and header clicks, and the view's click callbacks, become notifications
 * to the owner, each sent inside a WindowSystem::Scope. A selected cell in column 0 stands for
 * LVIS_SELECTED and the current index for LVIS_FOCUSED. Detach, run by Dispose and the destructor,
 * cuts the model's owner and all these links. The QPointer members become null once the view or
 * model is deleted, so most methods check them first.
 */
#include "platform/qt/dialog/QtListViewWindow.h"

#include "platform/dialog/ListViewNotify.h"
#include "platform/qt/dialog/QtListView.h"
#include "platform/qt/dialog/QtListViewModel.h"
#include "platform/window/WindowSystem.h"

#include <QHeaderView>
#include <QScrollBar>
#include <algorithm>
#include <set>

namespace {

// A selection change spanning more items than this is reported once, for item -1 (all items).
constexpr int kManyItems = 256;
// Room for the heading's margins and the sort marker, beside its text.
constexpr int kHeadingPadding = 16;

// The rows a selection covers; bMany when some range is too long to report item by item.
std::set<int> RowsOf(const QItemSelection& selection, bool& bMany) {
    // Rows are collected in a set because with item selection several ranges can cover the same
    // row in different columns. A range of 300 rows sets bMany and adds nothing; rows 2 to 4 add
    // 2, 3 and 4. bMany is only ever set, so the caller starts it false.
    std::set<int> rows;
    for (const QItemSelectionRange& range : selection) {
        if (range.height() > kManyItems) {
            bMany = true;
            continue;
        }
        for (int nRow = range.top(); nRow <= range.bottom(); ++nRow)
            rows.insert(nRow);
    }
    return rows;
}

// Only Shift, Control and Alt are mapped; any other modifier is dropped.
UINT KeyFlagsOf(Qt::KeyboardModifiers modifiers) {
    UINT nFlags = 0;
    if (modifiers & Qt::ShiftModifier) nFlags |= LVKF_SHIFT;
    if (modifiers & Qt::ControlModifier) nFlags |= LVKF_CONTROL;
    if (modifiers & Qt::AltModifier) nFlags |= LVKF_ALT;
    return nFlags;
}

} // namespace

QtListViewWindow::QtListViewWindow(const WindowCreateParams& params, QtListView* pView)
    : QtNativeWindow(params, pView), m_view(pView), m_pModel(new QtListViewModel(pView)) {
    // The model sends the owner every state bit ItemState knows for the item it asks about.
    m_pModel->SetOwner(this, [this](int nItem) { return ItemState(nItem, ~0u); });
    pView->setModel(m_pModel);
    // Brings the view in line with the creation style; SetExtendedStyle(0) then turns off the
    // grid, full-row selection and check boxes.
    ApplyStyle();
    SetExtendedStyle(0);
    // The connections use this window as context, so Detach can remove them all by naming it as
    // receiver.
    QObject::connect(pView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                     [this](const QItemSelection& selected, const QItemSelection& deselected) {
                         OnSelectionChanged(selected, deselected);
                     });
    QObject::connect(pView->selectionModel(), &QItemSelectionModel::currentChanged, this,
                     [this](const QModelIndex& current, const QModelIndex& previous) {
                         OnCurrentChanged(current, previous);
                     });
    QObject::connect(pView->horizontalHeader(), &QHeaderView::sectionClicked, this,
                     [this](int nColumn) {
                         WindowSystem::Scope scope;
                         NotifyColumnClick(this, nColumn);
                     });
    pView->onLeftClick = [this](QPoint ptViewport, Qt::KeyboardModifiers modifiers) {
        OnLeftClick(ptViewport, modifiers);
    };
    pView->onLeftDoubleClick = [this](QPoint ptViewport, Qt::KeyboardModifiers modifiers) {
        OnLeftClick(ptViewport, modifiers, true);
    };
}

QtListViewWindow::~QtListViewWindow() {
    Detach();
}

void QtListViewWindow::Detach() {
    // The owner is cleared first, so any later data request from the view returns nothing.
    if (m_pModel) m_pModel->SetOwner(nullptr, {});
    if (!m_view) return;
    m_view->onLeftClick = nullptr;
    m_view->onLeftDoubleClick = nullptr;
    // Removes every connection from the selection model and the header to this window.
    QObject::disconnect(m_view->selectionModel(), nullptr, this, nullptr);
    QObject::disconnect(m_view->horizontalHeader(), nullptr, this, nullptr);
}

void QtListViewWindow::Dispose() {
    Detach();
    QtNativeWindow::Dispose();
}

void QtListViewWindow::StyleChanged(DWORD oldStyle) {
    QtNativeWindow::StyleChanged(oldStyle);
    ApplyStyle();
}

void QtListViewWindow::ApplyStyle() {
    if (!m_view) return;
    // Style bits map one to one: LVS_SINGLESEL to single selection, LVS_NOCOLUMNHEADER to a hidden
    // header, LVS_NOSORTHEADER to headings that cannot be clicked.
    m_view->setSelectionMode((Style() & LVS_SINGLESEL) != 0 ? QAbstractItemView::SingleSelection
                                                            : QAbstractItemView::ExtendedSelection);
    m_view->horizontalHeader()->setVisible((Style() & LVS_NOCOLUMNHEADER) == 0);
    m_view->horizontalHeader()->setSectionsClickable((Style() & LVS_NOSORTHEADER) == 0);
    m_view->setEnabled((Style() & WS_DISABLED) == 0);
}

void QtListViewWindow::SetExtendedStyle(DWORD dwExStyle) {
    // Stored even without a view, since ExtendedStyle and HitTest read it.
    m_dwExStyle = dwExStyle;
    if (!m_view || !m_pModel) return;
    m_view->setShowGrid((dwExStyle & LVS_EX_GRIDLINES) != 0);
    m_view->setSelectionBehavior((dwExStyle & LVS_EX_FULLROWSELECT) != 0
                                     ? QAbstractItemView::SelectRows
                                     : QAbstractItemView::SelectItems);
    m_pModel->SetCheckBoxes((dwExStyle & LVS_EX_CHECKBOXES) != 0);
}

int QtListViewWindow::InsertColumn(int nCol, const CString& heading, int nFormat, int nWidth) {
    if (!m_view || !m_pModel || nCol < 0) return -1;
    const QString text = QString::fromStdString(heading.str());
    const int nIndex = m_pModel->InsertColumn(nCol, text, nFormat);
    // With no width given, the heading's text decides: a heading 40 pixels wide gives a column of
    // 56.
    const int cx =
        nWidth >= 0 ? nWidth : m_view->fontMetrics().horizontalAdvance(text) + kHeadingPadding;
    m_view->setColumnWidth(nIndex, cx);
    return nIndex;
}

bool QtListViewWindow::SetColumnWidth(int nCol, int cx) {
    if (!m_view || nCol < 0 || nCol >= ColumnCount()) return false;
    // Any negative width means fit to contents, not only particular codes.
    if (cx < 0) {
        // Fit the texts shown (and the heading).
        m_view->resizeColumnToContents(nCol);
        return true;
    }
    m_view->setColumnWidth(nCol, cx);
    return true;
}

int QtListViewWindow::ColumnCount() const {
    return m_pModel ? m_pModel->columnCount() : 0;
}

bool QtListViewWindow::SetItemCount(int nItems, DWORD dwFlags) {
    if (!m_view || !m_pModel || nItems < 0) return false;
    // The queued call runs later from the event loop and checks everything again, yet true is
    // returned now, before the count has changed.
    if (m_pModel->IsRequesting()) {
        // Not while the view is asking for a row: the change follows once the request is done.
        QMetaObject::invokeMethod(
            this, [this, nItems, dwFlags] { SetItemCount(nItems, dwFlags); }, Qt::QueuedConnection);
        return true;
    }
    // The vertical scroll position is saved so that, with LVSICF_NOSCROLL, it can be put back
    // after the rows change.
    const int nScroll = m_view->verticalScrollBar()->value();
    // Every row is asked for again unless LVSICF_NOINVALIDATEALL is given.
    m_pModel->SetItemCount(nItems, (dwFlags & LVSICF_NOINVALIDATEALL) == 0);
    if ((dwFlags & LVSICF_NOSCROLL) != 0) m_view->verticalScrollBar()->setValue(nScroll);
    return true;
}

int QtListViewWindow::ItemCount() const {
    return m_pModel ? m_pModel->rowCount() : 0;
}

bool QtListViewWindow::EnsureVisible(int nItem, bool bPartialOK) {
    // Without columns there is no valid index to measure or scroll to.
    if (!m_view || nItem < 0 || nItem >= ItemCount() || ColumnCount() == 0) return false;
    const int nTop = m_view->rowViewportPosition(nItem);
    const int nBottom = nTop + m_view->rowHeight(nItem);
    const int nViewHeight = m_view->viewport()->height();
    // With a viewport 100 high, a row from 95 to 112 is partly but not fully visible, so it counts
    // only when bPartialOK is set.
    const bool bFully = nTop >= 0 && nBottom <= nViewHeight;
    const bool bPartly = nBottom > 0 && nTop < nViewHeight;
    if (bFully || (bPartialOK && bPartly)) return true;
    // Only vertically, as a report view scrolls to an item.
    const int nHorizontal = m_view->horizontalScrollBar()->value();
    // scrollTo may also move sideways to reach column 0, so the saved horizontal position is
    // restored after it.
    m_view->scrollTo(m_pModel->index(nItem, 0), QAbstractItemView::EnsureVisible);
    m_view->horizontalScrollBar()->setValue(nHorizontal);
    return true;
}

bool QtListViewWindow::SetItemState(int nItem, UINT nState, UINT nMask) {
    const int nCount = ItemCount();
    // Item -1 stands for every item.
    if (!m_view || nItem < -1 || nItem >= nCount || ColumnCount() == 0) return false;
    QItemSelectionModel* pSelection = m_view->selectionModel();
    if ((nMask & LVIS_FOCUSED) != 0) {
        const int nCurrent = pSelection->currentIndex().row();
        // NoUpdate moves the focus without touching the selection. Focus is cleared only for item
        // -1 or for the item that holds it; clearing it on another item does nothing.
        if ((nState & LVIS_FOCUSED) != 0 && nItem >= 0)
            pSelection->setCurrentIndex(m_pModel->index(nItem, 0), QItemSelectionModel::NoUpdate);
        else if ((nState & LVIS_FOCUSED) == 0 && (nItem == -1 || nItem == nCurrent))
            pSelection->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
    // The range spans every column and carries the Rows flag, so whole rows change even with item
    // selection; item -1 with 10 items covers rows 0 to 9.
    if ((nMask & LVIS_SELECTED) != 0 && nCount > 0) {
        const int nFirst = nItem >= 0 ? nItem : 0;
        const int nLast = nItem >= 0 ? nItem : nCount - 1;
        const QItemSelection range(m_pModel->index(nFirst, 0),
                                   m_pModel->index(nLast, ColumnCount() - 1));
        pSelection->select(range, ((nState & LVIS_SELECTED) != 0 ? QItemSelectionModel::Select
                                                                 : QItemSelectionModel::Deselect) |
                                      QItemSelectionModel::Rows);
    }
    return true;
}

UINT QtListViewWindow::ItemState(int nItem, UINT nMask) const {
    if (!m_view || nItem < 0 || nItem >= ItemCount() || ColumnCount() == 0) return 0;
    const QItemSelectionModel* pSelection = m_view->selectionModel();
    UINT nState = 0;
    // Only column 0 counts, so with item selection a selected cell in another column does not make
    // the item selected.
    if (pSelection->isSelected(m_pModel->index(nItem, 0))) nState |= LVIS_SELECTED;
    if (pSelection->currentIndex().isValid() && pSelection->currentIndex().row() == nItem)
        nState |= LVIS_FOCUSED;
    // Only the bits in nMask are returned; OnSelectionChanged and the model's callback pass ~0u to
    // get all of them.
    return nState & nMask;
}

QPoint QtListViewWindow::ViewportOrigin() const {
    // The viewport's top-left inside the widget, which lies below the header when the header is
    // shown.
    return m_view ? m_view->viewport()->geometry().topLeft() : QPoint();
}

int QtListViewWindow::HitTest(CPoint pt, UINT* pFlags) const {
    UINT nFlags = LVHT_NOWHERE;
    int nItem = -1;
    if (m_view) {
        const QPoint ptViewport = QPoint(pt.x, pt.y) - ViewportOrigin();
        const QRect rcViewport = m_view->viewport()->rect();
        // A point outside gets a flag for each side it lies beyond, so a point above and to the
        // left gives LVHT_ABOVE | LVHT_TOLEFT.
        if (!rcViewport.contains(ptViewport)) {
            nFlags = 0;
            if (ptViewport.y() < rcViewport.top())
                nFlags |= LVHT_ABOVE;
            else if (ptViewport.y() > rcViewport.bottom())
                nFlags |= LVHT_BELOW;
            if (ptViewport.x() < rcViewport.left())
                nFlags |= LVHT_TOLEFT;
            else if (ptViewport.x() > rcViewport.right())
                nFlags |= LVHT_TORIGHT;
        } else {
            const int nRow = m_view->rowAt(ptViewport.y());
            const int nColumn = m_view->columnAt(ptViewport.x());
            const bool bFullRow = (m_dwExStyle & LVS_EX_FULLROWSELECT) != 0;
            // Past the last item, or right of the last column without full-row select, the point
            // stays LVHT_NOWHERE with item -1.
            if (nRow >= 0 && nRow < ItemCount() && (nColumn >= 0 || bFullRow)) {
                nItem = nRow;
                nFlags = LVHT_ONITEMLABEL;
            }
        }
    }
    if (pFlags != nullptr) *pFlags = nFlags;
    return nItem;
}

int QtListViewWindow::TopIndex() const {
    if (!m_view || ItemCount() == 0) return 0;
    // rowAt gives -1 when no row lies at the top edge; 0 is returned then.
    return std::max(m_view->rowAt(0), 0);
}

bool QtListViewWindow::ItemRect(int nItem, UINT nCode, CRect* pRect) const {
    if (!m_view || pRect == nullptr || nItem < 0 || nItem >= ItemCount() || ColumnCount() == 0)
        return false;
    const int nTop = m_view->rowViewportPosition(nItem);
    const int nLeft = m_view->columnViewportPosition(0);
    int nRight = nLeft + m_view->columnWidth(0);
    // Bounds run from column 0's left edge to the last column's right edge, the icon rectangle has
    // no width, and any other code gives column 0's width.
    if (nCode == LVIR_BOUNDS || nCode == LVIR_SELECTBOUNDS) {
        const int nLast = ColumnCount() - 1;
        nRight = m_view->columnViewportPosition(nLast) + m_view->columnWidth(nLast);
    } else if (nCode == LVIR_ICON) {
        nRight = nLeft;
    }
    const QPoint origin = ViewportOrigin();
    *pRect = CRect(nLeft + origin.x(), nTop + origin.y(), nRight + origin.x(),
                   nTop + m_view->rowHeight(nItem) + origin.y());
    return true;
}

void QtListViewWindow::OnSelectionChanged(const QItemSelection& selected,
                                          const QItemSelection& deselected) {
    WindowSystem::Scope scope;
    bool bManyDeselected = false;
    bool bManySelected = false;
    const std::set<int> deselectedRows = RowsOf(deselected, bManyDeselected);
    const std::set<int> selectedRows = RowsOf(selected, bManySelected);
    // The notice gets the new state and then the old one; item -1 reports a range too long to list
    // row by row.
    if (bManyDeselected) NotifyItemChanged(this, -1, 0, LVIS_SELECTED);
    for (int nRow : deselectedRows) {
        // The state is read again and a notice sent only if column 0 really lost its selection,
        // since a deselected cell in another column may leave the item selected.
        const UINT nNew = ItemState(nRow, ~0u);
        if ((nNew & LVIS_SELECTED) == 0) NotifyItemChanged(this, nRow, nNew, nNew | LVIS_SELECTED);
    }
    if (bManySelected) NotifyItemChanged(this, -1, LVIS_SELECTED, 0);
    for (int nRow : selectedRows) {
        const UINT nNew = ItemState(nRow, ~0u);
        // Likewise only rows whose column 0 is now selected are reported as newly selected.
        if ((nNew & LVIS_SELECTED) != 0) NotifyItemChanged(this, nRow, nNew, nNew & ~LVIS_SELECTED);
    }
}

void QtListViewWindow::OnCurrentChanged(const QModelIndex& current, const QModelIndex& previous) {
    // Moving to another column of the same row is no focus change and sends nothing; two invalid
    // indexes also compare equal here.
    if (current.row() == previous.row()) return;
    WindowSystem::Scope scope;
    // The old row may lie past the end once rows have been removed.
    if (previous.isValid() && previous.row() < ItemCount()) {
        const UINT nNew = ItemState(previous.row(), ~0u);
        NotifyItemChanged(this, previous.row(), nNew, nNew | LVIS_FOCUSED);
    }
    if (current.isValid()) {
        const UINT nNew = ItemState(current.row(), ~0u);
        NotifyItemChanged(this, current.row(), nNew, nNew & ~LVIS_FOCUSED);
    }
}

void QtListViewWindow::OnLeftClick(QPoint ptViewport, Qt::KeyboardModifiers modifiers,
                                   bool bDouble) {
    const QPoint origin = ViewportOrigin();
    const CPoint ptClient(ptViewport.x() + origin.x(), ptViewport.y() + origin.y());
    // HitTest works in client coordinates, so the viewport point is converted first; a click on no
    // item gives item -1.
    const int nItem = HitTest(ptClient, nullptr);
    // The subitem is the column under the point, or 0 when there is no item or the point is left
    // of the columns.
    const int nSubItem = nItem >= 0 && m_view ? std::max(m_view->columnAt(ptViewport.x()), 0) : 0;
    WindowSystem::Scope scope;
    if (bDouble)
        NotifyDoubleClick(this, nItem, nSubItem, ptClient, KeyFlagsOf(modifiers));
    else
        NotifyClick(this, nItem, nSubItem, ptClient, KeyFlagsOf(modifiers));
}

LRESULT QtListViewProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Every message goes on to the shared Qt control procedure.
    return QtControlProc(hWnd, message, wParam, lParam);
}
