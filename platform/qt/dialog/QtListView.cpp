/*
 * Turns a QTableView into a report-style list: read-only, no grid, no vertical header, fixed row
 * heights fitted to the font, and left-aligned headings with columns the user can resize. Left
 * clicks and double clicks are passed to optional callbacks after the table has processed them.
 */
#include "platform/qt/dialog/QtListView.h"

#include <QEvent>
#include <QHeaderView>
#include <QMouseEvent>

namespace {

// Space above and below the text of a row.
constexpr int kRowPadding = 4;

} // namespace

QtListView::QtListView(QWidget* pParent) : QTableView(pParent) {
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setShowGrid(false);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    verticalHeader()->hide();
    // A minimum of 1 keeps a small font's row height, set in FitRowHeight, from being raised to
    // the header's default minimum.
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // For example, a font 13 pixels high gives rows of 17 pixels.
    FitRowHeight();
}

// An empty body turns off the table's type-ahead jump to a matching row.
void QtListView::keyboardSearch(const QString& /*search*/) {}

void QtListView::mouseReleaseEvent(QMouseEvent* pEvent) {
    // The base handler runs first, so the selection and current index already reflect the click
    // when the callback reads them.
    QTableView::mouseReleaseEvent(pEvent);
    if (pEvent->button() == Qt::LeftButton && onLeftClick)
        onLeftClick(pEvent->position().toPoint(), pEvent->modifiers());
}

void QtListView::mouseDoubleClickEvent(QMouseEvent* pEvent) {
    QTableView::mouseDoubleClickEvent(pEvent);
    if (pEvent->button() == Qt::LeftButton && onLeftDoubleClick)
        onLeftDoubleClick(pEvent->position().toPoint(), pEvent->modifiers());
}

void QtListView::changeEvent(QEvent* pEvent) {
    QTableView::changeEvent(pEvent);
    // Fixed-size rows do not follow the font by themselves, so their height is fitted again on
    // each font change.
    if (pEvent->type() == QEvent::FontChange) FitRowHeight();
}

void QtListView::FitRowHeight() {
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + kRowPadding);
}
