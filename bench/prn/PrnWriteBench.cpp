// Write of the 4 x 12000 x 9000 workload at every depth beside its floor: reading the layers
// once while the output file is written once, on the threads Write uses. Each iteration measures
// both, so that both see the same machine.
#include "PrnWorkload.h"

#include "bench/support/BesideFloor.h"
#include "bench/support/Floors.h"
#include "platform/CFile.h"
#include "prn/CPrnFile.h"

#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>

namespace {

constexpr double kMaxWriteRatio = 2.0;

std::uint64_t FileSize(unsigned nColorBit) {
    const std::uint64_t nLineBytes = (std::uint64_t{PrnWorkload::kWidth} * nColorBit + 31) / 32 * 4;
    return 48 + nLineBytes * PrnWorkload::kHeight * PrnWorkload::kLayers;
}

// The floor: every layer read once on the threads Write encodes with, while another thread writes
// a file of the output's size through CFile, as Write does.
void WriteFloor(const std::vector<cv::Mat>& layers, const std::uint8_t* pBytes, std::uint64_t nSize,
                const std::string& path) {
    std::thread writing([&] {
        CFile file;
        file.Open(CString(path), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary);
        file.Write(pBytes, static_cast<UINT>(nSize));
        file.Close();
    });
    for (const cv::Mat& layer : layers)
        benchmark::DoNotOptimize(
            bench::ReadEveryByte(layer.data, layer.total(), bench::WorkerThreads()));
    writing.join();
}

void BM_Write(benchmark::State& state) {
    const auto nColorBit = static_cast<unsigned>(state.range(0));
    PrnWorkload& workload = PrnWorkload::Get();
    std::vector<cv::Mat> layers;
    for (const cv::Mat& layer : workload.Layers())
        layers.push_back(layer.clone());
    const std::uint64_t nSize = FileSize(nColorBit);
    std::unique_ptr<std::uint8_t[]> bytes(new std::uint8_t[nSize]);
    std::memset(bytes.get(), 0x5A, nSize);
    const std::string path = workload.Scratch("write.prn");
    const std::string floorPath = workload.Scratch("write-floor.prn");
    // Write stores the codes in the layers: give it the original dots every time.
    auto restore = [&] {
        for (std::size_t k = 0; k < layers.size(); ++k)
            workload.Layers()[k].copyTo(layers[k]);
    };
    auto job = [&] {
        CPrnFile file;
        if (!file.Write(CString(path), PrnWorkload::kWidth, PrnWorkload::kHeight,
                        PrnWorkload::kLayers, nColorBit, 720, 720, layers, false))
            state.SkipWithError("Write refused the workload");
    };
    auto floor = [&] { WriteFloor(layers, bytes.get(), nSize, floorPath); };
    bench::RunBesideFloor(state, job, floor, {kMaxWriteRatio, 1 + bench::WorkerThreads()}, restore);
    std::filesystem::remove(path);
    std::filesystem::remove(floorPath);
}

BENCHMARK(BM_Write)->Apply(AtEveryDepth);

} // namespace
