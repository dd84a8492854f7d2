#include "platform/gdi/StockObjects.h"

#include "platform/gdi/BrushObject.h"
#include "platform/gdi/PenObject.h"

#include <array>

namespace {

template <class T> T* Stock(T* object) {
    object->stock = true;
    return object;
}

// Made once and never freed, so that objects destroyed at exit can still let go of them.
const std::array<GdiObject*, 9>& Table() {
    static const auto* table = new std::array<GdiObject*, 9>{
        Stock(new BrushObject(false, RGB(255, 255, 255))),     // WHITE_BRUSH
        Stock(new BrushObject(false, RGB(192, 192, 192))),     // LTGRAY_BRUSH
        Stock(new BrushObject(false, RGB(128, 128, 128))),     // GRAY_BRUSH
        Stock(new BrushObject(false, RGB(64, 64, 64))),        // DKGRAY_BRUSH
        Stock(new BrushObject(false, RGB(0, 0, 0))),           // BLACK_BRUSH
        Stock(new BrushObject(true, RGB(0, 0, 0))),            // NULL_BRUSH
        Stock(new PenObject(PS_SOLID, 1, RGB(255, 255, 255))), // WHITE_PEN
        Stock(new PenObject(PS_SOLID, 1, RGB(0, 0, 0))),       // BLACK_PEN
        Stock(new PenObject(PS_NULL, 1, RGB(0, 0, 0))),        // NULL_PEN
    };
    return *table;
}

} // namespace

GdiObject* StockObjects::Get(int index) {
    if (index < 0 || index >= static_cast<int>(Table().size())) return nullptr;
    return Table()[static_cast<std::size_t>(index)];
}

BitmapObject* StockObjects::DefaultBitmap() {
    static auto* bitmap = Stock(new BitmapObject());
    return bitmap;
}
