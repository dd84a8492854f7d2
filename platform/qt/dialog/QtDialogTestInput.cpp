/*
 * Drives dialogs and controls in tests through real Qt events. Each call finds the widget behind a
 * live window and sends mouse, drag-and-drop or key events to the deepest widget that would get
 * them. It can also read back what Qt shows: fonts, list cells, cursors, icons and the active
 * modal message box or file dialog. RunLater and RunWhenModal schedule code from the event loop,
 * so a test can answer a modal box that blocks the call that opened it.
 */
#include "platform/qt/dialog/QtDialogTestInput.h"

#include "platform/qt/QtNativeWindow.h"
#include "platform/qt/QtTestInput.h"
#include "platform/window/WindowSystem.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCursor>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>

#include <initializer_list>
#include <memory>

// Qt's own hook for test input through the window system (as its test library uses).
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
                                      Qt::MouseButtons state, Qt::MouseButton button,
                                      QEvent::Type type, Qt::KeyboardModifiers mods, int timestamp);

namespace {

QWidget* LiveWidget(CWnd* pWnd) {
    // Liveness is checked before the widget lookup, so a destroyed window gives null rather than a
    // stale widget.
    if (pWnd == nullptr || !WindowSystem::IsLive(pWnd->GetSafeHwnd())) return nullptr;
    return QtNativeWindow::WidgetOf(pWnd->GetSafeHwnd());
}

void SendButton(QWidget* pTarget, QEvent::Type type, QPoint local, QPoint global) {
    // Only the left button is simulated; it is held during press and double-click and released
    // otherwise.
    const Qt::MouseButtons buttons =
        type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick
            ? Qt::MouseButtons(Qt::LeftButton)
            : Qt::NoButton;
    // The scene position is relative to the top-level window, as Qt expects for a mouse event.
    const QPointF scene = pTarget->window()->mapFromGlobal(QPointF(global));
    QMouseEvent event(type, QPointF(local), scene, QPointF(global), Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(pTarget, &event);
}

QWidget* ActiveModal() {
    return QApplication::activeModalWidget();
}

CRect ToCRect(const QRect& rect) {
    return CRect(rect.x(), rect.y(), rect.x() + rect.width(), rect.y() + rect.height());
}

// Sends the left-button events in turn to the child under the client point, with the cursor
// moved there first; a target that a handler destroyed gets none of the rest.
bool SendButtons(CWnd* pWnd, CPoint client, std::initializer_list<QEvent::Type> types) {
    QWidget* pWidget = LiveWidget(pWnd);
    if (pWidget == nullptr) return false;
    const QPoint point(client.x, client.y);
    // The deepest visible child under the point gets the event; with none, the window's own widget
    // does.
    QWidget* pTarget = pWidget->childAt(point);
    if (pTarget == nullptr) pTarget = pWidget;
    const QPoint local = pTarget->mapFrom(pWidget, point);
    const QPoint global = pWidget->mapToGlobal(point);
    QtTestInput::SetCursorPos(CPoint(global.x(), global.y()));
    // QPointer turns null if a handler deletes the target, which ends delivery of the remaining
    // events.
    QPointer<QWidget> target = pTarget;
    for (const QEvent::Type type : types)
        if (target) SendButton(target, type, local, global);
    return true;
}

} // namespace

namespace QtDialogTestInput {

bool Click(CWnd* pWnd, CPoint client) {
    return SendButtons(pWnd, client, {QEvent::MouseButtonPress, QEvent::MouseButtonRelease});
}

bool DoubleClick(CWnd* pWnd, CPoint client) {
    return SendButtons(pWnd, client,
                       {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                        QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease});
}

bool DropFiles(CWnd* pWnd, CPoint client, const std::vector<std::string>& paths) {
    QWidget* pWidget = LiveWidget(pWnd);
    if (pWidget == nullptr) return false;
    const QPoint point(client.x, client.y);
    // Qt offers a drop to the deepest widget under it that takes drops, then to its parents.
    QWidget* pTarget = pWidget->childAt(point);
    if (pTarget == nullptr) pTarget = pWidget;
    // Walks up to the nearest ancestor that accepts drops; with none, the drop fails.
    while (pTarget != nullptr && !pTarget->acceptDrops())
        pTarget = pTarget->parentWidget();
    if (pTarget == nullptr) return false;
    QMimeData data;
    QList<QUrl> urls;
    for (const std::string& path : paths)
        urls.push_back(QUrl::fromLocalFile(QString::fromStdString(path)));
    data.setUrls(urls);
    const QPointF local = pTarget->mapFrom(pWidget, QPointF(point));
    QDragEnterEvent enter(local.toPoint(), Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(pTarget, &enter);
    // The drop follows only an accepted enter event, as Qt does for a real drag.
    if (!enter.isAccepted()) return false;
    QDropEvent drop(local, Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(pTarget, &drop);
    return drop.isAccepted();
}

bool AnotherWindowTakesInput() {
    class Probe : public QWidget {
    public:
        bool bPressed = false;

    protected:
        void mousePressEvent(QMouseEvent* /*pEvent*/) override { bPressed = true; }
    };
    Probe probe;
    probe.resize(40, 40);
    probe.show();
    // Lets the show take effect; a probe that gets no native window counts as not taking input.
    QCoreApplication::processEvents();
    if (probe.windowHandle() == nullptr) return false;
    const QPointF local(20, 20);
    const QPointF global = probe.mapToGlobal(local);
    // Through the window system, where modal windows block input to the windows they cover.
    qt_handleMouseEvent(probe.windowHandle(), local, global, Qt::LeftButton, Qt::LeftButton,
                        QEvent::MouseButtonPress, Qt::NoModifier, 0);
    qt_handleMouseEvent(probe.windowHandle(), local, global, Qt::NoButton, Qt::LeftButton,
                        QEvent::MouseButtonRelease, Qt::NoModifier, 0);
    QCoreApplication::processEvents();
    return probe.bPressed;
}

bool PressKey(CWnd* pWnd, int nVirtKey) {
    QWidget* pWidget = LiveWidget(pWnd);
    if (pWidget == nullptr) return false;
    // Window activation, the window layer's focus and Qt's focus are all set, then processEvents
    // lets the focus events settle before the keys go out.
    pWidget->activateWindow();
    pWnd->SetFocus();
    pWidget->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    if (!QtTestInput::SendKey(nVirtKey, true)) return false;
    // The release is sent only after the press succeeded.
    return QtTestInput::SendKey(nVirtKey, false);
}

bool CloseBox(CWnd* pWnd) {
    QWidget* pWidget = LiveWidget(pWnd);
    if (pWidget == nullptr) return false;
    // close() goes through the window's close handling, as the close box does, rather than
    // destroying it.
    pWidget->window()->close();
    return true;
}

std::string FontFamily(CWnd* pWnd) {
    QWidget* pWidget = LiveWidget(pWnd);
    if (pWidget == nullptr) return std::string();
    // QFontInfo gives the family actually resolved, which differs from the requested one when that
    // family is not installed.
    return QFontInfo(pWidget->font()).family().toStdString();
}

std::string ListCellText(CWnd* pList, int nItem, int nSubItem) {
    // qobject_cast yields null for a widget that is not an item view.
    auto* pView = qobject_cast<QAbstractItemView*>(LiveWidget(pList));
    if (pView == nullptr || pView->model() == nullptr) return std::string();
    const QModelIndex index = pView->model()->index(nItem, nSubItem);
    return pView->model()->data(index, Qt::DisplayRole).toString().toStdString();
}

bool ListRowHasCheckBox(CWnd* pList, int nItem, bool* pbChecked) {
    auto* pView = qobject_cast<QAbstractItemView*>(LiveWidget(pList));
    if (pView == nullptr || pView->model() == nullptr) return false;
    const QVariant state =
        pView->model()->data(pView->model()->index(nItem, 0), Qt::CheckStateRole);
    // An invalid value means the model gives that row no check state.
    if (!state.isValid()) return false;
    if (pbChecked != nullptr) *pbChecked = state.value<Qt::CheckState>() == Qt::Checked;
    return true;
}

bool BusyCursorShown() {
    const QCursor* pCursor = QApplication::overrideCursor();
    return pCursor != nullptr && pCursor->shape() == Qt::WaitCursor;
}

bool HasWindowIcon(CWnd* pWnd) {
    QWidget* pWidget = LiveWidget(pWnd);
    return pWidget != nullptr && !pWidget->window()->windowIcon().isNull();
}

void RunLater(int ms, std::function<void()> fn) {
    // Negative delays become 0; the timer is bound to the application object, so it is dropped
    // with it.
    QTimer::singleShot(std::max(ms, 0), QCoreApplication::instance(), std::move(fn));
}

void RunWhenModal(std::function<void()> fn) {
    // The function captures the shared pointer that holds it; this cycle keeps it alive between
    // retries until it is cleared. 500 retries at 20 ms is the 10 s limit.
    const auto tryNow = std::make_shared<std::function<void(int)>>();
    *tryNow = [tryNow, fn = std::move(fn)](int nLeft) {
        if (ActiveModal() != nullptr || nLeft == 0) {
            fn();
            *tryNow = nullptr; // the cycle through the capture ends here
            return;
        }
        RunLater(20, [tryNow, nLeft] {
            // An emptied function means fn has already run, so late timers do nothing.
            if (*tryNow) (*tryNow)(nLeft - 1);
        });
    };
    RunLater(20, [tryNow] { (*tryNow)(500); });
}

std::string ActiveMessageBoxText() {
    auto* pBox = qobject_cast<QMessageBox*>(ActiveModal());
    return pBox != nullptr ? pBox->text().toStdString() : std::string();
}

std::string ActiveMessageBoxTitle() {
    auto* pBox = qobject_cast<QMessageBox*>(ActiveModal());
    return pBox != nullptr ? pBox->windowTitle().toStdString() : std::string();
}

std::string ActiveMessageBoxIcon() {
    auto* pBox = qobject_cast<QMessageBox*>(ActiveModal());
    if (pBox == nullptr) return std::string();
    // Any other icon, NoIcon included, reports "none".
    switch (pBox->icon()) {
    case QMessageBox::Warning:
        return "warning";
    case QMessageBox::Critical:
        return "error";
    case QMessageBox::Information:
        return "information";
    case QMessageBox::Question:
        return "question";
    default:
        return "none";
    }
}

bool ActiveModalFrame(CRect* pFrame) {
    QWidget* pModal = ActiveModal();
    if (pModal == nullptr) return false;
    *pFrame = ToCRect(pModal->frameGeometry());
    return true;
}

std::string ActiveFileDialogFilters() {
    auto* pDialog = qobject_cast<QFileDialog*>(ActiveModal());
    // ";;" matches the separator in Qt's filter strings.
    return pDialog != nullptr ? pDialog->nameFilters().join(QStringLiteral(";;")).toStdString()
                              : std::string();
}

bool ChooseFileInActiveDialog(const std::string& path) {
    auto* pDialog = qobject_cast<QFileDialog*>(ActiveModal());
    if (pDialog == nullptr) return false;
    // As a user would: go to the file's folder, type its name, press the accept button.
    const QFileInfo file(QString::fromStdString(path));
    pDialog->setDirectory(file.absolutePath());
    // Needs a child line edit with that object name; a dialog without one gets no choice and the
    // call returns false.
    auto* pNameEdit = pDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (pNameEdit == nullptr) return false;
    pNameEdit->setText(file.fileName());
    // Accepts synchronously, so the dialog has finished when this returns.
    QMetaObject::invokeMethod(pDialog, "accept", Qt::DirectConnection);
    return true;
}

bool DismissActiveModal() {
    // Message boxes are checked first because a QMessageBox is also a QDialog; they end with Ok,
    // while other dialogs are rejected.
    if (auto* pBox = qobject_cast<QMessageBox*>(ActiveModal())) {
        pBox->done(QMessageBox::Ok);
        return true;
    }
    if (auto* pDialog = qobject_cast<QDialog*>(ActiveModal())) {
        pDialog->reject();
        return true;
    }
    return false;
}

} // namespace QtDialogTestInput
