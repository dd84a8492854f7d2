// The layout maths of the image view: the canvas laid out for the zoom, physical coordinates to
// canvas pixels and back, markers, and distances for hit tests.
#include "view/PlatformUI.h"

#include "platform/base/Truncate.h"
#include "view/ViewMetrics.h"

#include <algorithm>
#include <cmath>
#include <limits>

using ViewMetrics::kBoxHalf;
using ViewMetrics::kMaxZoom;
using ViewMetrics::kMinZoom;

namespace {
// newSize / oldSize as a zoom ratio; 1 when there was no old size to compare with.
double SizeRatio(LONG nNew, LONG nOld) {
    return nOld > 0 ? static_cast<double>(nNew) / static_cast<double>(nOld) : 1.0;
}

// Pixels per physical unit; 0 when the physical extent is not a positive number.
double PixelsPerUnit(LONG nPixels, double dUnits) {
    return dUnits > 0.0 && std::isfinite(dUnits) ? nPixels / dUnits : 0.0;
}
} // namespace

void PlatformUI::UpdateCanvas() {
    if (GetSafeHwnd() == nullptr) return;
    if (m_pViewDC == nullptr) m_pViewDC = GetDC();
    if (m_pViewDC == nullptr) return;
    GetClientRect(&m_rcClient);
    const LONG nClientWidth = m_rcClient.Width();
    const LONG nClientHeight = m_rcClient.Height();
    m_rcScaled.SetRect(0, 0, TruncToInt(nClientWidth * m_dZoom),
                       TruncToInt(nClientHeight * m_dZoom));
    m_dPixPerUnitY = PixelsPerUnit(m_rcScaled.Height(), m_dPhysHeight);
    m_dPixPerUnitX = PixelsPerUnit(m_rcScaled.Width(), m_dPhysWidth);

    // The canvas follows the client size: after the control was resized the old viewport size
    // would give a canvas smaller than the new client area.
    const CSize newSize(m_rcScaled.Width(), m_rcScaled.Height());
    CSize oldSize;
    if (!m_canvas.HasDC()) {
        m_rcView.SetRect(0, 0, nClientWidth, nClientHeight);
        m_canvas.CreateForSize(m_pViewDC, newSize.cx, newSize.cy);
        oldSize = newSize;
    } else {
        oldSize = m_canvas.GetSize();
        m_canvas.CreateForSize(m_pViewDC, newSize.cx, newSize.cy);
    }
    const double dRatioX = SizeRatio(newSize.cx, oldSize.cx);
    const double dRatioY = SizeRatio(newSize.cy, oldSize.cy);

    CPoint ptOffset(0, 0);
    CPoint ptCursor;
    if (GetCursorPos(&ptCursor)) {
        ScreenToClient(&ptCursor);
        if (m_rcClient.PtInRect(ptCursor)) {
            const CPoint ptOld = ptCursor - m_rcClient.TopLeft() + m_rcView.TopLeft();
            const CPoint ptNew(TruncToInt(ptOld.x * dRatioX), TruncToInt(ptOld.y * dRatioY));
            ptOffset = ptNew - ptOld;
        }
    }
    m_rcView.OffsetRect(ptOffset);

    if (m_rcView.left < 0)
        m_rcView.left = 0;
    else if (m_rcView.left > newSize.cx - nClientWidth)
        m_rcView.left = std::max<LONG>(0, newSize.cx - nClientWidth);
    if (m_rcView.top < 0)
        m_rcView.top = 0;
    else if (m_rcView.top > newSize.cy - nClientHeight)
        m_rcView.top = std::max<LONG>(0, newSize.cy - nClientHeight);
    m_rcView.right = m_rcView.left + nClientWidth;
    m_rcView.bottom = m_rcView.top + nClientHeight;
}

void PlatformUI::SetZoom(double dZoom) {
    if (std::isnan(dZoom)) return;
    m_dZoom = std::clamp(dZoom, kMinZoom, kMaxZoom);
}

void PlatformUI::SetPhysicalSize(double dHeight, double dWidth, bool bInteractive) {
    m_bInteractive = bInteractive;
    m_dPhysHeight = dHeight;
    m_dPhysWidth = dWidth;
    m_dCenterX = dWidth / 2;
    m_dCenterY = dHeight / 2;
}

void PlatformUI::GetPixelsPerUnit(double* pX, double* pY) const {
    if (pX != nullptr) *pX = m_dPixPerUnitX;
    if (pY != nullptr) *pY = m_dPixPerUnitY;
}

CPoint PlatformUI::PhysicalToCanvas(double x, double y) const {
    // Summed as doubles, so that points far off the canvas are held at the pixel range.
    const CPoint ptCenter = m_rcScaled.CenterPoint();
    return CPoint(TruncToInt(ptCenter.x + std::trunc((x - m_dCenterX) * m_dPixPerUnitX)),
                  TruncToInt(ptCenter.y - std::trunc((y - m_dCenterY) * m_dPixPerUnitY)));
}

void PlatformUI::CanvasToPhysical(int x, int y, double* phyX, double* phyY) const {
    // Without a scale (no layout yet, or no physical extent) a canvas pixel has no physical place.
    constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();
    const CPoint ptCenter = m_rcScaled.CenterPoint();
    if (phyX != nullptr)
        *phyX = m_dPixPerUnitX != 0.0 ? (x - ptCenter.x) / m_dPixPerUnitX + m_dCenterX : kNoValue;
    if (phyY != nullptr)
        *phyY = m_dPixPerUnitY != 0.0 ? (y - ptCenter.y) / m_dPixPerUnitY + m_dCenterY : kNoValue;
}

void PlatformUI::DrawMarker(double x, double y, CDC* pDC, CPen* pPen, CBrush* pBrush) {
    const CPoint ptResult = PhysicalToCanvas(x, y);
    if (pDC == nullptr || !m_rcView.PtInRect(ptResult)) return;
    if (pPen != nullptr) pDC->SelectObject(pPen);
    if (pBrush != nullptr) pDC->SelectObject(pBrush);
    const CRect rc(ptResult.x - kBoxHalf, ptResult.y - kBoxHalf, ptResult.x + kBoxHalf,
                   ptResult.y + kBoxHalf);
    pDC->Ellipse(rc);
}

double PlatformUI::Distance(double x1, double y1, double x2, double y2) {
    return std::sqrt((x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2));
}

bool PlatformUI::IsOnSegment(double px, double py, double ax, double ay, double bx, double by,
                             double dTolerance) {
    const double dExcess =
        Distance(px, py, ax, ay) + Distance(px, py, bx, by) - Distance(ax, ay, bx, by);
    return std::fabs(dExcess) < dTolerance;
}

bool PlatformUI::IsOnSegment(CPoint p, CPoint a, CPoint b, int nTolerance) {
    return IsOnSegment(p.x, p.y, a.x, a.y, b.x, b.y, static_cast<double>(nTolerance));
}
