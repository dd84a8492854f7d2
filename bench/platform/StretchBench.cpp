// Fitting a 12000 x 9000 print layer (8-bit grey through its palette) and its 24-bit composite into
// the 804 x 603 view rectangle, beside the floor: HALFTONE reads every source byte once on the
// threads the box filter draws with, COLORONCOLOR reads one source pixel per view pixel on one
// thread; both write the view once.
#include "bench/support/BesideFloor.h"
#include "bench/support/Floors.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GreyBitmapInfo.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr int kWidth = 12000;
constexpr int kHeight = 9000;
constexpr int kViewWidth = 804;
constexpr int kViewHeight = 603;
constexpr double kAllowed = 10.0;

GreyBitmapInfo MakeInfo(int bitCount) {
    return GreyBitmapInfo::Make(kWidth, -kHeight, static_cast<WORD>(bitCount));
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

// The floor of a fit: the source read once (every byte for HALFTONE, the sampled pixels for
// COLORONCOLOR) and every view pixel written once.
struct FitFloor {
    const std::vector<BYTE>& bits;
    int nBytesPerPixel;
    int mode;
    std::vector<std::uint32_t> view = std::vector<std::uint32_t>(kViewWidth * kViewHeight);

    unsigned Threads() const { return mode == HALFTONE ? bench::BoxFilterThreads() : 1; }
    void operator()() {
        if (mode == HALFTONE) {
            benchmark::DoNotOptimize(bench::ReadEveryByte(bits.data(), bits.size(), Threads()));
        } else {
            std::uint64_t nSum = 0;
            for (int y = 0; y < kViewHeight; ++y) {
                const std::size_t nRow = static_cast<std::size_t>(y) * kHeight / kViewHeight;
                for (int x = 0; x < kViewWidth; ++x)
                    nSum +=
                        bits[(nRow * kWidth + static_cast<std::size_t>(x) * kWidth / kViewWidth) *
                             nBytesPerPixel];
            }
            benchmark::DoNotOptimize(nSum);
        }
        bench::WriteEveryByte(reinterpret_cast<std::uint8_t*>(view.data()),
                              view.size() * sizeof(std::uint32_t), 1, 0);
    }
};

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
        const int lines =
            StretchDIBits(canvas.dc.GetSafeHdc(), 0, 0, kViewWidth, kViewHeight, 0, 0, kWidth,
                          kHeight, bits.data(), info.Info(), DIB_RGB_COLORS, SRCCOPY);
        if (lines != kHeight) state.SkipWithError("StretchDIBits drew nothing");
    };
    FitFloor floor{bits, bitCount / 8, mode};
    bench::RunBesideFloor(state, job, floor, {kAllowed, floor.Threads()});
}

// The view's own path: StretchBlt from a DIB section selected into a memory DC.
void StretchBltFit(benchmark::State& state, int bitCount) {
    const GreyBitmapInfo info = MakeInfo(bitCount);
    void* pBits = nullptr;
    HBITMAP hDib = CreateDIBSection(nullptr, info.Info(), DIB_RGB_COLORS, &pBits, nullptr, 0);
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
    FitFloor floor{bits, bitCount / 8, HALFTONE};
    bench::RunBesideFloor(state, job, floor, {kAllowed, floor.Threads()});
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
