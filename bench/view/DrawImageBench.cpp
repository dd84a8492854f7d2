// Drawing a 12000 x 9000 layer, and the 3-channel composite of that size, fitted into the
// 804 x 603 area the main dialog gives it, in HALFTONE; each beside the limit of reading the
// source once (goal: at most 10 times the limit).
#include "bench/view/SourceLimit.h"
#include "view/PlatformUI.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kRows = 9000;
constexpr int kCols = 12000;
constexpr double kGoalTimesLimit = 10.0;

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

    double dLimit = 0.0, dDraw = 0.0;
    for (auto _ : state) {
        const double dSeconds =
            view_bench::SecondsOf([&] { view.DrawImage(&canvas, rcFit, image); });
        state.SetIterationTime(dSeconds);
        dDraw += dSeconds;
        dLimit +=
            view_bench::SecondsOf([&] { benchmark::DoNotOptimize(view_bench::SumOfBytes(image)); });
    }
    const double nRuns = static_cast<double>(state.iterations());
    state.counters["limit_ms"] = 1e3 * dLimit / nRuns;
    state.counters["x_limit"] = dDraw / dLimit;
    state.counters["goal_x"] = kGoalTimesLimit;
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
