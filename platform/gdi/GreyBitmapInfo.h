#pragma once
// A bitmap header followed by a full 256-entry grey ramp (entry i is grey level i): what callers
// pass as a BITMAPINFO for 8-bit grey pictures, and, with the palette unused, for 24-bit ones.
#include "platform/gdi/BitmapInfo.h"

struct GreyBitmapInfo {
    BITMAPINFOHEADER header{};
    RGBQUAD colors[256]{};

    // An uncompressed picture of this size (a negative height: rows stored top-down) and depth;
    // the palette counts as used only at 8 bits per pixel.
    static GreyBitmapInfo Make(LONG nWidth, LONG nHeight, WORD nBitCount) {
        GreyBitmapInfo info;
        info.header.biSize = sizeof(BITMAPINFOHEADER);
        info.header.biWidth = nWidth;
        info.header.biHeight = nHeight;
        info.header.biPlanes = 1;
        info.header.biBitCount = nBitCount;
        info.header.biCompression = BI_RGB;
        info.header.biClrUsed = nBitCount == 8 ? 256 : 0;
        for (int i = 0; i < 256; ++i) {
            const auto level = static_cast<BYTE>(i);
            info.colors[i] = RGBQUAD{level, level, level, 0};
        }
        return info;
    }

    // The header and palette laid out as a BITMAPINFO with 256 colour entries.
    const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(this); }
    BITMAPINFO* Info() { return reinterpret_cast<BITMAPINFO*>(this); }
};
static_assert(sizeof(GreyBitmapInfo) == sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
