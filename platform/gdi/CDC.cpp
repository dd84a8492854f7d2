/*
 * Implements CDC by forwarding each call to the GdiDeviceContext behind its handle, which Context
 * finds through the registry lookup; an unregistered or null handle makes calls return their
 * failure value. The context's owner field links it back to the CDC that created or attached it,
 * and only that owner deletes it. Selections go through the raw ::SelectObject, and the handle
 * swapped out is turned back into a C++ object through FromHandle. Colour setters keep only the
 * low 24 bits.
 */
#include "platform/gdi/CDC.h"

#include "platform/gdi/GdiDeviceContext.h"
#include "platform/gdi/GdiWrappers.h"
#include "platform/gdi/PixelColor.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace {

GdiDeviceContext* Context(HDC h) {
    return GdiDeviceContext::FromHandle(h);
}

// x + cx computed without overflow, kept inside the coordinate range.
LONG ClampedEnd(int x, int cx) {
    // Widened to 64 bits, so x = INT_MAX - 5 with cx = 10 clamps to INT_MAX instead of wrapping to
    // a negative right edge.
    const std::int64_t end = std::int64_t{x} + cx;
    return static_cast<LONG>(std::clamp<std::int64_t>(end, INT_MIN, INT_MAX));
}

} // namespace

CDC::CDC() = default;

CDC::~CDC() {
    GdiDeviceContext* dc = Context(m_hDC);
    // A context owned by this CDC, whether created here or taken by Attach, dies with it; a
    // wrapper CDC from FromHandle never becomes owner and leaves the context alone.
    if (dc && dc->owner == this) delete dc;
}

BOOL CDC::CreateCompatibleDC(CDC* pDC) {
    if (m_hDC) return FALSE;
    HDC h = ::CreateCompatibleDC(pDC ? pDC->m_hDC : nullptr);
    if (!h) return FALSE;
    // Marking this CDC as owner makes FromHandle return it and lets the destructor delete the
    // context.
    h->owner = this;
    m_hDC = h;
    return TRUE;
}

BOOL CDC::DeleteDC() {
    if (!m_hDC) return FALSE;
    HDC h = m_hDC;
    // m_hDC is cleared first, so this CDC is empty whatever ::DeleteDC returns.
    m_hDC = nullptr;
    return ::DeleteDC(h);
}

BOOL CDC::Attach(HDC hDC) {
    GdiDeviceContext* dc = Context(hDC);
    // A context claimed by another CDC is refused, so one context has at most one owner that can
    // delete it.
    if (m_hDC || !dc || (dc->owner && dc->owner != this)) return FALSE;
    dc->owner = this;
    m_hDC = hDC;
    return TRUE;
}

HDC CDC::Detach() {
    HDC h = m_hDC;
    m_hDC = nullptr;
    // Ownership is only cleared when this CDC held it; a context owned elsewhere keeps its owner.
    if (GdiDeviceContext* dc = Context(h); dc && dc->owner == this) dc->owner = nullptr;
    return h;
}

CDC* CDC::FromHandle(HDC hDC) {
    GdiDeviceContext* dc = Context(hDC);
    if (!dc) return nullptr;
    return dc->owner ? dc->owner : dc->Wrapper();
}

CBitmap* CDC::SelectObject(CBitmap* pBitmap) {
    if (!pBitmap) return nullptr;
    // The handle ::SelectObject swapped out is mapped back to a C++ object, so the caller can
    // select it again later to restore the context.
    return CBitmap::FromHandle(::SelectObject(m_hDC, pBitmap->m_hObject));
}

CPen* CDC::SelectObject(CPen* pPen) {
    if (!pPen) return nullptr;
    return CPen::FromHandle(::SelectObject(m_hDC, pPen->m_hObject));
}

CBrush* CDC::SelectObject(CBrush* pBrush) {
    if (!pBrush) return nullptr;
    return CBrush::FromHandle(::SelectObject(m_hDC, pBrush->m_hObject));
}

