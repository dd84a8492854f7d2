#pragma once
// A bitmap's pixels: a 32-bit compatible bitmap (a PixelSurface), a DIB section (zeroed memory
// laid out as its DibFormat says), or the empty default bitmap a new memory DC starts with.
#include "platform/gdi/DibFormat.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/PixelSurface.h"
#include "platform/gdi/RasterTarget.h"

#include <cstdlib>
#include <memory>
#include <optional>

struct BitmapObject : GdiObject {
    enum class Storage { Empty, Compatible, Dib };

    // The empty default bitmap.
    BitmapObject();
    // A compatible bitmap over these pixels.
    explicit BitmapObject(PixelSurface pixels);
    // A DIB section; the memory came from calloc and is freed with the object.
    BitmapObject(const DibFormat& format, void* bits);

    // A zeroed DIB section of that format, nullptr when the memory cannot be had.
    static BitmapObject* CreateDib(const DibFormat& format);
    // A black compatible bitmap, nullptr for non-positive or too large sizes.
    static BitmapObject* CreateCompatible(int width, int height);

    Storage storage;
    PixelSurface surface; // Compatible
    DibFormat dib;        // Dib
    std::unique_ptr<void, decltype(&std::free)> dibBits{nullptr, &std::free};

    // Pixels to read from; empty for the default bitmap.
    RasterSource Source() const;
    // Pixels to draw onto: compatible bitmaps and 32-bit DIB sections only.
    std::optional<RasterTarget> Target();
    // Fills a BITMAP, or a DIBSECTION for DIB sections when the buffer is large enough; returns
    // bytes written, or the bytes needed when pv is null.
    int Describe(int cbBuffer, void* pv) const;
};
