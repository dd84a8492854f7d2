#pragma once
// A writable view of 32-bit pixels (0xFFRRGGBB) to draw onto: the top row first, rows rowStep
// pixels apart (negative for bottom-up memory).
#include "platform/gdi/Geometry.h"
#include "platform/gdi/RasterSource.h"

#include <cstddef>
#include <cstdint>

struct RasterTarget {
    std::uint32_t* top = nullptr;
    std::ptrdiff_t rowStep = 0; // pixels
    int width = 0;
    int height = 0;

    bool IsEmpty() const { return !top || width <= 0 || height <= 0; }
    std::uint32_t* Row(int y) const { return top + rowStep * static_cast<std::ptrdiff_t>(y); }
    CRect Bounds() const { return CRect(0, 0, width, height); }
    const BYTE* MemoryBegin() const {
        return reinterpret_cast<const BYTE*>(rowStep >= 0 ? top : Row(height - 1));
    }
    const BYTE* MemoryEnd() const {
        return reinterpret_cast<const BYTE*>((rowStep >= 0 ? Row(height - 1) : top) + width);
    }
    // The same pixels seen as a source to read from.
    RasterSource AsSource() const {
        RasterSource s;
        s.top = reinterpret_cast<const BYTE*>(top);
        s.rowStep = rowStep * 4;
        s.width = width;
        s.height = height;
        s.format = RasterFormat::Bgrx32;
        return s;
    }

    static RasterTarget FromSurface(PixelSurface& surface) {
        RasterTarget view;
        if (!SurfaceIsConsistent(surface)) return view;
        view.top = surface.pixels.data();
        view.rowStep = surface.stride;
        view.width = surface.width;
        view.height = surface.height;
        return view;
    }
};
