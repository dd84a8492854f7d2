/*
 * Presents a list of given length as a Qt table model that stores only the row count and each
 * column's heading and format. Every text or check state the view asks for becomes a request to
 * the list's owner through RequestItemDisplay, carrying the item's state from the callback given
 * to SetOwner. A depth counter marks requests in progress, so nested requests get nothing and
 * IsRequesting lets the window put off count changes. Row and column changes go through the begin
 * and end calls, so the view keeps the rows that remain.
 */
#include "platform/qt/dialog/QtListViewModel.h"

#include "platform/dialog/ListViewNotify.h"
#include "platform/window/WindowFunctions.h"
#include "platform/window/WindowSystem.h"

#include <algorithm>

namespace {

// Counts a request to the owner for as long as it runs.
class RequestScope {
public:
    // Raises the depth on construction and lowers it on destruction, so the count returns to its
    // old value on every exit from the request.
    explicit RequestScope(int& nDepth) : m_nDepth(nDepth) { ++m_nDepth; }
    ~RequestScope() { --m_nDepth; }
    RequestScope(const RequestScope&) = delete;
    RequestScope& operator=(const RequestScope&) = delete;

private:
    int& m_nDepth;
};

Qt::Alignment AlignmentOf(int nFormat) {
    // Only the justification bits count; any other value, left included, aligns left.
    switch (nFormat & LVCFMT_JUSTIFYMASK) {
    case LVCFMT_RIGHT:
        return Qt::AlignRight | Qt::AlignVCenter;
    case LVCFMT_CENTER:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

} // namespace

QtListViewModel::QtListViewModel(QObject* pParent) : QAbstractTableModel(pParent) {}

void QtListViewModel::SetOwner(HWND hList, std::function<UINT(int)> itemState) {
    m_hList = hList;
    m_itemState = std::move(itemState);
}

void QtListViewModel::SetCheckBoxes(bool bCheckBoxes) {
    // An unchanged setting emits nothing.
    if (m_bCheckBoxes == bCheckBoxes) return;
    m_bCheckBoxes = bCheckBoxes;
    // Only column 0 carries a check box. With no rows or no columns, index() would give invalid
    // indexes, so no signal is sent.
    if (m_nItems > 0 && !m_columns.empty())
        emit dataChanged(index(0, 0), index(m_nItems - 1, 0), {Qt::CheckStateRole});
}

void QtListViewModel::SetItemCount(int nItems, bool bRefetchAll) {
    // A negative count is treated as 0.
    nItems = std::max(nItems, 0);
    // Growing from 3 to 5 items inserts rows 3 to 4 and shrinking from 5 to 2 removes rows 2 to 4,
    // so the rows below the change keep their selection.
    if (nItems > m_nItems) {
        beginInsertRows(QModelIndex(), m_nItems, nItems - 1);
        m_nItems = nItems;
        endInsertRows();
    } else if (nItems < m_nItems) {
        beginRemoveRows(QModelIndex(), nItems, m_nItems - 1);
        m_nItems = nItems;
        endRemoveRows();
    }
    // The signal covers every cell, so the view asks the owner for each visible text again.
    if (bRefetchAll && m_nItems > 0 && !m_columns.empty())
        emit dataChanged(index(0, 0), index(m_nItems - 1, static_cast<int>(m_columns.size()) - 1));
}

int QtListViewModel::InsertColumn(int nCol, const QString& heading, int nFormat) {
    // An index past the end appends: with 3 columns, nCol 10 becomes 3, and that real index is
    // returned.
    nCol = std::clamp(nCol, 0, static_cast<int>(m_columns.size()));
    beginInsertColumns(QModelIndex(), nCol, nCol);
    m_columns.insert(m_columns.begin() + nCol, Column{heading, nFormat});
    endInsertColumns();
    return nCol;
}

int QtListViewModel::rowCount(const QModelIndex& parent) const {
    // A flat table: only the invisible root has rows or columns.
    return parent.isValid() ? 0 : m_nItems;
}

int QtListViewModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant QtListViewModel::data(const QModelIndex& index, int role) const {
    // Guards against indexes the view still holds after rows or columns went away.
    if (!index.isValid() || index.row() >= m_nItems ||
        index.column() >= static_cast<int>(m_columns.size()))
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return RequestText(index.row(), index.column());
    case Qt::CheckStateRole:
        if (m_bCheckBoxes && index.column() == 0) return RequestCheckState(index.row());
        return QVariant();
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(AlignmentOf(m_columns[index.column()].nFormat));
    default:
        return QVariant();
    }
}

QVariant QtListViewModel::RequestText(int nItem, int nSubItem) const {
    // A request made while answering one (the owner repainting from its handler) gets nothing.
    if (!IsWindow(m_hList) || IsRequesting()) return QVariant();
    RequestScope request(m_nRequestDepth);
    WindowSystem::Scope scope;
    // Without a state callback the owner is told the item has no state.
    const UINT nState = m_itemState ? m_itemState(nItem) : 0;
    const ListItemDisplay display = RequestItemDisplay(m_hList, nItem, nSubItem, LVIF_TEXT, nState);
    return QString::fromStdString(display.text.str());
}

QVariant QtListViewModel::RequestCheckState(int nItem) const {
    if (!IsWindow(m_hList) || IsRequesting()) return QVariant();
    RequestScope request(m_nRequestDepth);
    WindowSystem::Scope scope;
    const UINT nState = m_itemState ? m_itemState(nItem) : 0;
    const ListItemDisplay display =
        RequestItemDisplay(m_hList, nItem, 0, LVIF_IMAGE | LVIF_STATE, nState);
    // A state image of 1 shows an unchecked box and 2 a checked one; any other image, or none,
    // shows no box.
    if (!display.bHasStateImage) return QVariant();
    switch (display.nStateImage) {
    case 1:
        return Qt::Unchecked;
    case 2:
        return Qt::Checked;
    default:
        return QVariant();
    }
}

QVariant QtListViewModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 ||
        section >= static_cast<int>(m_columns.size()))
        return QVariant();
    if (role == Qt::DisplayRole) return m_columns[section].heading;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(AlignmentOf(m_columns[section].nFormat));
    return QVariant();
}

Qt::ItemFlags QtListViewModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // Without ItemIsUserCheckable, the view does not toggle a check box itself; its state comes
    // only from the owner.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}
