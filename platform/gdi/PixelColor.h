/*
 * Converts between COLORREF and the 0xFFRRGGBB pixel layout; every pixel these functions produce
 * is opaque.
 */
#pragma once
// Conversions between COLORREF (0x00BBGGRR) and 32-bit pixels (0xFFRRGGBB).
#include "platform/gdi/Color.h"

#include <cstdint>

inline std::uint32_t PixelFromColor(COLORREF c) {
    return 0xFF000000u | (static_cast<std::uint32_t>(GetRValue(c)) << 16) |
           (static_cast<std::uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
}

inline COLORREF ColorFromPixel(std::uint32_t p) {
    // Alpha is dropped: 0xFF102030 becomes RGB(0x10, 0x20, 0x30), which is 0x00302010.
    return RGB(static_cast<BYTE>(p >> 16), static_cast<BYTE>(p >> 8), static_cast<BYTE>(p));
}

inline std::uint32_t PixelFromBgr(BYTE b, BYTE g, BYTE r) {
    return 0xFF000000u | (static_cast<std::uint32_t>(r) << 16) |
           (static_cast<std::uint32_t>(g) << 8) | b;
}
