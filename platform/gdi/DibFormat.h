#pragma once
// The layout of a device-independent bitmap, checked field by field from its BITMAPINFO: size,
// row order, bits per pixel, padded row stride and palette.
#include "platform/gdi/BitmapInfo.h"
#include "platform/gdi/RasterSource.h"

#include <array>
#include <cstdint>
#include <optional>

// The largest pixel buffer the layer allocates or addresses (16 GiB).
constexpr std::uint64_t kMaxBitmapBytes = std::uint64_t{1} << 34;

struct DibFormat {
    BITMAPINFOHEADER header{}; // as given, with biSizeImage and biClrUsed filled in
    int width = 0;
    int height = 0; // rows, always positive
    bool topDown = false;
    int bitCount = 0;         // 8, 24 or 32
    std::uint64_t stride = 0; // bytes per row, a multiple of 4
    std::uint64_t imageBytes = 0;
    std::array<std::uint32_t, 256> palette{}; // 0xFFRRGGBB; unused entries black

    // The layout described by pbmi, or nothing when it is not one this layer draws: BI_RGB with
    // 8, 24 or 32 bits per pixel, one plane, positive width, non-zero height, RGB colour table.
    static std::optional<DibFormat> Parse(const BITMAPINFO* pbmi, UINT usage);

    // A source view of pixel memory laid out in this format.
    RasterSource View(const void* bits) const;
};
