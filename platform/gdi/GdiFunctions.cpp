/*
 * Carries out the handle-level graphics calls on GdiObject and GdiDeviceContext. Each function
 * first resolves its handles through FromHandle, which refuses null or stale ones, and returns its
 * failure value before touching anything. Creation functions return the new object's pointer as
 * its handle. Deletion and selection defer to GdiObject's bookkeeping, so an object selected into
 * a context outlives DeleteObject until it is deselected.
 */
#include "platform/gdi/GdiFunctions.h"

#include "platform/gdi/BitmapObject.h"
#include "platform/gdi/BrushObject.h"
#include "platform/gdi/DibFormat.h"
#include "platform/gdi/GdiDeviceContext.h"
#include "platform/gdi/PenObject.h"
#include "platform/gdi/StockObjects.h"

#include <algorithm>

BOOL DeleteObject(HGDIOBJ hObject) {
    return GdiObject::Delete(GdiObject::FromHandle(hObject));
}

HGDIOBJ GetStockObject(int nIndex) {
    return StockObjects::Get(nIndex);
}

int GetObject(HGDIOBJ hObject, int cbBuffer, void* pv) {
    GdiObject* object = GdiObject::FromHandle(hObject);
    if (!object || object->kind != GdiObject::Kind::Bitmap || cbBuffer < 0) return 0;
    return static_cast<BitmapObject*>(object)->Describe(cbBuffer, pv);
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* pbmi, UINT usage, void** ppvBits, HANDLE hSection,
                         DWORD) {
    // Cleared first so that every failure path below leaves the caller's pointer null.
    if (ppvBits) *ppvBits = nullptr;
    if (hSection) return nullptr; // file-mapping sections are not supported
    const std::optional<DibFormat> format = DibFormat::Parse(pbmi, usage);
    if (!format) return nullptr;
    BitmapObject* bitmap = BitmapObject::CreateDib(*format);
    if (!bitmap) return nullptr;
    // The pointer refers to the bitmap's own buffer, so it is only valid while the bitmap lives.
    if (ppvBits) *ppvBits = bitmap->dibBits.get();
    return bitmap;
}

int StretchDIBits(HDC hdc, int xDest, int yDest, int wDest, int hDest, int xSrc, int ySrc, int wSrc,
                  int hSrc, const void* bits, const BITMAPINFO* pbmi, UINT usage, DWORD rop) {
    GdiDeviceContext* dc = GdiDeviceContext::FromHandle(hdc);
    // Only plain copies are drawn; any other raster operation makes the call fail.
    if (!dc || !bits || rop != SRCCOPY) return 0;
    const std::optional<DibFormat> format = DibFormat::Parse(pbmi, usage);
    if (!format) return 0;
    const RasterSource source = format->View(bits);
    // Averaging follows the context's stretch mode, and no transparent key is used on this path.
    if (!dc->Stretch(source, xDest, yDest, wDest, hDest, xSrc, ySrc, wSrc, hSrc,
                     dc->stretchMode == HALFTONE, std::nullopt))
        return 0;
    // The source lines the call drew from: the source rectangle's rows inside the image.
    const std::int64_t top = std::max<std::int64_t>(ySrc, 0);
    // The sum is widened to 64 bits so ySrc + hSrc cannot overflow. Example: with ySrc = -5 and
    // hSrc = 20 in a 10-row image, top is 0 and bottom is 10, so 10 is returned.
    const std::int64_t bottom = std::min<std::int64_t>(std::int64_t{ySrc} + hSrc, format->height);
    return bottom > top ? static_cast<int>(bottom - top) : 0;
}

HDC CreateCompatibleDC(HDC) {
    return new GdiDeviceContext;
}

BOOL DeleteDC(HDC hdc) {
    GdiDeviceContext* dc = GdiDeviceContext::FromHandle(hdc);
    if (!dc) return FALSE;
    delete dc;
    return TRUE;
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ hObject) {
    GdiDeviceContext* dc = GdiDeviceContext::FromHandle(hdc);
    GdiObject* object = GdiObject::FromHandle(hObject);
    if (!dc || !object) return nullptr;
    return dc->Select(object);
}

HBITMAP CreateCompatibleBitmap(HDC, int cx, int cy) {
    return BitmapObject::CreateCompatible(cx, cy);
}

HPEN CreatePen(int nPenStyle, int nWidth, COLORREF color) {
    if (!PenObject::IsValidStyle(nPenStyle)) return nullptr;
    return new PenObject(nPenStyle, nWidth, color);
}

HBRUSH CreateSolidBrush(COLORREF color) {
    return new BrushObject(false, color);
}
