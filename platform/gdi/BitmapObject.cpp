/*
 * Holds the pixels behind a GDI bitmap handle in one of three storages fixed at construction.
 * Source (a read view), Target (a write view) and Describe (a GetObject-style report) hide the
 * difference. DIB memory comes from calloc in CreateDib and is released by the unique_ptr's free
 * deleter; compatible pixels live in the PixelSurface. Other DIB depths can be read but not drawn
 * on.
 */
#include "platform/gdi/BitmapObject.h"

#include "platform/base/CheckedSize.h"

#include <cstring>
#include <new>

BitmapObject::BitmapObject() : GdiObject(Kind::Bitmap), storage(Storage::Empty) {}

BitmapObject::BitmapObject(PixelSurface pixels)
    : GdiObject(Kind::Bitmap), storage(Storage::Compatible), surface(std::move(pixels)) {}

BitmapObject::BitmapObject(const DibFormat& format, void* bits)
    : GdiObject(Kind::Bitmap), storage(Storage::Dib), dib(format), dibBits(bits, &std::free) {}

BitmapObject* BitmapObject::CreateDib(const DibFormat& format) {
    void* bits = std::calloc(static_cast<std::size_t>(format.imageBytes), 1);
    if (!bits) return nullptr;
    return new BitmapObject(format, bits);
}

BitmapObject* BitmapObject::CreateCompatible(int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    const auto bytes =
        CheckedProduct(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height), 4u);
    if (!bytes || *bytes > kMaxBitmapBytes) return nullptr;
    try {
        return new BitmapObject(PixelSurface(width, height));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

RasterSource BitmapObject::Source() const {
    switch (storage) {
    case Storage::Compatible:
        return RasterSource::FromSurface(surface);
    case Storage::Dib:
        return dib.View(dibBits.get());
    case Storage::Empty:
    default:
        return {};
    }
}

std::optional<RasterTarget> BitmapObject::Target() {
    if (storage == Storage::Compatible) {
        RasterTarget t = RasterTarget::FromSurface(surface);
        // A surface with no pixels gives no target at all.
        return t.IsEmpty() ? std::nullopt : std::optional(t);
    }
    if (storage == Storage::Dib && dib.bitCount == 32) {
        const RasterSource s = dib.View(dibBits.get());
        RasterTarget t;
        t.top = reinterpret_cast<std::uint32_t*>(const_cast<BYTE*>(s.top));
        // The view's row step counts bytes; dividing by 4 turns it into a step in 32-bit pixels,
        // exact because every 32-bit row is a whole number of pixels.
        t.rowStep = s.rowStep / 4;
        t.width = s.width;
        t.height = s.height;
        return t;
    }
    return std::nullopt;
}

int BitmapObject::Describe(int cbBuffer, void* pv) const {
    const bool isDib = storage == Storage::Dib;
    const int full =
        isDib ? static_cast<int>(sizeof(DIBSECTION)) : static_cast<int>(sizeof(BITMAP));
    // A null pv asks for the size only: a DIBSECTION for DIB sections, a BITMAP otherwise.
    if (!pv) return full;
    // A buffer too small even for a BITMAP gets nothing written and 0 returned.
    if (cbBuffer < static_cast<int>(sizeof(BITMAP))) return 0;

    BITMAP bm;
    switch (storage) {
    case Storage::Empty: // like the monochrome 1 x 1 bitmap a new memory DC holds
        bm.bmWidth = 1;
        bm.bmHeight = 1;
        bm.bmWidthBytes = 2;
        bm.bmPlanes = 1;
        bm.bmBitsPixel = 1;
        break;
    case Storage::Compatible:
        bm.bmWidth = surface.width;
        bm.bmHeight = surface.height;
        bm.bmWidthBytes = surface.width * 4;
        bm.bmPlanes = 1;
        bm.bmBitsPixel = 32;
        break;
    case Storage::Dib:
        bm.bmWidth = dib.width;
        bm.bmHeight = dib.height;
        // A stride that LONG cannot hold is reported as 0.
        bm.bmWidthBytes = dib.stride <= 0x7FFFFFFF ? static_cast<LONG>(dib.stride) : 0;
        bm.bmPlanes = 1;
        bm.bmBitsPixel = static_cast<WORD>(dib.bitCount);
        bm.bmBits = dibBits.get();
        break;
    }
    // A DIB section whose buffer fits a BITMAP but not a DIBSECTION still gets the BITMAP part and
    // sizeof(BITMAP).
    if (!isDib || cbBuffer < static_cast<int>(sizeof(DIBSECTION))) {
        std::memcpy(pv, &bm, sizeof(BITMAP));
        return static_cast<int>(sizeof(BITMAP));
    }
    DIBSECTION ds;
    ds.dsBm = bm;
    ds.dsBmih = dib.header;
    std::memcpy(pv, &ds, sizeof(DIBSECTION));
    return static_cast<int>(sizeof(DIBSECTION));
}
