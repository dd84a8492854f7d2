// The separation of 108 MP (three 12000 x 9000 colour planes) beside its floor: reading the three
// planes once and writing the four ink layers into fresh memory once, on the threads the
// separation uses.
#include "bench/support/BesideFloor.h"
#include "bench/support/Floors.h"
#include "prn/CPrnFile.h"

#include <opencv2/core.hpp>
#include <vector>

namespace {

constexpr int kRows = 9000;
constexpr int kCols = 12000;

std::vector<cv::Mat> RandomPlanes() {
    cv::RNG rng(20240612);
    std::vector<cv::Mat> planes;
    for (int i = 0; i < 3; ++i) {
        planes.emplace_back(kRows, kCols, CV_8UC1);
        rng.fill(planes.back(), cv::RNG::UNIFORM, 0, 256);
    }
    return planes;
}

std::vector<cv::Mat> ReadPlanesWriteFreshLayers(const std::vector<cv::Mat>& planes) {
    const unsigned nThreads = bench::WorkerThreads();
    for (const cv::Mat& plane : planes)
        benchmark::DoNotOptimize(bench::ReadEveryByte(plane.data, plane.total(), nThreads));
    std::vector<cv::Mat> fresh;
    for (int i = 0; i < 4; ++i) {
        fresh.emplace_back(kRows, kCols, CV_8UC1);
        bench::WriteEveryByte(fresh.back().data, fresh.back().total(), nThreads, 0);
    }
    return fresh;
}

void BM_RgbToCmyk(benchmark::State& state) {
    const std::vector<cv::Mat> planes = RandomPlanes();
    CPrnFile prnFile;
    auto job = [&] {
        std::vector<cv::Mat> layers;
        if (!prnFile.RgbToCmyk(planes, layers)) state.SkipWithError("RgbToCmyk refused the planes");
        return layers;
    };
    auto floor = [&] { return ReadPlanesWriteFreshLayers(planes); };
    bench::RunBesideFloor(state, job, floor, {2.0, bench::WorkerThreads()});
}
BENCHMARK(BM_RgbToCmyk)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(8);

} // namespace
