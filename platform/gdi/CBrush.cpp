/*
 * Creates brush handles and takes ownership of them. A failed Attach deletes the new brush, while
 * a stock brush is attached as is and is never deleted by its holder.
 */
#include "platform/gdi/CBrush.h"

#include "platform/gdi/GdiFunctions.h"
#include "platform/gdi/GdiWrappers.h"

// Failure is silent: the brush simply stays empty with a null m_hObject.
CBrush::CBrush(COLORREF color) {
    CreateSolidBrush(color);
}

BOOL CBrush::CreateSolidBrush(COLORREF color) {
    if (m_hObject) return FALSE;
    HBRUSH h = ::CreateSolidBrush(color);
    if (!h) return FALSE;
    if (!Attach(h)) {
        ::DeleteObject(h);
        return FALSE;
    }
    return TRUE;
}

BOOL CBrush::CreateStockObject(int nIndex) {
    if (m_hObject) return FALSE;
    return Attach(::GetStockObject(nIndex));
}

CBrush* CBrush::FromHandle(HBRUSH hBrush) {
    return WrapperFor<CBrush>(hBrush, GdiObject::Kind::Brush);
}
