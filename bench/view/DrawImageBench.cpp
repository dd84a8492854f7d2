// Drawing a 12000 x 9000 layer, and the 3-channel composite of that size, fitted into the
// 804 x 603 area the main dialog gives it, in HALFTONE; each beside the floor of reading the
// source once on the threads the smoothing stretch draws with and writing the view once.
#include "bench/support/BesideFloor.h"
#include "bench/support/Floors.h"
#include "view/PlatformUI.h"

#include <vector>

namespace {

constexpr int kRows = 9000;
constexpr int kCols = 12000;
constexpr double kAllowedRatio = 10.0;

cv::Mat RandomImage(int nType, int nCols = kCols) {
    cv::Mat image(kRows, nCols, nType);
    cv::RNG rng(20240613);
    rng.fill(image, cv::RNG::UNIFORM, 0, 256);
    return image;
}

void DrawFitted(benchmark::State& state, const cv::Mat& image) {
    PlatformUI view;
    CDC canvas;
    canvas.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&canvas, 804, 627);
    canvas.SelectObject(&bitmap);
    const CRect rcFit(0, 12, 804, 615); // 12000 x 9000 fitted into 804 x 627

    std::vector<std::uint8_t> viewBytes(std::size_t{804} * 627 * 4);
    auto job = [&] { view.DrawImage(&canvas, rcFit, image); };
    auto floor = [&] {
        // The images here are made whole, so their bytes lie in one run.
        benchmark::DoNotOptimize(bench::ReadEveryByte(image.data, image.total() * image.elemSize(),
                                                      bench::BoxFilterThreads()));
        bench::WriteEveryByte(viewBytes.data(), viewBytes.size(), 1, 0);
    };
    bench::RunBesideFloor(state, job, floor, {kAllowedRatio, bench::BoxFilterThreads()});
    if (canvas.GetPixel(400, 300) == CLR_INVALID) state.SkipWithError("nothing was drawn");
}

void BM_DrawImageLayer(benchmark::State& state) {
    static const cv::Mat layer = RandomImage(CV_8UC1);
    DrawFitted(state, layer);
}
BENCHMARK(BM_DrawImageLayer)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

void BM_DrawImageComposite(benchmark::State& state) {
    static const cv::Mat composite = RandomImage(CV_8UC3);
    DrawFitted(state, composite);
}
BENCHMARK(BM_DrawImageComposite)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// A layer whose rows are not already DIB rows (width not a multiple of 4) goes through a copy
// into a DIB section first.
void BM_DrawImageLayerOddWidth(benchmark::State& state) {
    static const cv::Mat layer = RandomImage(CV_8UC1, kCols - 1);
    DrawFitted(state, layer);
}
BENCHMARK(BM_DrawImageLayerOddWidth)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace
