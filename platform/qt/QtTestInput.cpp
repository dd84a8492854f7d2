/*
 * Synthesises test input: window-message terms (messages, MK_ flags, virtual keys, client and
 * screen points) become Qt mouse, wheel and key events for the widget of a live window, so they
 * pass through that window's event filter like real input. Mouse and wheel events are delivered
 * synchronously with sendEvent. Keys go through qt_handleKeyEvent to the top-level QWindow, which
 * also updates Qt's keyboard state. The remaining functions report frame and screen geometry in
 * CRect form.
 */
#include "platform/qt/QtTestInput.h"

#include "platform/qt/QtInputMapping.h"
#include "platform/qt/QtNativeWindow.h"
#include "platform/window/WindowSystem.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QWheelEvent>
#include <QWindow>

// Qt's own entry for key input from the window system (exported by QtGui for its test library):
// unlike a sent QKeyEvent it also updates the keyboard state that GetAsyncKeyState reads.
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* w, QEvent::Type t, int k, Qt::KeyboardModifiers mods,
                                    const QString& text, bool autorep, ushort count);

namespace {

CRect ToCRect(const QRect& rect) {
    // The reverse of a size-based rectangle: QRect(10, 20, 100, 50) becomes CRect(10, 20, 110,
    // 70).
    return CRect(rect.x(), rect.y(), rect.x() + rect.width(), rect.y() + rect.height());
}

Qt::MouseButtons ButtonsOf(UINT flags) {
    Qt::MouseButtons buttons;
    if (flags & MK_LBUTTON) buttons |= Qt::LeftButton;
    if (flags & MK_RBUTTON) buttons |= Qt::RightButton;
    if (flags & MK_MBUTTON) buttons |= Qt::MiddleButton;
    return buttons;
}

Qt::KeyboardModifiers ModifiersOf(UINT flags) {
    Qt::KeyboardModifiers modifiers;
    if (flags & MK_SHIFT) modifiers |= Qt::ShiftModifier;
    if (flags & MK_CONTROL) modifiers |= Qt::ControlModifier;
    return modifiers;
}

// Only modifier keys map to a modifier, so the modifier set of a key event can include or drop the
// key being pressed or released.
Qt::KeyboardModifier ModifierOfKey(int nVirtKey) {
    switch (nVirtKey) {
    case VK_CONTROL:
        return Qt::ControlModifier;
    case VK_SHIFT:
        return Qt::ShiftModifier;
    case VK_MENU:
        return Qt::AltModifier;
    default:
        return Qt::NoModifier;
    }
}

QWidget* LiveWidget(CWnd* pWnd) {
    // Liveness is checked before the handle is used; a null or destroyed window gives null.
    if (pWnd == nullptr || !WindowSystem::IsLive(pWnd->m_hWnd)) return nullptr;
    return QtNativeWindow::WidgetOf(pWnd->m_hWnd);
}

} // namespace

namespace QtTestInput {

bool SendMouse(CWnd* pWnd, UINT message, CPoint client, UINT flags) {
    QWidget* pWidget = LiveWidget(pWnd);
    if (pWidget == nullptr) return false;
    QEvent::Type type = QEvent::MouseMove;
    Qt::MouseButton button = Qt::NoButton;
    switch (message) {
    case WM_MOUSEMOVE:
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        button = Qt::LeftButton;
        break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        button = Qt::RightButton;
        break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        button = Qt::MiddleButton;
        break;
    default:
        return false;
    }
    Qt::MouseButtons buttons = ButtonsOf(flags);
    // The buttons state describes the moment after the event: a press includes its button and a
    // release excludes it. For example, WM_LBUTTONUP with MK_LBUTTON | MK_RBUTTON reports only the
    // right button held.
    if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN) {
        type = QEvent::MouseButtonPress;
        buttons |= button;
    } else if (message != WM_MOUSEMOVE) {
        type = QEvent::MouseButtonRelease;
        buttons &= ~Qt::MouseButtons(button);
    }
    const QPointF local(client.x, client.y);
    const QPointF global = pWidget->mapToGlobal(local);
    // The scene position is relative to the widget's top-level window, derived through the global
    // point.
    const QPointF scene = pWidget->window()->mapFromGlobal(global);
    QMouseEvent event(type, local, scene, global, button, buttons, ModifiersOf(flags));
    // Synchronous: returns after the filter and the widget have handled the event.
    QApplication::sendEvent(pWidget, &event);
    return true;
}

bool SendWheel(CWnd* pWnd, short delta, CPoint screen, UINT flags) {
    QWidget* pWidget = LiveWidget(pWnd);
    if (pWidget == nullptr) return false;
    const QPointF global(screen.x, screen.y);
    // The wheel position is given on screen, so the local position is derived from it.
    const QPointF local = pWidget->mapFromGlobal(global);
    // Vertical angle delta only, with no pixel delta, no scroll phase and no inversion.
    QWheelEvent event(local, global, QPoint(), QPoint(0, delta), ButtonsOf(flags),
                      ModifiersOf(flags), Qt::NoScrollPhase, false);
    QApplication::sendEvent(pWidget, &event);
    return true;
}

void SetCursorPos(CPoint screen) {
    QCursor::setPos(screen.x, screen.y);
    // The move this makes reaches the window under the cursor now, as a user's move would.
    QCoreApplication::processEvents();
}

bool SendKey(int vKey, bool bDown) {
    const int nQtKey = QtKeyOf(vKey);
    if (nQtKey == 0) return false;
    QWidget* pTarget = QApplication::focusWidget();
    // With no Qt focus widget, the window system's focus window supplies the target.
    if (pTarget == nullptr) {
        if (HWND hFocus = WindowSystem::Focus()) pTarget = QtNativeWindow::WidgetOf(hFocus);
    }
    if (pTarget == nullptr || pTarget->window()->windowHandle() == nullptr) return false;
    // Starts from Qt's current modifier state and applies this key: pressing VK_CONTROL reports
    // ControlModifier, and releasing it reports the set without it.
    Qt::KeyboardModifiers modifiers = QGuiApplication::queryKeyboardModifiers();
    const Qt::KeyboardModifier modifier = ModifierOfKey(vKey);
    if (bDown)
        modifiers |= modifier;
    else
        modifiers &= ~Qt::KeyboardModifiers(modifier);
    // Delivered to the top-level window handle, with empty text and no auto-repeat.
    qt_handleKeyEvent(pTarget->window()->windowHandle(),
                      bDown ? QEvent::KeyPress : QEvent::KeyRelease, nQtKey, modifiers, QString(),
                      false, 1);
    return true;
}

bool WindowFrame(CWnd* pWnd, CRect* pFrame) {
    if (pWnd == nullptr || !WindowSystem::IsLive(pWnd->GetSafeHwnd())) return false;
    QWidget* pWidget = QtNativeWindow::WidgetOf(pWnd->GetSafeHwnd());
    if (pWidget == nullptr) return false;
    *pFrame = ToCRect(pWidget->window()->frameGeometry());
    return true;
}

CRect AvailableScreenRect() {
    // Only the primary screen is used; with no screen the result is an empty rectangle.
    const QScreen* pScreen = QGuiApplication::primaryScreen();
    return pScreen != nullptr ? ToCRect(pScreen->availableGeometry()) : CRect();
}

} // namespace QtTestInput
