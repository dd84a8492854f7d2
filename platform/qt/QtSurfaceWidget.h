#pragma once
// The widget of a plain window: shows the window's client surface, after letting the window
// paint the parts marked for WM_PAINT.
#include "platform/window/NativeWindow.h"
#include <QWidget>

class QtSurfaceWidget : public QWidget {
public:
    QtSurfaceWidget(QWidget* pParent, Qt::WindowFlags flags);
    // The window whose surface is shown; null once the window is destroyed.
    void SetWindow(NativeWindow* pWindow) { m_pWindow = pWindow; }

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    NativeWindow* m_pWindow = nullptr;
};