CGdiObject* CDC::SelectObject(CGdiObject* pObject) {
    if (!pObject) return nullptr;
    return CGdiObject::FromHandle(::SelectObject(m_hDC, pObject->m_hObject));
}

CGdiObject* CDC::SelectStockObject(int nIndex) {
    return CGdiObject::FromHandle(::SelectObject(m_hDC, ::GetStockObject(nIndex)));
}

int CDC::SetBkMode(int nBkMode) {
    GdiDeviceContext* dc = Context(m_hDC);
    // Any mode other than TRANSPARENT or OPAQUE leaves the stored mode unchanged and returns 0.
    if (!dc || (nBkMode != TRANSPARENT && nBkMode != OPAQUE)) return 0;
    return std::exchange(dc->bkMode, nBkMode);
}

int CDC::GetBkMode() const {
    const GdiDeviceContext* dc = Context(m_hDC);
    return dc ? dc->bkMode : 0;
}

COLORREF CDC::SetBkColor(COLORREF color) {
    GdiDeviceContext* dc = Context(m_hDC);
    // Only the low 24 bits are stored: 0x01FF0000 is kept as 0x00FF0000.
    return dc ? std::exchange(dc->bkColor, color & 0xFFFFFFu) : CLR_INVALID;
}

COLORREF CDC::GetBkColor() const {
    const GdiDeviceContext* dc = Context(m_hDC);
    return dc ? dc->bkColor : CLR_INVALID;
}

COLORREF CDC::SetTextColor(COLORREF color) {
    GdiDeviceContext* dc = Context(m_hDC);
    return dc ? std::exchange(dc->textColor, color & 0xFFFFFFu) : CLR_INVALID;
}

COLORREF CDC::GetTextColor() const {
    const GdiDeviceContext* dc = Context(m_hDC);
    return dc ? dc->textColor : CLR_INVALID;
}

int CDC::SetStretchBltMode(int nStretchMode) {
    GdiDeviceContext* dc = Context(m_hDC);
    // Modes outside the BLACKONWHITE to HALFTONE range are refused with 0 and leave the mode
    // unchanged.
    if (!dc || nStretchMode < BLACKONWHITE || nStretchMode > HALFTONE) return 0;
    return std::exchange(dc->stretchMode, nStretchMode);
}

int CDC::GetStretchBltMode() const {
    const GdiDeviceContext* dc = Context(m_hDC);
    return dc ? dc->stretchMode : 0;
}

void CDC::FillSolidRect(const CRect& rect, COLORREF color) {
    if (GdiDeviceContext* dc = Context(m_hDC)) dc->FillSolid(rect, color);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color) {
    // Non-positive sizes draw nothing; the right and bottom edges are clamped so a huge cx or cy
    // cannot wrap.
    if (cx <= 0 || cy <= 0) return;
    FillSolidRect(CRect(x, y, ClampedEnd(x, cx), ClampedEnd(y, cy)), color);
}

int CDC::FillRect(const CRect& rect, CBrush* pBrush) {
    GdiDeviceContext* dc = Context(m_hDC);
    if (!dc || !pBrush) return 0;
    // dynamic_cast yields null for a handle that is not a brush; FillWithBrush then returns false
    // and FillRect returns 0.
    auto* brush = dynamic_cast<BrushObject*>(GdiObject::FromHandle(pBrush->m_hObject));
    return dc->FillWithBrush(rect, brush) ? 1 : 0;
}

BOOL CDC::Rectangle(int x1, int y1, int x2, int y2) {
    GdiDeviceContext* dc = Context(m_hDC);
    return dc && dc->DrawRectangle(CRect(x1, y1, x2, y2)) ? TRUE : FALSE;
}

BOOL CDC::Rectangle(const CRect& rect) {
    return Rectangle(rect.left, rect.top, rect.right, rect.bottom);
}

BOOL CDC::Ellipse(int x1, int y1, int x2, int y2) {
    GdiDeviceContext* dc = Context(m_hDC);
    return dc && dc->DrawEllipse(CRect(x1, y1, x2, y2)) ? TRUE : FALSE;
}

