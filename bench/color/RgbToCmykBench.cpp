// The separation of 108 MP (three 12000 x 9000 colour planes) against the limit of writing its
// four ink layers into fresh memory once.
#include "bench/color/BenchClock.h"
#include "prn/CPrnFile.h"

#include <cstring>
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

std::vector<cv::Mat> FreshLayers() {
    std::vector<cv::Mat> fresh;
    for (int i = 0; i < 4; ++i) {
        fresh.emplace_back(kRows, kCols, CV_8UC1);
        std::memset(fresh.back().data, 0, fresh.back().total());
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
    bench_clock::RunBesideLimit(state, job, FreshLayers, 2.0);
}
BENCHMARK(BM_RgbToCmyk)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(8);

} // namespace
