/*
 * Owns a memory device context with one bitmap selected into it. Each Create call releases the old
 * objects, makes a DC compatible with the reference DC, and fills the bitmap from a resource or at
 * a given size. It then records the size and selects the bitmap, keeping the bitmap that was there
 * before. Release puts that bitmap back before deleting the bitmap and the DC. Draw and
 * DrawTransparent stretch the whole recorded size onto a target rectangle.
 */
#include "view/MemoryCanvas.h"

MemoryCanvas::MemoryCanvas() : m_pOldBitmap(nullptr), m_size(0, 0) {}

MemoryCanvas::~MemoryCanvas() {
    Release();
}

void MemoryCanvas::Release() {
    if (m_pOldBitmap != nullptr) {
        // The original bitmap goes back first, so that m_bitmap is no longer selected when it is
        // deleted.
        m_dc.SelectObject(m_pOldBitmap);
        m_pOldBitmap = nullptr;
    }
    if (m_bitmap.GetSafeHandle() != nullptr) m_bitmap.DeleteObject();
    if (m_dc.GetSafeHdc() != nullptr) m_dc.DeleteDC();
}

int MemoryCanvas::CreateMemoryDC(CDC* pRefDC) {
    if (!m_dc.CreateCompatibleDC(pRefDC)) return -1;
    m_dc.SetBkMode(TRANSPARENT);
    m_dc.SetTextColor(RGB(0, 255, 0));
    return 0;
}

int MemoryCanvas::SelectCanvasBitmap() {
    m_pOldBitmap = m_dc.SelectObject(&m_bitmap);
    return 0;
}

int MemoryCanvas::CreateFromResource(CDC* pRefDC, UINT nResourceID) {
    Release();
    if (CreateMemoryDC(pRefDC) < 0) return -1;
    if (!m_bitmap.LoadBitmap(nResourceID)) return -2;
    BITMAP bitmap{};
    if (m_bitmap.GetBitmap(&bitmap) == 0) {
        // A bitmap whose description cannot be read is dropped, but the DC made above is kept.
        m_bitmap.DeleteObject();
        return -2;
    }
    m_size = CSize(bitmap.bmWidth, bitmap.bmHeight);
    return SelectCanvasBitmap();
}

int MemoryCanvas::CreateForSize(CDC* pRefDC, int nWidth, int nHeight) {
    Release();
    if (CreateMemoryDC(pRefDC) < 0) return -1;
    if (!m_bitmap.CreateCompatibleBitmap(pRefDC, nWidth, nHeight)) return -2;
    m_size = CSize(nWidth, nHeight);
    return SelectCanvasBitmap();
}

void MemoryCanvas::Draw(CDC* pTarget, const CRect& rcDest) {
    if (pTarget == nullptr) return;
    // COLORONCOLOR drops pixels when shrinking instead of blending them.
    pTarget->SetStretchBltMode(COLORONCOLOR);
    if (m_dc.GetSafeHdc() == nullptr) return;
    pTarget->StretchBlt(rcDest.left, rcDest.top, rcDest.Width(), rcDest.Height(), &m_dc, 0, 0,
                        m_size.cx, m_size.cy, SRCCOPY);
}

void MemoryCanvas::DrawTransparent(CDC* pTarget, const CRect& rcDest, COLORREF crTransparent) {
    if (pTarget == nullptr) return;
    pTarget->SetStretchBltMode(COLORONCOLOR);
    if (m_dc.GetSafeHdc() == nullptr) return;
    pTarget->TransparentBlt(rcDest.left, rcDest.top, rcDest.Width(), rcDest.Height(), &m_dc, 0, 0,
                            m_size.cx, m_size.cy, crTransparent);
}
