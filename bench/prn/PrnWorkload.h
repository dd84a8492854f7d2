#pragma once
// The benchmark workload: 4 ink layers of 12000 x 9000 dots (about A3 at 720 dpi), and the same
// layers written as ".prn" files at 1, 2, 4 and 8 bits per dot in a scratch folder (in memory
// when /dev/shm exists, so the files stay in the page cache and writes never wait for a disk).
#include <benchmark/benchmark.h>
#include <cstdint>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

class PrnWorkload {
public:
    static constexpr int kWidth = 12000;
    static constexpr int kHeight = 9000;
    static constexpr int kLayers = 4;
    static constexpr std::uint64_t kLayerBytes = std::uint64_t{kWidth} * kHeight * kLayers;

    // The one workload of this process, made on first use and removed at exit.
    static PrnWorkload& Get();

    // Random dots in every layer, never changed.
    const std::vector<cv::Mat>& Layers() const { return m_layers; }
    // The file of the layers at nColorBit bits per dot, written on first request.
    const std::string& File(unsigned nColorBit);
    // A path in the scratch folder for files the benchmarks write.
    std::string Scratch(const std::string& name) const { return m_dir + "/" + name; }

    ~PrnWorkload();

private:
    PrnWorkload();
    std::string m_dir;
    std::vector<cv::Mat> m_layers;
    std::string m_files[9];
};

// The memory the process has now and its peak since the last reset, in bytes (Linux).
std::uint64_t ResidentBytes();
std::uint64_t PeakResidentBytes();
// Restarts the peak at the present resident size; false when the system does not allow it.
bool ResetPeakResident();

// Runs a benchmark once per depth (1, 2, 4 and 8 bits per dot), timed by hand in milliseconds.
void AtEveryDepth(benchmark::internal::Benchmark* b);
