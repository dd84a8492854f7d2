// The geometry and mouse interaction of the image view: canvas layout for the zoom, wheel zoom
// about the cursor, right-button panning, left-button selection and physical coordinates.
#include "view/PlatformUI.h"

#include "platform/window/Messages.h"
#include "platform/base/Truncate.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
constexpr double kMaxZoom = 8.0;
constexpr double kMinZoom = 1.0;
// Wheel deltas beyond this, either way, are one zoom step.
constexpr short kWheelThreshold = 100;
// Half the side of the box reported for a click without movement, and of a marker.
constexpr int kBoxHalf = 5;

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

BOOL PlatformUI::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) {
    if (!m_bZoomEnabled || !m_bInteractive) return TRUE;
    bool bZoomed = false;
    if (zDelta > kWheelThreshold) {
        m_dZoom = std::min(m_dZoom * 1.1, kMaxZoom);
        bZoomed = true;
    } else if (zDelta < -kWheelThreshold) {
        m_dZoom = std::max(m_dZoom * 0.9, kMinZoom);
        bZoomed = true;
    }
    if (bZoomed) {
        UpdateCanvas();
        m_bDirty = true;
        Refresh();
    }
    return CStatic::OnMouseWheel(nFlags, zDelta, pt);
}

void PlatformUI::OnRButtonDown(UINT nFlags, CPoint point) {
    if (!m_bInteractive) return;
    m_bRButtonDown = true;
    m_ptDown = point;
    CStatic::OnRButtonDown(nFlags, point);
}

void PlatformUI::OnRButtonUp(UINT /*nFlags*/, CPoint /*point*/) {
    if (!m_bInteractive) return;
    m_bRButtonDown = false;
}

void PlatformUI::OnMButtonDown(UINT nFlags, CPoint point) {
    if (!m_bInteractive) return;
    CStatic::OnMButtonDown(nFlags, point);
}

void PlatformUI::OnMButtonUp(UINT nFlags, CPoint point) {
    if (!m_bInteractive) return;
    CStatic::OnMButtonUp(nFlags, point);
}

void PlatformUI::OnLButtonDown(UINT nFlags, CPoint point) {
    if (!m_bInteractive) return;
    SetFocus();
    SetCapture();
    m_bSelecting = false;
    m_bLButtonDown = true;
    m_ptDown = point;
    CStatic::OnLButtonDown(nFlags, point);
}

void PlatformUI::OnMouseMove(UINT nFlags, CPoint point) {
    if (!m_bInteractive) return;
    m_ptMove = point;
    if (m_bLButtonDown) {
        m_bSelecting = true;
        m_rcSelect.SetRect(std::min(m_ptDown.x, point.x), std::min(m_ptDown.y, point.y),
                           std::max(m_ptDown.x, point.x), std::max(m_ptDown.y, point.y));
        m_rcSelect.OffsetRect(m_rcView.left, m_rcView.top);
        m_bDirty = true;
        Refresh();
    } else if (m_bRButtonDown) {
        const CPoint d = m_ptDown - point;
        m_ptDown = point;
        Pan(d);
    }
    CStatic::OnMouseMove(nFlags, point);
}

void PlatformUI::Pan(CPoint d) {
    if (d.x == 0 && d.y == 0) return;
    const double dCanvasWidth = m_rcView.Width() * m_dZoom;
    const double dCanvasHeight = m_rcView.Height() * m_dZoom;
    if (d.x < 0 && m_rcView.left + d.x < 0) d.x = -m_rcView.left;
    if (d.x > 0 && m_rcView.right + d.x > dCanvasWidth)
        d.x = TruncToInt(dCanvasWidth - m_rcView.right);
    if (d.y < 0 && m_rcView.top + d.y < 0) d.y = -m_rcView.top;
    if (d.y > 0 && m_rcView.bottom + d.y > dCanvasHeight)
        d.y = TruncToInt(dCanvasHeight - m_rcView.bottom);
    m_rcView.OffsetRect(d);
    m_bDirty = true;
    Refresh();
}

void PlatformUI::OnLButtonUp(UINT nFlags, CPoint point) {
    if (!m_bInteractive) return;
    ReleaseCapture();
    // A release without a press on this view (pressed elsewhere, released here) reports nothing.
    const bool bPressedHere = m_bLButtonDown;
    const bool bDragged = m_bSelecting;
    // The state is settled before the callback runs, so that a throwing callback leaves no
    // button held.
    m_bSelecting = false;
    m_bLButtonDown = false;
    if (bPressedHere) {
        if (!bDragged) {
            m_rcSelect.SetRect(m_ptDown.x - kBoxHalf, m_ptDown.y - kBoxHalf, m_ptDown.x + kBoxHalf,
                               m_ptDown.y + kBoxHalf);
            m_rcSelect.OffsetRect(m_rcView.left, m_rcView.top);
        }
        m_bDirty = true;
        if (m_pfnSelect != nullptr) {
            const bool bControlKey = bDragged && (GetAsyncKeyState(VK_CONTROL) & 0x8000) != 0;
            m_pfnSelect(&m_rcSelect, bControlKey, !bDragged);
        }
    }
    CStatic::OnLButtonUp(nFlags, point);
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
