#pragma once
// The handle-level graphics functions: object lifetime, stock objects, DIB sections and drawing
// straight from caller memory.
#include "platform/gdi/BitmapInfo.h"
#include "platform/gdi/Color.h"

constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// Deletes a pen, brush or bitmap. Stock objects are never deleted (FALSE). An object still
// selected into a device context is released when it is deselected or the context is deleted.
BOOL DeleteObject(HGDIOBJ hObject);

// The shared stock object of that index (WHITE_BRUSH ... NULL_PEN), nullptr for an unknown index.
HGDIOBJ GetStockObject(int nIndex);

// Fills a BITMAP (any bitmap) or, when cbBuffer >= sizeof(DIBSECTION) and the bitmap is a DIB
// section, a DIBSECTION. Returns the bytes written, 0 on failure; with pv null, the bytes needed.
int GetObject(HGDIOBJ hObject, int cbBuffer, void* pv);

// A device-independent bitmap of 8 (palette), 24 or 32 bits per pixel, rows padded to 4 bytes,
// top-down when biHeight < 0, initially zero. Returns nullptr (and *ppvBits = nullptr) on bad
// input.
HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* pbmi, UINT usage, void** ppvBits,
                         HANDLE hSection, DWORD offset);

// Draws caller memory laid out as a DIB (rows padded to 4 bytes, top-down when biHeight < 0)
// onto the device context, honouring its stretch mode. Source coordinates count from the image's
// top row whatever the row order in memory. Returns the number of source rectangle lines
// inside the image (even when the destination clips them all), 0 on bad input or nothing to draw
// on.
int StretchDIBits(HDC hdc, int xDest, int yDest, int wDest, int hDest, int xSrc, int ySrc, int wSrc,
                  int hSrc, const void* bits, const BITMAPINFO* pbmi, UINT usage, DWORD rop);

// Memory device contexts and object selection at handle level.
HDC CreateCompatibleDC(HDC hdc);
BOOL DeleteDC(HDC hdc);
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ hObject);
HBITMAP CreateCompatibleBitmap(HDC hdc, int cx, int cy);
HPEN CreatePen(int nPenStyle, int nWidth, COLORREF color);
HBRUSH CreateSolidBrush(COLORREF color);
