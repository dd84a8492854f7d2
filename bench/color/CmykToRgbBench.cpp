// The composite of 108 MP (four 12000 x 9000 ink layers, about A3 at 720 dpi) beside its floor:
// reading the four layers once and writing the three planes and the composite into fresh memory
// once, on the threads the conversion uses.
#include "bench/support/BesideFloor.h"
#include "bench/support/Floors.h"
#include "prn/CPrnFile.h"

#include <opencv2/core.hpp>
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

std::vector<cv::Mat> ReadLayersWriteFreshPlanesAndComposite(const std::vector<cv::Mat>& layers) {
    const unsigned nThreads = bench::WorkerThreads();
    for (const cv::Mat& layer : layers)
        benchmark::DoNotOptimize(bench::ReadEveryByte(layer.data, layer.total(), nThreads));
    std::vector<cv::Mat> fresh;
    for (int i = 0; i < 3; ++i)
        fresh.emplace_back(kRows, kCols, CV_8UC1);
    fresh.emplace_back(kRows, kCols, CV_8UC3);
    for (const cv::Mat& mat : fresh)
        bench::WriteEveryByte(mat.data, mat.total() * mat.elemSize(), nThreads, 0);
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
    auto floor = [&] { return ReadLayersWriteFreshPlanesAndComposite(layers); };
    bench::RunBesideFloor(state, job, floor, {1.5, bench::WorkerThreads()});
}
BENCHMARK(BM_CmykToRgbComposite)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(8);

} // namespace
