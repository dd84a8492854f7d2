#pragma once
// An off-screen drawing surface: a memory device context with its own bitmap selected into it.
#include "platform/gdi/Gdi.h"

class MemoryCanvas {
public:
    MemoryCanvas();
    ~MemoryCanvas();
    MemoryCanvas(const MemoryCanvas&) = delete;
    MemoryCanvas& operator=(const MemoryCanvas&) = delete;

    // Gives back the bitmap and the memory DC; the remembered size is kept.
    void Release();
    // Makes a memory DC compatible with pRefDC holding the bitmap resource nResourceID.
    // Returns 0 on success, a negative number when the DC or the bitmap cannot be made.
    int CreateFromResource(CDC* pRefDC, UINT nResourceID);
    // The same with a new bitmap of nWidth x nHeight compatible with pRefDC (content undefined).
    int CreateForSize(CDC* pRefDC, int nWidth, int nHeight);
    // Stretches the whole canvas onto rcDest of pTarget, nearest pixel.
    void Draw(CDC* pTarget, const CRect& rcDest);
    // The same, leaving out the canvas pixels of colour crTransparent.
    void DrawTransparent(CDC* pTarget, const CRect& rcDest, COLORREF crTransparent);

    CDC* GetMemDC() { return &m_dc; }
    CSize GetSize() const { return m_size; }
    // True when the memory DC exists (it may still lack the bitmap after a failed creation).
    bool HasDC() const { return m_dc.GetSafeHdc() != nullptr; }

private:
    // The memory DC with background mode and text colour set up; 0 or a negative number.
    int CreateMemoryDC(CDC* pRefDC);
    // Selects m_bitmap into the DC, remembering what was there; 0 or a negative number.
    int SelectCanvasBitmap();

    CBitmap m_bitmap;
    CBitmap* m_pOldBitmap;
    CSize m_size;
    CDC m_dc;
};
