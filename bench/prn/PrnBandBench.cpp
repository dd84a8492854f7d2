// Band reading of the 4 x 12000 x 9000 workload into a reused band, beside its floor: the file
// read once in pieces on one thread while the band's bytes are written once for every decoded
// dot by as many threads as the reader decodes with. Each iteration measures both, so that both
// see the same machine; the ratio compares the fastest of each.
#include "PrnWorkload.h"

#include "platform/CFile.h"
#include "prn/PrnBandReader.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr double kMaxBandRatio = 1.3;

unsigned DecodeThreads() {
    return std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
}

// The floor: the file read once through a reused buffer of the reader's piece size, and beside
// it the decoded bytes written once into a reused band of the reader's band size.
double FloorSeconds(const std::string& path) {
    const PrnBandReader::Budget budget;
    const auto start = std::chrono::steady_clock::now();
    std::thread reading([&] {
        CFile file;
        file.Open(CString(path), CFile::modeRead | CFile::typeBinary);
        std::unique_ptr<std::uint8_t[]> piece(new std::uint8_t[budget.nPieceBytes]);
        while (file.Read(piece.get(), static_cast<UINT>(budget.nPieceBytes)) > 0)
            benchmark::DoNotOptimize(piece.get());
    });
    const unsigned nThreads = DecodeThreads();
    const std::uint64_t nBandBytes = budget.nBandBytes;
    std::unique_ptr<std::uint8_t[]> band(new std::uint8_t[nBandBytes]);
    std::memset(band.get(), 0, nBandBytes);
    const std::uint64_t nShare = nBandBytes / nThreads;
    const std::uint64_t nRounds = (PrnWorkload::kLayerBytes + nBandBytes - 1) / nBandBytes;
    std::vector<std::thread> touching;
    for (unsigned t = 0; t < nThreads; ++t)
        touching.emplace_back([&, t] {
            for (std::uint64_t r = 0; r < nRounds; ++r) {
                std::memset(band.get() + t * nShare, static_cast<int>(r), nShare);
                benchmark::ClobberMemory();
            }
        });
    for (std::thread& thread : touching)
        thread.join();
    reading.join();
    return SecondsSince(start);
}

void BM_BandRead(benchmark::State& state) {
    const auto nColorBit = static_cast<unsigned>(state.range(0));
    const std::string& path = PrnWorkload::Get().File(nColorBit);
    double dBestRead = std::numeric_limits<double>::max();
    double dBestFloor = std::numeric_limits<double>::max();
    std::uint64_t nPeakGrowth = 0;
    for (auto _ : state) {
        dBestFloor = std::min(dBestFloor, FloorSeconds(path));

        const bool bPeakKnown = ResetPeakResident();
        const std::uint64_t nBefore = ResidentBytes();
        const auto start = std::chrono::steady_clock::now();
        PrnBandReader reader;
        std::uint64_t nRows = 0, nSum = 0;
        if (reader.Open(CString(path)))
            for (PrnBand band; reader.Next(band); nRows += band.nRows)
                nSum += band.Row(0, 0)[0]; // the caller's look at the band
        benchmark::DoNotOptimize(nSum);
        const double dSeconds = SecondsSince(start);
        if (bPeakKnown) nPeakGrowth = std::max(nPeakGrowth, PeakResidentBytes() - nBefore);
        if (reader.Failed() || nRows != PrnWorkload::kHeight) {
            state.SkipWithError("the band reader refused the workload file");
            break;
        }
        state.SetIterationTime(dSeconds);
        dBestRead = std::min(dBestRead, dSeconds);
    }
    state.counters["best_ms"] = dBestRead * 1e3;
    state.counters["floor_ms"] = dBestFloor * 1e3;
    state.counters["ratio"] = dBestRead / dBestFloor;
    state.counters["max_ratio"] = kMaxBandRatio;
    state.counters["peak_MB"] = double(nPeakGrowth) / 1e6;
    state.counters["threads"] = 1 + DecodeThreads();
}

BENCHMARK(BM_BandRead)
    ->ArgName("bits")
    ->Arg(1)
    ->Arg(8)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

} // namespace