BOOL CDC::Ellipse(const CRect& rect) {
    return Ellipse(rect.left, rect.top, rect.right, rect.bottom);
}

BOOL CDC::BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc,
                 DWORD dwRop) {
    GdiDeviceContext* dc = Context(m_hDC);
    GdiDeviceContext* src = pSrcDC ? Context(pSrcDC->m_hDC) : nullptr;
    // Only SRCCOPY is carried out; any other raster operation fails. The copy is a stretch with
    // equal source and target sizes, so nothing is scaled.
    if (!dc || !src || dwRop != SRCCOPY) return FALSE;
    return dc->Stretch(src->Source(), x, y, nWidth, nHeight, xSrc, ySrc, nWidth, nHeight, false,
                       std::nullopt)
               ? TRUE
               : FALSE;
}

BOOL CDC::StretchBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc,
                     int nSrcWidth, int nSrcHeight, DWORD dwRop) {
    GdiDeviceContext* dc = Context(m_hDC);
    GdiDeviceContext* src = pSrcDC ? Context(pSrcDC->m_hDC) : nullptr;
    if (!dc || !src || dwRop != SRCCOPY) return FALSE;
    // Averaging is chosen only in HALFTONE mode; every other stretch mode samples the nearest
    // pixel.
    return dc->Stretch(src->Source(), x, y, nWidth, nHeight, xSrc, ySrc, nSrcWidth, nSrcHeight,
                       dc->stretchMode == HALFTONE, std::nullopt)
               ? TRUE
               : FALSE;
}

BOOL CDC::TransparentBlt(int xDest, int yDest, int nDestWidth, int nDestHeight, CDC* pSrcDC,
                         int xSrc, int ySrc, int nSrcWidth, int nSrcHeight, UINT crTransparent) {
    GdiDeviceContext* dc = Context(m_hDC);
    GdiDeviceContext* src = pSrcDC ? Context(pSrcDC->m_hDC) : nullptr;
    if (!dc || !src) return FALSE;
    // No raster operation is checked here. Averaging is off, and Stretch also refuses box
    // filtering whenever a key is given, so keyed pixels are never blended into their neighbours.
    return dc->Stretch(src->Source(), xDest, yDest, nDestWidth, nDestHeight, xSrc, ySrc, nSrcWidth,
                       nSrcHeight, false, PixelFromColor(crTransparent))
               ? TRUE
               : FALSE;
}

COLORREF CDC::GetPixel(int x, int y) const {
    const GdiDeviceContext* dc = Context(m_hDC);
    if (!dc) return CLR_INVALID;
    const RasterSource source = dc->Source();
    // Coordinates outside the readable source, or an empty source, give CLR_INVALID rather than a
    // read.
    if (source.IsEmpty() || x < 0 || y < 0 || x >= source.width || y >= source.height)
        return CLR_INVALID;
    return ColorFromPixel(source.PixelAt(x, y));
}

void CDC::AttachSurface(std::shared_ptr<PixelSurface> surface,
                        std::function<void(const CRect&)> onChanged) {
    if (!m_hDC) {
        if (!surface) return;
        // With no context yet, a fresh memory context is created and owned, so a surface can be
        // attached without calling CreateCompatibleDC first. A null surface with no context does
        // nothing.
        HDC h = ::CreateCompatibleDC(nullptr);
        h->owner = this;
        m_hDC = h;
    }
    GdiDeviceContext* dc = Context(m_hDC);
    if (!dc) return;
    dc->surface = std::move(surface);
    // Detaching the surface also drops the callback, so an old onChanged is not kept alive past
    // its surface.
    dc->onChanged = dc->surface ? std::move(onChanged) : nullptr;
}

std::shared_ptr<PixelSurface> CDC::GetSurface() const {
    const GdiDeviceContext* dc = Context(m_hDC);
    return dc ? dc->surface : nullptr;
}
