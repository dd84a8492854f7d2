#pragma once
// A pen: outline style (solid, dashed, dotted, none), width in pixels and colour. Dash styles
// apply to 1-pixel rectangle outlines; wider pens and ellipse outlines are drawn solid.
#include "platform/gdi/CGdiObject.h"
#include "platform/gdi/Color.h"

class CPen : public CGdiObject {
public:
    CPen() = default;
    CPen(int nPenStyle, int nWidth, COLORREF color);
    BOOL CreatePen(int nPenStyle, int nWidth, COLORREF color);
    static CPen* FromHandle(HPEN hPen);
};
