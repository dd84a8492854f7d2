// Band reading of the 4 x 12000 x 9000 workload into a reused band, beside its floor: the file
// read once in pieces on one thread while the band's bytes are written once for every decoded
// dot by as many threads as the reader decodes with. Each iteration measures both, so that both
// see the same machine.
#include "PrnWorkload.h"

#include "bench/support/BesideFloor.h"
#include "bench/support/Floors.h"
#include "prn/PrnBandReader.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <thread>

namespace {

constexpr double kMaxBandRatio = 1.3;

// The floor: the file read once through a reused buffer of the reader's piece size, and beside
// it the decoded bytes written once into a reused band of the reader's band size.
void BandFloor(const std::string& path) {
    const PrnBandReader::Budget budget;
    std::thread reading(
        [&] { benchmark::DoNotOptimize(bench::ReadFileOnce(path, budget.nPieceBytes)); });
    const std::uint64_t nBandBytes = budget.nBandBytes;
    std::unique_ptr<std::uint8_t[]> band(new std::uint8_t[nBandBytes]);
    std::memset(band.get(), 0, nBandBytes);
    const std::uint64_t nRounds = (PrnWorkload::kLayerBytes + nBandBytes - 1) / nBandBytes;
    for (std::uint64_t r = 0; r < nRounds; ++r)
        bench::WriteEveryByte(band.get(), nBandBytes, bench::WorkerThreads(),
                              static_cast<std::uint8_t>(r));
    reading.join();
}

void BM_BandRead(benchmark::State& state) {
    const auto nColorBit = static_cast<unsigned>(state.range(0));
    const std::string& path = PrnWorkload::Get().File(nColorBit);
    std::uint64_t nPeakGrowth = 0;
    auto job = [&] {
        const bool bPeakKnown = ResetPeakResident();
        const std::uint64_t nBefore = ResidentBytes();
        PrnBandReader reader;
        std::uint64_t nRows = 0, nSum = 0;
        if (reader.Open(CString(path)))
            for (PrnBand band; reader.Next(band); nRows += band.nRows)
                nSum += band.Row(0, 0)[0]; // the caller's look at the band
        benchmark::DoNotOptimize(nSum);
        if (bPeakKnown) nPeakGrowth = std::max(nPeakGrowth, PeakResidentBytes() - nBefore);
        if (reader.Failed() || nRows != PrnWorkload::kHeight)
            state.SkipWithError("the band reader refused the workload file");
    };
    bench::RunBesideFloor(state, job, [&] { BandFloor(path); },
                          {kMaxBandRatio, 1 + bench::WorkerThreads()});
    state.counters["peak_MB"] = double(nPeakGrowth) / 1e6;
}

BENCHMARK(BM_BandRead)
    ->ArgName("bits")
    ->Arg(1)
    ->Arg(8)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

} // namespace
