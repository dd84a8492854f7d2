#pragma once
// The widget of a list view: a table with one row per item, fixed row heights, no editing and
// no type-ahead search (an owner-data list has no texts of its own to search). It reports left
// clicks once it has handled them.
#include <QTableView>
#include <functional>

class QtListView : public QTableView {
public:
    explicit QtListView(QWidget* pParent);

    // Told of every left-button release on the rows' area, after the view has handled it, with
    // the point in viewport coordinates.
    std::function<void(QPoint ptViewport, Qt::KeyboardModifiers modifiers)> onLeftClick;

    // Told of every left-button double click on the rows' area, after the view has handled it.
    std::function<void(QPoint ptViewport, Qt::KeyboardModifiers modifiers)> onLeftDoubleClick;

    void keyboardSearch(const QString& search) override;

protected:
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    void changeEvent(QEvent* pEvent) override;

private:
    void FitRowHeight();
};
