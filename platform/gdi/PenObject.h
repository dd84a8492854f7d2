#pragma once
// A pen's settings: style, width in pixels (at least 1) and colour.
#include "platform/gdi/Color.h"
#include "platform/gdi/GdiObject.h"

struct PenObject : GdiObject {
    PenObject(int penStyle, int penWidth, COLORREF penColor)
        : GdiObject(Kind::Pen), style(penStyle), width(penWidth < 1 ? 1 : penWidth),
          color(penColor) {}

    int style;
    int width;
    COLORREF color;

    // True when the pen draws nothing.
    bool IsNull() const { return style == PS_NULL; }
    // True for the styles this layer knows.
    static bool IsValidStyle(int s) { return s >= PS_SOLID && s <= PS_INSIDEFRAME; }
};
