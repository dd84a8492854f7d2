#pragma once
// A brush: a solid fill colour, or the stock hollow brush that fills nothing.
#include "platform/gdi/CGdiObject.h"
#include "platform/gdi/Color.h"

class CBrush : public CGdiObject {
public:
    CBrush() = default;
    explicit CBrush(COLORREF color);
    BOOL CreateSolidBrush(COLORREF color);
    // Holds a stock brush or pen; stock objects are never deleted.
    BOOL CreateStockObject(int nIndex);
    static CBrush* FromHandle(HBRUSH hBrush);
};
