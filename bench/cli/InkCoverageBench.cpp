// The coverage `info` reports (mean ink and inked share per layer, and the total of layers 0-3)
// on 4 layers of 12000 x 9000 dots, beside the floor: summing every byte of the four layers once
// on the threads the measurement uses.
#include "bench/support/BesideFloor.h"
#include "bench/support/Floors.h"
#include "cli/InkCoverage.h"

#include <cstdint>
#include <opencv2/core.hpp>
#include <vector>

namespace {

constexpr int kWidth = 12000;
constexpr int kHeight = 9000;

// Dots of 0 or 255, as a 1-bit file decodes, about half of them inked.
const std::vector<cv::Mat>& Layers() {
    static const std::vector<cv::Mat> layers = [] {
        std::vector<cv::Mat> made;
        for (unsigned k = 0; k < 4; ++k) {
            cv::Mat layer(kHeight, kWidth, CV_8UC1);
            cv::RNG(k + 1).fill(layer, cv::RNG::UNIFORM, 0, 2);
            made.push_back(layer * 255);
        }
        return made;
    }();
    return layers;
}

// Every dot is read twice, once per layer and once for the total.
constexpr double kAllowedRatio = 2.0;

void BM_InkCoverage(benchmark::State& state) {
    const std::vector<cv::Mat>& layers = Layers();
    auto job = [&] {
        benchmark::DoNotOptimize(MeasureLayers(layers));
        benchmark::DoNotOptimize(MeasureTotalInk(layers));
    };
    auto floor = [&] {
        for (const cv::Mat& layer : layers)
            benchmark::DoNotOptimize(
                bench::ReadEveryByte(layer.data, layer.total(), bench::WorkerThreads()));
    };
    bench::RunBesideFloor(state, job, floor, {kAllowedRatio, bench::WorkerThreads()});
}

BENCHMARK(BM_InkCoverage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
