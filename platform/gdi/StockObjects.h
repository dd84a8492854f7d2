#pragma once
// The shared stock pens and brushes, and the empty default bitmap of new memory DCs. They live
// for the whole program and are never deleted.
#include "platform/gdi/BitmapObject.h"
#include "platform/gdi/GdiObject.h"

class StockObjects {
public:
    // The stock object of that index, nullptr for an unknown index.
    static GdiObject* Get(int index);
    static BitmapObject* DefaultBitmap();
};
