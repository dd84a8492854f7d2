#pragma once
// A bitmap: a 32-bit compatible bitmap, one loaded from the bitmap resources, or a DIB section.
#include "platform/gdi/BitmapInfo.h"
#include "platform/gdi/CGdiObject.h"

class CDC;

class CBitmap : public CGdiObject {
public:
    CBitmap() = default;
    // A 32-bit bitmap of that size (contents black); FALSE for non-positive or too large sizes.
    BOOL CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight);
    // A copy of the image registered under that identifier with RegisterBitmapResource.
    BOOL LoadBitmap(UINT nIDResource);
    // Fills *pBitMap; returns the bytes written, 0 without a bitmap.
    int GetBitmap(BITMAP* pBitMap) const;
    static CBitmap* FromHandle(HBITMAP hBitmap);
};
