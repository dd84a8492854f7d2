#pragma once
// A brush's settings: a solid colour, or hollow (fills nothing).
#include "platform/gdi/Color.h"
#include "platform/gdi/GdiObject.h"

struct BrushObject : GdiObject {
    BrushObject(bool isHollow, COLORREF brushColor)
        : GdiObject(Kind::Brush), hollow(isHollow), color(brushColor) {}

    bool hollow;
    COLORREF color;
};
