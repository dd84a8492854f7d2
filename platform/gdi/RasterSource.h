#pragma once
// A read-only view of pixels to draw from: 8-bit palette, 24-bit BGR or 32-bit BGRX rows, the top
// row first and rows rowStep bytes apart (negative for bottom-up memory).
#include "platform/gdi/PixelColor.h"
#include "platform/gdi/PixelSurface.h"

#include <cstddef>
#include <cstdint>

enum class RasterFormat { Indexed8, Bgr24, Bgrx32 };

struct RasterSource {
    const BYTE* top = nullptr;
    std::ptrdiff_t rowStep = 0; // bytes
    int width = 0;
    int height = 0;
    RasterFormat format = RasterFormat::Bgrx32;
    const std::uint32_t* palette = nullptr; // 256 pixels 0xFFRRGGBB, for Indexed8

    bool IsEmpty() const { return !top || width <= 0 || height <= 0; }
    const BYTE* Row(int y) const { return top + rowStep * static_cast<std::ptrdiff_t>(y); }
    int BytesPerPixel() const {
        return format == RasterFormat::Indexed8 ? 1 : format == RasterFormat::Bgr24 ? 3 : 4;
    }
    // The pixel at (x, y), which the caller keeps inside the view.
    std::uint32_t PixelAt(int x, int y) const { return PixelIn(Row(y), x); }
    std::uint32_t PixelIn(const BYTE* row, int x) const {
        switch (format) {
        case RasterFormat::Indexed8:
            return palette[row[x]];
        case RasterFormat::Bgr24: {
            const BYTE* p = row + static_cast<std::ptrdiff_t>(x) * 3;
            return PixelFromBgr(p[0], p[1], p[2]);
        }
        case RasterFormat::Bgrx32:
        default: {
            const BYTE* p = row + static_cast<std::ptrdiff_t>(x) * 4;
            return PixelFromBgr(p[0], p[1], p[2]);
        }
        }
    }
    // The lowest and one past the highest byte address the view covers.
    const BYTE* MemoryBegin() const { return rowStep >= 0 ? top : Row(height - 1); }
    const BYTE* MemoryEnd() const {
        const BYTE* last = rowStep >= 0 ? Row(height - 1) : top;
        return last + static_cast<std::ptrdiff_t>(width) * BytesPerPixel();
    }

    // A view of a 32-bit surface; empty when the surface's fields do not describe its buffer.
    static RasterSource FromSurface(const PixelSurface& surface);
};

inline bool SurfaceIsConsistent(const PixelSurface& s) {
    if (s.width <= 0 || s.height <= 0 || s.stride < s.width) return false;
    const std::size_t needed = static_cast<std::size_t>(s.stride) * (s.height - 1) + s.width;
    return s.pixels.size() >= needed;
}

inline RasterSource RasterSource::FromSurface(const PixelSurface& surface) {
    RasterSource view;
    if (!SurfaceIsConsistent(surface)) return view;
    view.top = reinterpret_cast<const BYTE*>(surface.pixels.data());
    view.rowStep = static_cast<std::ptrdiff_t>(surface.stride) * 4;
    view.width = surface.width;
    view.height = surface.height;
    view.format = RasterFormat::Bgrx32;
    return view;
}
