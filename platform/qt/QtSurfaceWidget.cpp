#include "platform/qt/QtSurfaceWidget.h"

#include "platform/window/WindowSystem.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>

QtSurfaceWidget::QtSurfaceWidget(QWidget* pParent, Qt::WindowFlags flags)
    : QWidget(pParent, flags) {
    // Every pixel comes from the surface: Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
}

void QtSurfaceWidget::paintEvent(QPaintEvent* pEvent) {
    if (m_pWindow != nullptr) {
        WindowSystem::Scope scope;
        WindowSystem::PaintPending(m_pWindow);
    }
    QPainter painter(this);
    if (m_pWindow == nullptr) {
        painter.fillRect(pEvent->rect(), palette().window());
        return;
    }
    const PixelSurface& surface = *m_pWindow->Surface();
    if (!surface.IsEmpty()) {
        const QImage image(reinterpret_cast<const uchar*>(surface.pixels.data()), surface.width,
                           surface.height, static_cast<qsizetype>(surface.stride) * 4,
                           QImage::Format_RGB32);
        painter.drawImage(QPoint(0, 0), image);
    }
    // Any part of the widget beyond the surface (only between a resize and its WM_SIZE).
    const QRegion uncovered = QRegion(rect()) - QRegion(0, 0, surface.width, surface.height);
    for (const QRect& rc : uncovered)
        painter.fillRect(rc, palette().window());
}
