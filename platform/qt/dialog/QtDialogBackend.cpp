/*
 * Provides dialog services on the Qt widget found for each window handle; a handle that is not a
 * live window is ignored. Modal loops nest: RunModalLoop records its loop in m_loops and runs a
 * nested QEventLoop until its done flag is set or its window goes, then removes the record.
 * WakeModalLoops lets code that has just set a flag or destroyed a window end matching loops at
 * once rather than at the next 50 ms check.
 */
#include "platform/qt/dialog/QtDialogBackend.h"

#include "platform/dialog/Icons.h"
#include "platform/qt/QtNativeWindow.h"
#include "platform/qt/dialog/QtDialogFont.h"
#include "platform/window/WindowFunctions.h"

#include <QApplication>
#include <QEventLoop>
#include <QIcon>
#include <QPixmap>
#include <QTimer>
#include <algorithm>

namespace {

// How often a modal loop checks, besides being woken, whether its window still exists.
constexpr int kModalCheckMs = 50;

QWidget* WidgetOfWindow(HWND hWnd) {
    return IsWindow(hWnd) ? QtNativeWindow::WidgetOf(hWnd) : nullptr;
}

void AddIconImages(QIcon& icon, HICON hIcon) {
    if (hIcon == nullptr) return;
    // Each non-empty image becomes a separate pixmap in one QIcon, so Qt can choose the size it
    // needs.
    for (const PixelSurface& image : hIcon->images) {
        if (!image.IsEmpty()) icon.addPixmap(QPixmap::fromImage(ImageOf(image)));
    }
}

} // namespace

DialogBaseUnits QtDialogBackend::MeasureFont(const CString& fontName, int nPointSize) {
    return BaseUnitsOf(DialogFont(fontName, nPointSize));
}

void QtDialogBackend::SetFont(HWND hWnd, const CString& fontName, int nPointSize) {
    if (QWidget* pWidget = WidgetOfWindow(hWnd)) pWidget->setFont(DialogFont(fontName, nPointSize));
}

void QtDialogBackend::SetIcons(HWND hWnd, HICON hBigIcon, HICON hSmallIcon) {
    QWidget* pWidget = WidgetOfWindow(hWnd);
    if (pWidget == nullptr) return;
    QIcon icon;
    AddIconImages(icon, hBigIcon);
    // The same handle passed for both sizes is added only once.
    if (hSmallIcon != hBigIcon) AddIconImages(icon, hSmallIcon);
    pWidget->window()->setWindowIcon(icon);
}

bool QtDialogBackend::IsMinimized(HWND hWnd) {
    QWidget* pWidget = WidgetOfWindow(hWnd);
    return pWidget != nullptr && pWidget->window()->isMinimized();
}

void QtDialogBackend::MakeModal(HWND hWnd) {
    QWidget* pWidget = WidgetOfWindow(hWnd);
    // Modal to its own window hierarchy: the owner (if any) waits, while other top-level windows
    // of the program (an inspector beside the main dialog) keep taking input.
    if (pWidget != nullptr && pWidget->isWindow()) pWidget->setWindowModality(Qt::WindowModal);
}

void QtDialogBackend::RunModalLoop(HWND hWnd, const bool& bDone) {
    // Returns at once without a Qt application, with the flag already set, or for a window that no
    // longer exists.
    if (QCoreApplication::instance() == nullptr || bDone || !IsWindow(hWnd)) return;
    QEventLoop loop;
    // The record lives on this stack frame and is erased from m_loops before returning, so
    // WakeModalLoops never sees it after the frame ends.
    ModalLoop modal{&loop, hWnd, &bDone};
    m_loops.push_back(&modal);
    QTimer check;
    check.setInterval(kModalCheckMs);
    // The timer ends the loop even when nothing calls WakeModalLoops after setting the flag or
    // destroying the window.
    QObject::connect(&check, &QTimer::timeout, &loop, [&modal] {
        if (*modal.pbDone || !IsWindow(modal.hWnd)) modal.pLoop->quit();
    });
    check.start();
    loop.exec(QEventLoop::DialogExec);
    m_loops.erase(std::remove(m_loops.begin(), m_loops.end(), &modal), m_loops.end());
}

void QtDialogBackend::WakeModalLoops() {
    for (ModalLoop* pModal : m_loops) {
        // Every loop whose condition holds is told to quit, not only the innermost; an outer one
        // returns only after the inner loops above it have unwound.
        if (*pModal->pbDone || !IsWindow(pModal->hWnd)) pModal->pLoop->quit();
    }
}

void QtDialogBackend::BeginWaitCursor() {
    // Qt stacks override cursors, so each BeginWaitCursor needs its own EndWaitCursor.
    if (QCoreApplication::instance() != nullptr)
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void QtDialogBackend::EndWaitCursor() {
    if (QCoreApplication::instance() != nullptr) QApplication::restoreOverrideCursor();
}
