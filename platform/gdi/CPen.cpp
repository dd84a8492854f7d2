/*
 * Creates a pen handle and takes ownership of it, deleting the handle again if Attach refuses. The
 * constructor leaves the pen empty when creation fails.
 */
#include "platform/gdi/CPen.h"

#include "platform/gdi/GdiFunctions.h"
#include "platform/gdi/GdiWrappers.h"

CPen::CPen(int nPenStyle, int nWidth, COLORREF color) {
    CreatePen(nPenStyle, nWidth, color);
}

BOOL CPen::CreatePen(int nPenStyle, int nWidth, COLORREF color) {
    if (m_hObject) return FALSE;
    HPEN h = ::CreatePen(nPenStyle, nWidth, color);
    if (!h) return FALSE;
    if (!Attach(h)) {
        ::DeleteObject(h);
        return FALSE;
    }
    return TRUE;
}

CPen* CPen::FromHandle(HPEN hPen) {
    return WrapperFor<CPen>(hPen, GdiObject::Kind::Pen);
}
