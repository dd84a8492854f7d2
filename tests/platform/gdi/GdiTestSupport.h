#pragma once
// Small bitmaps for pixel-level tests: a 32-bit canvas to draw on, source images laid out as DIBs,
// and a plain per-pixel reference of what a stretch must produce.
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GreyBitmapInfo.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace gdi_test {

constexpr COLORREF kSentinel = RGB(1, 2, 3);

// A memory DC with a 32-bit bitmap of the given size, filled with one colour.
struct TestCanvas {
    CDC dc;
    CBitmap bitmap;
    int width;
    int height;

    TestCanvas(int w, int h, COLORREF fill = kSentinel) : width(w), height(h) {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateCompatibleBitmap(&dc, w, h);
        dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, w, h, fill);
    }
    std::vector<COLORREF> Pixels() const {
        std::vector<COLORREF> out;
        out.reserve(static_cast<std::size_t>(width) * height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                out.push_back(dc.GetPixel(x, y));
        return out;
    }
};

// A source image in DIB layout (rows padded to 4 bytes) with its header and palette.
struct TestImage {
    int width = 0;
    int height = 0;
    int bitCount = 8;
    bool topDown = true;
    int stride = 0;
    GreyBitmapInfo info;
    std::vector<BYTE> bits;

    TestImage(int w, int h, int bpp, bool isTopDown)
        : width(w), height(h), bitCount(bpp), topDown(isTopDown) {
        stride = (w * bpp + 31) / 32 * 4;
        bits.assign(static_cast<std::size_t>(stride) * h, 0xEE); // padding keeps 0xEE
        info = GreyBitmapInfo::Make(w, isTopDown ? -h : h, static_cast<WORD>(bpp));
    }
    // The bytes of image row y (0 = top), wherever the row order puts it.
    BYTE* Row(int y) {
        return bits.data() + static_cast<std::size_t>(stride) * (topDown ? y : height - 1 - y);
    }
    const BYTE* Row(int y) const {
        return bits.data() + static_cast<std::size_t>(stride) * (topDown ? y : height - 1 - y);
    }
    int BytesPerPixel() const { return bitCount / 8; }
    COLORREF At(int x, int y) const {
        const BYTE* p = Row(y) + static_cast<std::ptrdiff_t>(x) * BytesPerPixel();
        if (bitCount == 8) {
            const RGBQUAD& q = info.colors[*p];
            return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
        }
        return RGB(p[2], p[1], p[0]);
    }
    void Set(int x, int y, COLORREF c) {
        BYTE* p = Row(y) + static_cast<std::ptrdiff_t>(x) * BytesPerPixel();
        if (bitCount == 8) {
            *p = GetRValue(c);
            return;
        }
        p[0] = GetBValue(c);
        p[1] = GetGValue(c);
        p[2] = GetRValue(c);
        if (bitCount == 32) p[3] = 0;
    }
};

// A DIB section holding a copy of the image, selected into its own memory DC.
struct DibSource {
    CDC dc;
    CBitmap bitmap;
    CBitmap* previous = nullptr;
    void* pBits = nullptr;

    explicit DibSource(const TestImage& image) {
        bitmap.Attach(
            CreateDIBSection(nullptr, image.info.Info(), DIB_RGB_COLORS, &pBits, nullptr, 0));
        if (pBits) std::memcpy(pBits, image.bits.data(), image.bits.size());
        dc.CreateCompatibleDC(nullptr);
        previous = dc.SelectObject(&bitmap);
    }
    ~DibSource() { dc.SelectObject(previous); }
};

// What a stretch must leave on a canvas, pixel by pixel from the definition: target pixel
// (x + i, y + j) averages (or, without averaging, takes the first of) the source pixels
// [xSrc + i*wSrc/w, max(xSrc + (i+1)*wSrc/w, that + 1)) clipped to the image, the same for rows;
// it is left alone when that area is empty, when it lies off the canvas, or when it has the key.
inline std::vector<COLORREF> ReferenceStretch(std::vector<COLORREF> canvas, int canvasW,
                                              int canvasH, const TestImage& src, int x, int y,
                                              int w, int h, int xSrc, int ySrc, int wSrc, int hSrc,
                                              bool average,
                                              std::optional<COLORREF> key = std::nullopt) {
    if (w <= 0 || h <= 0 || wSrc <= 0 || hSrc <= 0) return canvas;
    auto range = [&](std::int64_t i, std::int64_t len, std::int64_t pos, std::int64_t srcLen,
                     std::int64_t limit, std::int64_t& a, std::int64_t& b) {
        const std::int64_t first = i * srcLen / len;
        const std::int64_t next = average ? std::max((i + 1) * srcLen / len, first + 1) : first + 1;
        a = std::max<std::int64_t>(pos + first, 0);
        b = std::min<std::int64_t>(pos + next, limit);
    };
    for (int ty = 0; ty < canvasH; ++ty) {
        for (int tx = 0; tx < canvasW; ++tx) {
            const std::int64_t i = std::int64_t{tx} - x;
            const std::int64_t j = std::int64_t{ty} - y;
            if (i < 0 || i >= w || j < 0 || j >= h) continue;
            std::int64_t x0, x1, y0, y1;
            range(i, w, xSrc, wSrc, src.width, x0, x1);
            range(j, h, ySrc, hSrc, src.height, y0, y1);
            if (x0 >= x1 || y0 >= y1) continue;
            std::uint64_t r = 0, g = 0, b = 0;
            for (std::int64_t sy = y0; sy < y1; ++sy)
                for (std::int64_t sx = x0; sx < x1; ++sx) {
                    const COLORREF c = src.At(static_cast<int>(sx), static_cast<int>(sy));
                    r += GetRValue(c);
                    g += GetGValue(c);
                    b += GetBValue(c);
                }
            const std::uint64_t n = static_cast<std::uint64_t>((x1 - x0) * (y1 - y0));
            const COLORREF c =
                RGB(static_cast<BYTE>((r + n / 2) / n), static_cast<BYTE>((g + n / 2) / n),
                    static_cast<BYTE>((b + n / 2) / n));
            if (key && c == *key) continue;
            canvas[static_cast<std::size_t>(ty) * canvasW + tx] = c;
        }
    }
    return canvas;
}

// A deterministic pseudo-random stream for sweeps.
class Random {
public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}
    std::uint32_t Next() {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        return static_cast<std::uint32_t>(m_state >> 16);
    }
    int Between(int lo, int hi) {
        return lo + static_cast<int>(Next() % static_cast<std::uint32_t>(hi - lo + 1));
    }

private:
    std::uint64_t m_state;
};

// Fills an image with pseudo-random pixels (palette images also get a random colour palette when
// asked).
inline void FillRandom(TestImage& image, Random& random, bool randomPalette = false) {
    if (image.bitCount == 8 && randomPalette)
        for (auto& q : image.info.colors)
            q = RGBQUAD{static_cast<BYTE>(random.Next()), static_cast<BYTE>(random.Next()),
                        static_cast<BYTE>(random.Next()), 0};
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            image.Set(x, y,
                      image.bitCount == 8 ? RGB(random.Next() & 0xFF, 0, 0)
                                          : (random.Next() & 0xFFFFFF));
}

} // namespace gdi_test
