// The mouse on the image view: wheel zoom about the cursor, right-button panning and left-button
// selection.
#include "view/PlatformUI.h"

#include "platform/base/Truncate.h"
#include "platform/window/Messages.h"
#include "view/ViewMetrics.h"

#include <algorithm>

using ViewMetrics::kBoxHalf;
using ViewMetrics::kMaxZoom;
using ViewMetrics::kMinZoom;

namespace {
// Wheel deltas beyond this, either way, are one zoom step.
constexpr short kWheelThreshold = 100;
} // namespace

// One zoom step per wheel message whose delta passes 100 either way; the factor is multiplied by
// 1.1 or 0.9 and held within 1.0 to 8.0, so 7.5 becomes 8.0 rather than 8.25. When zoom is off or
// the view is not interactive, the message goes no further and TRUE is returned.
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
        // UpdateCanvas must run before Refresh so the canvas is resized for the new zoom and the
        // canvas point under the cursor stays in place.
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
    // Capture keeps the drag and its release on this view when the cursor leaves it; OnLButtonUp
    // releases it.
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
        // Built in client pixels from the press and current points in either order, then moved by
        // the viewport's top-left into canvas pixels.
        m_rcSelect.SetRect(std::min(m_ptDown.x, point.x), std::min(m_ptDown.y, point.y),
                           std::max(m_ptDown.x, point.x), std::max(m_ptDown.y, point.y));
        m_rcSelect.OffsetRect(m_rcView.left, m_rcView.top);
        m_bDirty = true;
        Refresh();
    } else if (m_bRButtonDown) {
        // The press point is moved on each message, so each pan is only the step since the last
        // move; dragging right gives a negative d.x, so the picture follows the cursor.
        const CPoint d = m_ptDown - point;
        m_ptDown = point;
        Pan(d);
    }
    CStatic::OnMouseMove(nFlags, point);
}

void PlatformUI::Pan(CPoint d) {
    if (d.x == 0 && d.y == 0) return;
    // Canvas extent is the viewport size times the zoom. Example: width 400, zoom 2 gives 800;
    // with right at 790 and d.x 20, d.x is cut to 10.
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
            // A click without movement reports a 10 by 10 box centred on the press point.
            m_rcSelect.SetRect(m_ptDown.x - kBoxHalf, m_ptDown.y - kBoxHalf, m_ptDown.x + kBoxHalf,
                               m_ptDown.y + kBoxHalf);
            m_rcSelect.OffsetRect(m_rcView.left, m_rcView.top);
        }
        m_bDirty = true;
        if (m_pfnSelect != nullptr) {
            // Ctrl counts only for drags and is read at release time.
            const bool bControlKey = bDragged && (GetAsyncKeyState(VK_CONTROL) & 0x8000) != 0;
            m_pfnSelect(&m_rcSelect, bControlKey, !bDragged);
        }
    }
    CStatic::OnLButtonUp(nFlags, point);
}
