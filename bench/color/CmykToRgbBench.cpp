// The composite of 108 MP (four 12000 x 9000 ink layers, about A3 at 720 dpi) against the limit of
// writing its three planes and the composite into fresh memory once.
#include "bench/color/BenchClock.h"
#include "prn/CPrnFile.h"

#include <cstring>
#include <vector>

namespace {

constexpr int kRows = 9000;
constexpr int kCols = 12000;

std::vector<cv::Mat> RandomLayers() {
    cv::RNG rng(20240611);
    std::vector<cv::Mat> layers;
    for (int i = 0; i < 4; ++i) {
        layers.emplace_back(kRows, kCols, CV_8UC1);
        rng.fill(layers.back(), cv::RNG::UNIFORM, 0, 256);
    }
    return layers;
}

std::vector<cv::Mat> FreshPlanesAndComposite() {
    std::vector<cv::Mat> fresh;
    for (int i = 0; i < 3; ++i)
        fresh.emplace_back(kRows, kCols, CV_8UC1);
    fresh.emplace_back(kRows, kCols, CV_8UC3);
    for (const cv::Mat& mat : fresh)
        std::memset(mat.data, 0, mat.total() * mat.elemSize());
    return fresh;
}

void BM_CmykToRgbComposite(benchmark::State& state) {
    const std::vector<cv::Mat> layers = RandomLayers();
    CPrnFile prnFile;
    auto job = [&] {
        std::vector<cv::Mat> planes;
        if (!prnFile.CmykToRgb(layers, planes)) state.SkipWithError("CmykToRgb refused the layers");
        cv::Mat composite;
        cv::merge(planes, composite);
        planes.push_back(composite);
        return planes;
    };
    bench_clock::RunBesideLimit(state, job, FreshPlanesAndComposite, 1.5);
}
BENCHMARK(BM_CmykToRgbComposite)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(8);

} // namespace
