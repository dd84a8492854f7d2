// Write of the 4 x 12000 x 9000 workload at every depth beside its limit: reading the layers
// once plus writing the output file once. Each iteration measures both, so that both see the
// same machine; the ratio compares the fastest of each.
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

constexpr double kMaxWriteRatio = 2.0;

std::uint64_t FileSize(unsigned nColorBit) {
    const std::uint64_t nLineBytes = (std::uint64_t{PrnWorkload::kWidth} * nColorBit + 31) / 32 * 4;
    return 48 + nLineBytes * PrnWorkload::kHeight * PrnWorkload::kLayers;
}

// One read of every dot, folded so that the compiler must do it.
std::uint64_t ReadAll(const std::vector<cv::Mat>& layers) {
    std::uint64_t a = 0, b = 0;
    for (const cv::Mat& layer : layers)
        for (int y = 0; y < layer.rows; ++y) {
            const std::uint8_t* pRow = layer.ptr<std::uint8_t>(y);
            int x = 0;
            for (; x + 16 <= layer.cols; x += 16) {
                std::uint64_t w0, w1;
                std::memcpy(&w0, pRow + x, 8);
                std::memcpy(&w1, pRow + x + 8, 8);
                a ^= w0;
                b += w1;
            }
            for (; x < layer.cols; ++x)
                a += pRow[x];
        }
    return a ^ b;
}

// The limit: every layer read once, then a file of the output's size written through CFile.
double WriteLimitSeconds(const std::vector<cv::Mat>& layers, const std::uint8_t* pBytes,
                         std::uint64_t nSize, const std::string& path) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(ReadAll(layers));
    CFile file;
    file.Open(CString(path), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary);
    file.Write(pBytes, static_cast<UINT>(nSize));
    file.Close();
    return SecondsSince(start);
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
    double dBestWrite = std::numeric_limits<double>::max();
    double dBestLimit = std::numeric_limits<double>::max();
    for (auto _ : state) {
        dBestLimit = std::min(dBestLimit, WriteLimitSeconds(layers, bytes.get(), nSize, path));
        // Write stores the codes in the layers: give it the original dots every time.
        for (std::size_t k = 0; k < layers.size(); ++k)
            workload.Layers()[k].copyTo(layers[k]);

        const auto start = std::chrono::steady_clock::now();
        CPrnFile file;
        const bool bWritten = file.Write(CString(path), PrnWorkload::kWidth, PrnWorkload::kHeight,
                                         PrnWorkload::kLayers, nColorBit, 720, 720, layers, false);
        const double dSeconds = SecondsSince(start);
        if (!bWritten) {
            state.SkipWithError("Write refused the workload");
            break;
        }
        state.SetIterationTime(dSeconds);
        dBestWrite = std::min(dBestWrite, dSeconds);
    }
    std::filesystem::remove(path);
    state.counters["best_ms"] = dBestWrite * 1e3;
    state.counters["limit_ms"] = dBestLimit * 1e3;
    state.counters["ratio"] = dBestWrite / dBestLimit;
    state.counters["max_ratio"] = kMaxWriteRatio;
}

BENCHMARK(BM_Write)
    ->ArgName("bits")
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0);

} // namespace
