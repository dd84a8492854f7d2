#pragma once
// A device context: draws onto the bitmap selected into it (a memory DC) or onto an attached
// 32-bit surface (a window's client area). Destinations are 32-bit: compatible bitmaps, 32-bit
// DIB sections and attached surfaces; with an 8- or 24-bit DIB section selected, or nothing to
// draw on, drawing calls draw nothing. Every call clips to the target and to the source.
#include "platform/gdi/CBitmap.h"
#include "platform/gdi/CBrush.h"
#include "platform/gdi/CPen.h"
#include "platform/gdi/Color.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/gdi/Geometry.h"
#include "platform/gdi/PixelSurface.h"

#include <functional>
#include <memory>

class CDC {
public:
    HDC m_hDC = nullptr;

    CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;
    virtual ~CDC();

    HDC GetSafeHdc() const { return m_hDC; }
    operator HDC() const { return m_hDC; }

    // A memory DC (with an empty default bitmap selected); pDC may be null.
    BOOL CreateCompatibleDC(CDC* pDC);
    BOOL DeleteDC();
    BOOL Attach(HDC hDC);
    HDC Detach();
    // The C++ object for a handle: its owner, or a wrapper that lives as long as the handle.
    static CDC* FromHandle(HDC hDC);

    // Each returns the previously selected object (nullptr on failure).
    CBitmap* SelectObject(CBitmap* pBitmap);
    CPen* SelectObject(CPen* pPen);
    CBrush* SelectObject(CBrush* pBrush);
    CGdiObject* SelectObject(CGdiObject* pObject);
    CGdiObject* SelectStockObject(int nIndex);

    // Each returns the previous value (0 / CLR_INVALID on failure).
    int SetBkMode(int nBkMode);
    int GetBkMode() const;
    COLORREF SetBkColor(COLORREF color);
    COLORREF GetBkColor() const;
    COLORREF SetTextColor(COLORREF color);
    COLORREF GetTextColor() const;
    int SetStretchBltMode(int nStretchMode);
    int GetStretchBltMode() const;

    void FillSolidRect(const CRect& rect, COLORREF color);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF color);
    int FillRect(const CRect& rect, CBrush* pBrush);
    // Outline with the selected pen (inside the rectangle), inside with the selected brush.
    BOOL Rectangle(int x1, int y1, int x2, int y2);
    BOOL Rectangle(const CRect& rect);
    // The ellipse inscribed in the rectangle, outlined and filled likewise.
    BOOL Ellipse(int x1, int y1, int x2, int y2);
    BOOL Ellipse(const CRect& rect);

    BOOL BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc,
                DWORD dwRop);
    BOOL StretchBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc,
                    int nSrcWidth, int nSrcHeight, DWORD dwRop);
    // Stretches by nearest pixel, leaving out source pixels of the transparent colour.
    BOOL TransparentBlt(int xDest, int yDest, int nDestWidth, int nDestHeight, CDC* pSrcDC,
                        int xSrc, int ySrc, int nSrcWidth, int nSrcHeight, UINT crTransparent);

    // The colour at (x, y); CLR_INVALID outside or with nothing to read.
    COLORREF GetPixel(int x, int y) const;
    COLORREF GetPixel(CPoint point) const { return GetPixel(point.x, point.y); }

    // Draws onto an external 32-bit surface from now on (nullptr detaches it); onChanged is told
    // the changed rectangle after every call that changed pixels.
    void AttachSurface(std::shared_ptr<PixelSurface> surface,
                       std::function<void(const CRect&)> onChanged);
    std::shared_ptr<PixelSurface> GetSurface() const;
};
