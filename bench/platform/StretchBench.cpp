// Fitting a 12000 x 9000 print layer (8-bit grey through its palette) and its 24-bit composite into
// the 804 x 603 view rectangle in HALFTONE mode, beside the limit of reading the source once.
#include "bench/platform/LimitClock.h"
#include "platform/gdi/Gdi.h"

#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr int kWidth = 12000;
constexpr int kHeight = 9000;
constexpr int kViewWidth = 804;
constexpr int kViewHeight = 603;
constexpr double kAllowed = 10.0;

// A bitmap header with a 256-entry grey ramp behind it.
struct GreyBitmapInfo {
    BITMAPINFOHEADER header;
    RGBQUAD colors[256];
};

GreyBitmapInfo MakeInfo(int bitCount) {
    GreyBitmapInfo info{};
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = kWidth;
    info.header.biHeight = -kHeight;
    info.header.biPlanes = 1;
    info.header.biBitCount = static_cast<WORD>(bitCount);
    info.header.biCompression = BI_RGB;
    info.header.biClrUsed = bitCount == 8 ? 256 : 0;
    for (int i = 0; i < 256; ++i)
        info.colors[i] =
            RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
    return info;
}

std::vector<BYTE> RandomBytes(std::size_t n) {
    std::vector<BYTE> bytes(n);
    std::uint64_t s = 0x9E3779B97F4A7C15ull;
    for (std::size_t i = 0; i < n; i += 8) {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        std::memcpy(bytes.data() + i, &s, std::min<std::size_t>(8, n - i));
    }
    return bytes;
}

// The limit: one plain pass summing every source byte.
std::uint64_t SumBytes(const std::vector<BYTE>& bytes) {
    std::uint64_t total = 0;
    std::size_t k = 0;
#if defined(__SSE2__)
    __m128i acc = _mm_setzero_si128();
    const __m128i zero = _mm_setzero_si128();
    for (; k + 16 <= bytes.size(); k += 16)
        acc = _mm_add_epi64(
            acc, _mm_sad_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&bytes[k])), zero));
    std::uint64_t lanes[2];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), acc);
    total = lanes[0] + lanes[1];
#endif
    for (; k < bytes.size(); ++k)
        total += bytes[k];
    return total;
}

// The view's memory canvas: a DC with a 32-bit bitmap of the view's size selected.
struct Canvas {
    CDC dc;
    CBitmap bitmap;
    Canvas() {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateCompatibleBitmap(&dc, kViewWidth, kViewHeight);
        dc.SelectObject(&bitmap);
    }
};

void StretchDIBitsFit(benchmark::State& state, int bitCount, int mode) {
    const GreyBitmapInfo info = MakeInfo(bitCount);
    const std::vector<BYTE> bits =
        RandomBytes(static_cast<std::size_t>(kWidth) * kHeight * (bitCount / 8));
    Canvas canvas;
    canvas.dc.SetStretchBltMode(mode);
    auto job = [&] {
        const int lines = StretchDIBits(
            canvas.dc.GetSafeHdc(), 0, 0, kViewWidth, kViewHeight, 0, 0, kWidth, kHeight,
            bits.data(), reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, SRCCOPY);
        if (lines != kHeight) state.SkipWithError("StretchDIBits drew nothing");
    };
    auto limit = [&] { benchmark::DoNotOptimize(SumBytes(bits)); };
    limit_clock::RunBesideLimit(state, job, limit, kAllowed);
}

// The view's own path: StretchBlt from a DIB section selected into a memory DC.
void StretchBltFit(benchmark::State& state, int bitCount) {
    const GreyBitmapInfo info = MakeInfo(bitCount);
    void* pBits = nullptr;
    HBITMAP hDib = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&info),
                                    DIB_RGB_COLORS, &pBits, nullptr, 0);
    if (!hDib) {
        state.SkipWithError("no DIB section");
        return;
    }
    const std::size_t size = static_cast<std::size_t>(kWidth) * kHeight * (bitCount / 8);
    std::vector<BYTE> bits = RandomBytes(size);
    std::memcpy(pBits, bits.data(), size);
    CBitmap dib;
    dib.Attach(hDib);
    CDC source;
    source.CreateCompatibleDC(nullptr);
    CBitmap* pOld = source.SelectObject(&dib);
    Canvas canvas;
    canvas.dc.SetStretchBltMode(HALFTONE);
    auto job = [&] {
        canvas.dc.StretchBlt(0, 0, kViewWidth, kViewHeight, &source, 0, 0, kWidth, kHeight,
                             SRCCOPY);
    };
    auto limit = [&] { benchmark::DoNotOptimize(SumBytes(bits)); };
    limit_clock::RunBesideLimit(state, job, limit, kAllowed);
    source.SelectObject(pOld);
}

void BM_StretchDIBitsHalftoneGrey8(benchmark::State& state) {
    StretchDIBitsFit(state, 8, HALFTONE);
}
void BM_StretchDIBitsHalftoneBgr24(benchmark::State& state) {
    StretchDIBitsFit(state, 24, HALFTONE);
}
void BM_StretchBltHalftoneGrey8(benchmark::State& state) {
    StretchBltFit(state, 8);
}
void BM_StretchBltHalftoneBgr24(benchmark::State& state) {
    StretchBltFit(state, 24);
}
void BM_StretchDIBitsColorOnColorBgr24(benchmark::State& state) {
    StretchDIBitsFit(state, 24, COLORONCOLOR);
}

BENCHMARK(BM_StretchDIBitsHalftoneGrey8)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);
BENCHMARK(BM_StretchDIBitsHalftoneBgr24)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);
BENCHMARK(BM_StretchBltHalftoneGrey8)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);
BENCHMARK(BM_StretchBltHalftoneBgr24)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);
BENCHMARK(BM_StretchDIBitsColorOnColorBgr24)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);

} // namespace
