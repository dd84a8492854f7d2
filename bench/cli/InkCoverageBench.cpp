// The coverage `info` reports (mean ink and inked share per layer, and the total of layers 0-3)
// on 4 layers of 12000 x 9000 dots, beside the floor: summing every byte of the four layers once
// on the threads the measurement uses. Also the same figures counted on the packed 1-bit slots,
// as `info` counts 1-bit jobs, beside summing every packed byte once.
#include "bench/support/BesideFloor.h"
#include "bench/support/Floors.h"
#include "reduce/CoverageAccumulator.h"
#include "reduce/InkCoverage.h"

#include <cstdint>
#include <cstring>
#include <opencv2/core.hpp>
#include <random>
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

// The four layers' slots as a 1-bit file stores them, one line row after another, random bits.
constexpr std::size_t kSlotBytes = (kWidth + 31) / 32 * 4;
const std::vector<std::uint8_t>& PackedRows() {
    static const std::vector<std::uint8_t> rows = [] {
        std::vector<std::uint8_t> made(kSlotBytes * 4 * kHeight);
        std::mt19937_64 random(3);
        for (std::size_t i = 0; i + 8 <= made.size(); i += 8) {
            const std::uint64_t n = random();
            std::memcpy(made.data() + i, &n, 8);
        }
        return made;
    }();
    return rows;
}

// Packed bits are counted, not decoded: allowed the same ratio to their own floor.
void BM_PackedOneBitCoverage(benchmark::State& state) {
    const std::vector<std::uint8_t>& rows = PackedRows();
    PrnBand band;
    band.nRows = kHeight;
    band.nWidth = kWidth;
    band.nPackedBits = 1;
    band.nPackedBytes = (kWidth + 7) / 8;
    for (std::uint32_t k = 0; k < 4; ++k) {
        band.rows[k] = const_cast<std::uint8_t*>(rows.data()) + k * kSlotBytes;
        band.strides[k] = 4 * kSlotBytes;
    }
    auto job = [&] {
        CoverageAccumulator coverage(4, kWidth);
        coverage.Add(band);
        benchmark::DoNotOptimize(coverage.Total());
    };
    auto floor = [&] {
        benchmark::DoNotOptimize(
            bench::ReadEveryByte(rows.data(), rows.size(), bench::WorkerThreads()));
    };
    bench::RunBesideFloor(state, job, floor, {kAllowedRatio, bench::WorkerThreads()});
}

BENCHMARK(BM_PackedOneBitCoverage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
