/*
 * Wraps a QPushButton as a native window. The window's text and style are copied onto the widget
 * when they change. Qt's clicked signal is turned into BM_CLICK sent to this window, and
 * QtButtonProc passes that message to the shared button processing.
 */
#include "platform/qt/dialog/QtButtonWindow.h"

#include "platform/dialog/ControlWindowProcs.h"
#include "platform/dialog/DialogTypes.h"
#include "platform/window/WindowFunctions.h"
#include "platform/window/WindowSystem.h"

#include <QPushButton>

QtButtonWindow::QtButtonWindow(const WindowCreateParams& params, QPushButton* pButton)
    : QtNativeWindow(params, pButton), m_pButton(pButton) {
    pButton->setText(QString::fromStdString(params.windowName.str()));
    // With auto-default off, only the BS_DEFPUSHBUTTON style set in ApplyStyle makes this the
    // default button.
    pButton->setAutoDefault(false);
    ApplyStyle();
    QObject::connect(pButton, &QPushButton::clicked, this, [this] {
        WindowSystem::Scope scope;
        SendMessage(this, BM_CLICK, 0, 0);
    });
}

void QtButtonWindow::TextChanged() {
    // m_pButton is used only while Widget() still reports a widget.
    if (Widget() != nullptr) m_pButton->setText(QString::fromStdString(Text().str()));
}

void QtButtonWindow::StyleChanged(DWORD oldStyle) {
    // Base handling runs first; ApplyStyle then reads the updated Style() for the enabled and
    // default states.
    QtNativeWindow::StyleChanged(oldStyle);
    ApplyStyle();
}

void QtButtonWindow::ApplyStyle() {
    if (Widget() == nullptr) return;
    m_pButton->setEnabled((Style() & WS_DISABLED) == 0);
    // The whole type field is compared, so any other button type clears the default state.
    m_pButton->setDefault((Style() & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
}

LRESULT QtButtonProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Only BM_CLICK goes to the shared button procedure; all other messages take the Qt control
    // path.
    if (message == BM_CLICK) return ButtonWindowProc(hWnd, message, wParam, lParam);
    return QtControlProc(hWnd, message, wParam, lParam);
}
