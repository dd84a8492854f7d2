#pragma once
// A 32-bit pixel buffer: each pixel 0xFFRRGGBB in native order (bytes B, G, R, A in memory, the
// layout of a 32-bit DIB and of an RGB32 screen image). Rows are `stride` pixels apart.
#include <cstdint>
#include <vector>

struct PixelSurface {
    int width = 0;
    int height = 0;
    int stride = 0; // in pixels
    std::vector<std::uint32_t> pixels;

    PixelSurface() = default;
    PixelSurface(int w, int h)
        : width(w > 0 ? w : 0), height(h > 0 ? h : 0), stride(width),
          pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0xFF000000u) {}

    std::uint32_t* Row(int y) { return pixels.data() + static_cast<std::size_t>(y) * stride; }
    const std::uint32_t* Row(int y) const {
        return pixels.data() + static_cast<std::size_t>(y) * stride;
    }
    bool IsEmpty() const { return width <= 0 || height <= 0; }
};
