// The coverage `info` reports (mean ink and inked share per layer, and the total of layers 0-3)
// on 4 layers of 12000 x 9000 dots, beside the floor: summing every byte of the four layers once,
// split over the same rows and threads.
#include "cli/InkCoverage.h"
#include "prn/ParallelRows.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <opencv2/core.hpp>
#include <vector>

namespace {

constexpr int kWidth = 12000;
constexpr int kHeight = 9000;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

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

// Reads every byte of the layers once.
std::uint64_t SumEveryByte(const std::vector<cv::Mat>& layers) {
    std::atomic<std::uint64_t> total{0};
    for (const cv::Mat& layer : layers)
        ForRowsInParallel(layer.rows, layer.cols, [&](std::size_t nBegin, std::size_t nEnd) {
            const std::uint8_t* p = layer.ptr<std::uint8_t>(static_cast<int>(nBegin));
            const std::size_t n = (nEnd - nBegin) * static_cast<std::size_t>(layer.cols);
            std::uint64_t nSum = 0;
            for (std::size_t i = 0; i < n; ++i)
                nSum += p[i];
            total += nSum;
        });
    return total;
}

void BM_InkCoverage(benchmark::State& state) {
    const std::vector<cv::Mat>& layers = Layers();
    double dJob = 0, dFloor = 0;
    for (auto _ : state) {
        Clock::time_point t0 = Clock::now();
        benchmark::DoNotOptimize(SumEveryByte(layers));
        dFloor += Seconds(t0);
        t0 = Clock::now();
        benchmark::DoNotOptimize(MeasureLayers(layers));
        benchmark::DoNotOptimize(MeasureTotalInk(layers));
        const double dThis = Seconds(t0);
        state.SetIterationTime(dThis);
        dJob += dThis;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["job_ms"] = dJob / n * 1e3;
    state.counters["floor_ms"] = dFloor / n * 1e3;
    // Every dot is read twice, once per layer and once for the total: about 2 is expected.
    state.counters["ratio"] = dJob / dFloor;
}

BENCHMARK(BM_InkCoverage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
