/*
 * Works out where top-level frames sit. The frame size is taken from the window itself once the
 * window manager has framed it, else borrowed from any visible framed window. Top-left corners are
 * then clamped, or centred on a target, within a screen's available area.
 */
#include "platform/qt/QtWindowPlacement.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

QSize WindowFrameExtra() {
    for (const QWidget* pWindow : QApplication::topLevelWidgets()) {
        if (!pWindow->isVisible()) continue;
        // Windows not yet framed by the window manager report equal sizes and are skipped; the
        // first real difference found is used.
        const QSize extra = pWindow->frameGeometry().size() - pWindow->size();
        if (extra.width() > 0 || extra.height() > 0) return extra;
    }
    return QSize(0, 0);
}

QSize FrameExtraOf(const QWidget& window) {
    const QSize extra = window.frameGeometry().size() - window.size();
    return extra.width() > 0 || extra.height() > 0 ? extra : WindowFrameExtra();
}

QPoint FramePositionInside(QPoint topLeft, QSize frame, const QRect& area) {
    if (area.isEmpty()) return topLeft;
    // Example: area x 0..1920, frame width 400 gives nRight 1520; x 1700 becomes 1520, x -50
    // becomes 0. Taking max after min lets the left and top edges win when the frame is larger
    // than the area.
    const int nRight = area.x() + area.width() - frame.width();
    const int nBottom = area.y() + area.height() - frame.height();
    return QPoint(std::max(std::min(topLeft.x(), nRight), area.x()),
                  std::max(std::min(topLeft.y(), nBottom), area.y()));
}

QPoint CentredFramePosition(const QRect& target, QSize frame, const QRect& area) {
    // Integer halving; a frame larger than the target gives a corner above and left of the
    // target's.
    const QPoint topLeft(target.x() + (target.width() - frame.width()) / 2,
                         target.y() + (target.height() - frame.height()) / 2);
    return FramePositionInside(topLeft, frame, area);
}

QRect AvailableScreenArea(const QWidget& widget) {
    const QScreen* pScreen = widget.screen();
    return pScreen != nullptr ? pScreen->availableGeometry() : QRect();
}
