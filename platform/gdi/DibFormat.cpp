/*
 * Validates a BITMAPINFO, turns it into a DibFormat, and gives read views of pixel memory in that
 * layout. Parse accepts only BI_RGB with 8, 24 or 32 bits and checks each size product for
 * overflow and against kMaxBitmapBytes. It also copies any colour table into a fixed 256-entry
 * palette. View uses the stored stride and row order to point a RasterSource at the first
 * displayed row.
 */
#include "platform/gdi/DibFormat.h"

#include "platform/base/CheckedSize.h"

#include <climits>
#include <cstring>

namespace {

bool IsKnownHeaderSize(DWORD size) {
    // The plain header and its two longer successors, whose first 40 bytes are the same.
    return size == 40 || size == 108 || size == 124;
}

} // namespace

std::optional<DibFormat> DibFormat::Parse(const BITMAPINFO* pbmi, UINT usage) {
    if (!pbmi || usage != DIB_RGB_COLORS) return std::nullopt;
    const BITMAPINFOHEADER& h = pbmi->bmiHeader;
    if (!IsKnownHeaderSize(h.biSize) || h.biPlanes != 1 || h.biCompression != BI_RGB)
        return std::nullopt;
    if (h.biBitCount != 8 && h.biBitCount != 24 && h.biBitCount != 32) return std::nullopt;
    // INT_MIN is refused because negating it for a top-down height would overflow.
    if (h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT_MIN) return std::nullopt;
    if (h.biBitCount == 8 && h.biClrUsed > 256) return std::nullopt;

    DibFormat f;
    f.width = h.biWidth;
    f.height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    f.topDown = h.biHeight < 0;
    f.bitCount = h.biBitCount;
    const auto bits = CheckedProduct(static_cast<std::uint64_t>(f.width), f.bitCount);
    if (!bits) return std::nullopt;
    // Rows are padded to whole 32-bit words: a width of 3 at 24 bits is 72 bits, and (72 + 31) /
    // 32 * 4 = 12 bytes.
    f.stride = (*bits + 31) / 32 * 4;
    const auto image = CheckedProduct(f.stride, static_cast<std::uint64_t>(f.height));
    if (!image || *image > kMaxBitmapBytes) return std::nullopt;
    f.imageBytes = *image;
    // A stated image size smaller than the rows need means the buffer is smaller than the rows.
    if (h.biSizeImage != 0 && h.biSizeImage < f.imageBytes) return std::nullopt;

    f.header = h;
    f.header.biSize = sizeof(BITMAPINFOHEADER);
    // biSizeImage is a DWORD, so an image over 4 GiB is recorded as 0 rather than truncated.
    f.header.biSizeImage = f.imageBytes <= 0xFFFFFFFFu ? static_cast<DWORD>(f.imageBytes) : 0;
    // Entries past the colour table stay 0xFF000000, so any index an 8-bit pixel holds reads a
    // defined colour.
    f.palette.fill(0xFF000000u);
    if (f.bitCount == 8) {
        const DWORD entries = h.biClrUsed == 0 ? 256 : h.biClrUsed;
        f.header.biClrUsed = entries;
        // The colour table follows the header, whatever its length.
        const BYTE* table = reinterpret_cast<const BYTE*>(pbmi) + h.biSize;
        for (DWORD i = 0; i < entries; ++i) {
            RGBQUAD q;
            std::memcpy(&q, table + i * sizeof(RGBQUAD), sizeof(RGBQUAD));
            f.palette[i] = PixelFromBgr(q.rgbBlue, q.rgbGreen, q.rgbRed);
        }
    } else {
        f.header.biClrUsed = 0;
    }
    return f;
}

RasterSource DibFormat::View(const void* bits) const {
    RasterSource view;
    if (!bits) return view;
    const auto* base = static_cast<const BYTE*>(bits);
    const auto step = static_cast<std::ptrdiff_t>(stride);
    // Bottom-up images store the last displayed row first, so the view starts at the final stored
    // row and steps backwards: height 4 with stride 12 starts at byte 36 with rowStep -12.
    view.top = topDown ? base : base + step * (height - 1);
    view.rowStep = topDown ? step : -step;
    view.width = width;
    view.height = height;
    view.format = bitCount == 8    ? RasterFormat::Indexed8
                  : bitCount == 24 ? RasterFormat::Bgr24
                                   : RasterFormat::Bgrx32;
    view.palette = palette.data();
    return view;
}
