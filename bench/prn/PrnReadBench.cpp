// Read of the 4 x 12000 x 9000 workload at every depth, beside its limit: reading the file into
// fresh memory once plus writing the layers' bytes into fresh memory once. Each iteration
// measures both, so that both see the same machine; the ratio compares the fastest of each.
#include "PrnWorkload.h"

#include "platform/CFile.h"
#include "prn/CPrnFile.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>

namespace {

constexpr double kMaxReadRatio = 1.5;

// The limit: the file into fresh memory with one read, then the layers' bytes written once.
double ReadLimitSeconds(const std::string& path) {
    const auto start = std::chrono::steady_clock::now();
    CFile file;
    file.Open(CString(path), CFile::modeRead | CFile::typeBinary);
    const auto nLength = static_cast<UINT>(file.GetLength());
    std::unique_ptr<std::uint8_t[]> bytes(new std::uint8_t[nLength]);
    file.Read(bytes.get(), nLength);
    std::unique_ptr<std::uint8_t[]> layers(new std::uint8_t[PrnWorkload::kLayerBytes]);
    std::memset(layers.get(), 1, PrnWorkload::kLayerBytes);
    benchmark::DoNotOptimize(bytes.get());
    benchmark::DoNotOptimize(layers.get());
    benchmark::ClobberMemory();
    return SecondsSince(start); // the memory is released after the clock stopped
}

void BM_Read(benchmark::State& state) {
    const auto nColorBit = static_cast<unsigned>(state.range(0));
    const std::string& path = PrnWorkload::Get().File(nColorBit);
    double dBestRead = std::numeric_limits<double>::max();
    double dBestLimit = std::numeric_limits<double>::max();
    std::uint64_t nPeakGrowth = 0;
    for (auto _ : state) {
        dBestLimit = std::min(dBestLimit, ReadLimitSeconds(path));

        std::vector<cv::Mat> layers;
        int nColor = 0, nBits = 0, nDpiX = 0, nDpiY = 0;
        const bool bPeakKnown = ResetPeakResident();
        const std::uint64_t nBefore = ResidentBytes();
        const auto start = std::chrono::steady_clock::now();
        CPrnFile file;
        const bool bRead = file.Read(CString(path), nColor, nBits, nDpiX, nDpiY, layers);
        const double dSeconds = SecondsSince(start);
        if (bPeakKnown) nPeakGrowth = std::max(nPeakGrowth, PeakResidentBytes() - nBefore);
        if (!bRead || layers.size() != PrnWorkload::kLayers) {
            state.SkipWithError("Read refused the workload file");
            break;
        }
        state.SetIterationTime(dSeconds);
        dBestRead = std::min(dBestRead, dSeconds);
    }
    const double dFileMB = double(std::filesystem::file_size(path)) / 1e6;
    state.counters["best_ms"] = dBestRead * 1e3;
    state.counters["limit_ms"] = dBestLimit * 1e3;
    state.counters["ratio"] = dBestRead / dBestLimit;
    state.counters["max_ratio"] = kMaxReadRatio;
    state.counters["peak_MB"] = double(nPeakGrowth) / 1e6;
    state.counters["file+layers_MB"] = dFileMB + double(PrnWorkload::kLayerBytes) / 1e6;
}

BENCHMARK(BM_Read)
    ->ArgName("bits")
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0);

} // namespace
