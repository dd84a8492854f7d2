/*
 * Creates bitmap handles and makes this object their owner through Attach. Each creator refuses to
 * run while a handle is already held. When Attach refuses a freshly made bitmap, the creator
 * deletes that bitmap itself, so it is not leaked.
 */
#include "platform/gdi/CBitmap.h"

#include "platform/gdi/BitmapObject.h"
#include "platform/gdi/BitmapResources.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/gdi/GdiWrappers.h"

#include <new>

BOOL CBitmap::CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight) {
    if (m_hObject) return FALSE;
    HBITMAP h = ::CreateCompatibleBitmap(pDC ? pDC->m_hDC : nullptr, nWidth, nHeight);
    if (!h) return FALSE;
    if (!Attach(h)) {
        ::DeleteObject(h);
        return FALSE;
    }
    return TRUE;
}

BOOL CBitmap::LoadBitmap(UINT nIDResource) {
    if (m_hObject) return FALSE;
    std::optional<PixelSurface> image = FindBitmapResource(nIDResource);
    if (!image || !SurfaceIsConsistent(*image)) return FALSE;
    BitmapObject* bitmap = BitmapObject::CreateCompatible(image->width, image->height);
    if (!bitmap) return FALSE;
    // Resource pixels are copied row by row with the top byte forced to 0xFF, so 0x00123456
    // becomes 0xFF123456 and every loaded pixel has the same top byte whatever the resource
    // stored.
    for (int y = 0; y < image->height; ++y) {
        const std::uint32_t* in = image->Row(y);
        std::uint32_t* out = bitmap->surface.Row(y);
        for (int x = 0; x < image->width; ++x)
            out[x] = in[x] | 0xFF000000u;
    }
    // The bitmap was made here and nothing else refers to it, so a refused Attach deletes it and
    // returns FALSE.
    if (!Attach(bitmap)) {
        GdiObject::Delete(bitmap);
        return FALSE;
    }
    return TRUE;
}

int CBitmap::GetBitmap(BITMAP* pBitMap) const {
    if (!pBitMap) return 0;
    return ::GetObject(m_hObject, sizeof(BITMAP), pBitMap);
}

CBitmap* CBitmap::FromHandle(HBITMAP hBitmap) {
    return WrapperFor<CBitmap>(hBitmap, GdiObject::Kind::Bitmap);
}
