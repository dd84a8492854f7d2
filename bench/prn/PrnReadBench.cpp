// Read of the 4 x 12000 x 9000 workload at every depth, beside its floor: the file read once in
// the reader's pieces on one thread while the layers' bytes are written into fresh memory once by
// as many threads as the reader decodes with. Each iteration measures both, so that both see the
// same machine.
#include "PrnWorkload.h"

#include "bench/support/BesideFloor.h"
#include "bench/support/Floors.h"
#include "prn/CPrnFile.h"
#include "prn/PrnBandReader.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <thread>

namespace {

constexpr double kMaxReadRatio = 1.5;

// The floor: what Read cannot avoid, on its threads (a reading one beside the decoding ones).
void ReadFloor(const std::string& path) {
    const PrnBandReader::Budget budget;
    std::thread reading(
        [&] { benchmark::DoNotOptimize(bench::ReadFileOnce(path, budget.nPieceBytes)); });
    std::unique_ptr<std::uint8_t[]> layers(new std::uint8_t[PrnWorkload::kLayerBytes]);
    bench::WriteEveryByte(layers.get(), PrnWorkload::kLayerBytes, bench::WorkerThreads(), 1);
    reading.join();
}

void BM_Read(benchmark::State& state) {
    const auto nColorBit = static_cast<unsigned>(state.range(0));
    const std::string& path = PrnWorkload::Get().File(nColorBit);
    std::uint64_t nPeakGrowth = 0;
    auto job = [&] {
        std::vector<cv::Mat> layers;
        int nColor = 0, nBits = 0, nDpiX = 0, nDpiY = 0;
        const bool bPeakKnown = ResetPeakResident();
        const std::uint64_t nBefore = ResidentBytes();
        CPrnFile file;
        const bool bRead = file.Read(CString(path), nColor, nBits, nDpiX, nDpiY, layers);
        if (bPeakKnown) nPeakGrowth = std::max(nPeakGrowth, PeakResidentBytes() - nBefore);
        if (!bRead || layers.size() != PrnWorkload::kLayers)
            state.SkipWithError("Read refused the workload file");
        return layers; // freed after the clock stops
    };
    bench::RunBesideFloor(state, job, [&] { ReadFloor(path); },
                          {kMaxReadRatio, 1 + bench::WorkerThreads()});
    const double dFileMB = double(std::filesystem::file_size(path)) / 1e6;
    state.counters["peak_MB"] = double(nPeakGrowth) / 1e6;
    state.counters["file+layers_MB"] = dFileMB + double(PrnWorkload::kLayerBytes) / 1e6;
}

BENCHMARK(BM_Read)->Apply(AtEveryDepth);

} // namespace
