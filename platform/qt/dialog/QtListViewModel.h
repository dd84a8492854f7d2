#pragma once
// The rows of a list view as a Qt model: it stores only the item count and the columns and asks
// the list's owner for each text (LVN_GETDISPINFOW) whenever the view shows it.
#include "platform/window/WindowTypes.h"

#include <QAbstractTableModel>
#include <QString>
#include <functional>
#include <vector>

class QtListViewModel : public QAbstractTableModel {
public:
    explicit QtListViewModel(QObject* pParent);

    // The list window whose parent supplies the texts, and the item state sent along with each
    // request; null stops all requests.
    void SetOwner(HWND hList, std::function<UINT(int nItem)> itemState);
    // Shows a check box beside each item whose owner gives it a state image.
    void SetCheckBoxes(bool bCheckBoxes);

    // Changes the number of rows, keeping the rows (and their selection) that remain; with
    // bRefetchAll every row shown is asked for again.
    void SetItemCount(int nItems, bool bRefetchAll);
    int InsertColumn(int nCol, const QString& heading, int nFormat);
    // True while the owner is being asked for a row.
    bool IsRequesting() const { return m_nRequestDepth > 0; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Column {
        QString heading;
        int nFormat;
    };

    QVariant RequestText(int nItem, int nSubItem) const;
    QVariant RequestCheckState(int nItem) const;

    HWND m_hList = nullptr;
    std::function<UINT(int)> m_itemState;
    bool m_bCheckBoxes = false;
    int m_nItems = 0;
    std::vector<Column> m_columns;
    mutable int m_nRequestDepth = 0;
};
