/*
 * Draws a strip of ticks and labels along one edge of the InspectorView, in millimetres, inches or
 * plain dots, and repaints on each ViewMoved and each change of unit. Every paint works out the
 * scale from two viewport pixels the view maps to dots, shifts the start by the ruler's offset
 * from the viewport, and leaves the tick positions and labels to RulerTicks.
 */
#include "inspectorwindow/Ruler.h"

#include "inspect/RulerTicks.h"
#include "inspectorwindow/InspectorView.h"

#include <QPainter>

#include <cmath>

namespace {

// The strip's fixed width or height in pixels; major ticks span all of it, minor ones a quarter
// (5).
constexpr int kThickness = 20;
// Labelled ticks at least this many logical pixels apart.
constexpr double kMinLabelGap = 60;

} // namespace

Ruler::Ruler(Qt::Orientation orientation, InspectorView* pView, QWidget* pParent)
    : QWidget(pParent), m_orientation(orientation), m_pView(pView) {
    if (orientation == Qt::Horizontal)
        setFixedHeight(kThickness);
    else
        setFixedWidth(kThickness);
    connect(pView, &InspectorView::ViewMoved, this, qOverload<>(&QWidget::update));
}

void Ruler::SetUnit(Unit unit) {
    m_unit = unit;
    update();
}

QSize Ruler::sizeHint() const {
    return {kThickness, kThickness};
}

void Ruler::paintEvent(QPaintEvent* /*pEvent*/) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    painter.setPen(palette().windowText().color());
    const ViewRenderer* pRenderer = m_pView->Renderer();
    if (pRenderer == nullptr) return;
    const bool bHorizontal = m_orientation == Qt::Horizontal;
    const int nDpi = bHorizontal ? pRenderer->Job().nDpiX : pRenderer->Job().nDpiY;
    // Dots per unit shown: per mm or per inch, or dots themselves without a resolution.
    const double dDotsPerUnit = nDpi <= 0 ? 1.0 : (m_unit == Unit::Inch ? nDpi : nDpi / 25.4);
    // Mapping viewport pixels (0, 0) and (1, 1) gives the dots one pixel spans on each axis; e.g.
    // at 300 dpi in mm, 11.81 dots per mm over 0.5 dots per pixel gives 23.6 pixels per mm.
    const QPointF origin = m_pView->DotAt({0, 0});
    const QPointF unitAway = m_pView->DotAt({1, 1});
    const double dDotsPerPixel =
        bHorizontal ? unitAway.x() - origin.x() : unitAway.y() - origin.y();
    // Also rejects NaN; a zero, negative or undefined span leaves only the background drawn.
    if (!(dDotsPerPixel > 0)) return;
    const double dPixelsPerUnit = dDotsPerUnit / dDotsPerPixel;
    const double dStart = (bHorizontal ? origin.x() : origin.y()) / dDotsPerUnit;
    const int nLength = bHorizontal ? width() : height();
    // Where the view starts relative to the ruler (the left ruler sits beside the view).
    const int nOffset =
        bHorizontal
            ? m_pView->viewport()->mapTo(window(), QPoint()).x() - mapTo(window(), QPoint()).x()
            : m_pView->viewport()->mapTo(window(), QPoint()).y() - mapTo(window(), QPoint()).y();
    // The ruler shows the units before the view too, where it reaches further.
    const double dFirst = dStart - nOffset / dPixelsPerUnit;
    // Tick positions come back as pixels along this ruler, starting at its own edge.
    for (const RulerTick& tick : RulerTicks(dFirst, dPixelsPerUnit, nLength, kMinLabelGap)) {
        const double dPos = tick.dPixel;
        const int nTick = tick.bMajor ? kThickness : kThickness / 4;
        const QString sLabel = QString::fromStdString(tick.sLabel);
        if (bHorizontal) {
            painter.drawLine(QPointF(dPos, kThickness - nTick), QPointF(dPos, kThickness));
            if (tick.bMajor) painter.drawText(QPointF(dPos + 2, 10), sLabel);
        } else {
            painter.drawLine(QPointF(kThickness - nTick, dPos), QPointF(kThickness, dPos));
            // Vertical labels are drawn rotated 90 degrees about a point 10 pixels in from the
            // edge, so they read downward along the strip, and save/restore keeps the rotation
            // from reaching the next tick.
            if (tick.bMajor) {
                painter.save();
                painter.translate(10, dPos + 2);
                painter.rotate(90);
                painter.drawText(QPointF(0, 0), sLabel);
                painter.restore();
            }
        }
    }
}
