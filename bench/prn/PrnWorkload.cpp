/*
 * Builds the benchmark workload once per process. The constructor makes a scratch folder (under
 * /dev/shm when that is a directory, else the temp folder) and fills four 12000 x 9000 layers with
 * seeded random bytes. File writes each depth's file on first request and keeps its path, and the
 * destructor removes the folder. The memory helpers read /proc/self/status, and ResetPeakResident
 * restarts the peak so a later PeakResidentBytes counts from the reset.
 */
#include "PrnWorkload.h"

#include "prn/CPrnFile.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace {

std::uint64_t StatusField(const char* pszName) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(pszName, 0) == 0)
            return std::strtoull(line.c_str() + std::string(pszName).size(), nullptr, 10) * 1024;
    return 0;
}

} // namespace

PrnWorkload& PrnWorkload::Get() {
    static PrnWorkload workload;
    return workload;
}

PrnWorkload::PrnWorkload() {
    // Memory-backed when the system has it, so that writing files never waits for a disk.
    std::error_code error;
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", error)
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path();
    std::string pattern = (base / "prn-bench-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place, so pattern then names the created folder.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create a scratch folder");
    m_dir = pattern;
    cv::RNG random(2024);
    for (int k = 0; k < kLayers; ++k) {
        m_layers.emplace_back(kHeight, kWidth, CV_8UC1);
        random.fill(m_layers.back(), cv::RNG::UNIFORM, 0, 256);
    }
}

PrnWorkload::~PrnWorkload() {
    std::error_code ignored;
    std::filesystem::remove_all(m_dir, ignored);
}

const std::string& PrnWorkload::File(unsigned nColorBit) {
    // One slot per depth, indexed 0 to 8; an empty path means that depth's file is not written
    // yet.
    std::string& path = m_files[nColorBit];
    if (path.empty()) {
        path = Scratch("workload-" + std::to_string(nColorBit) + "bit.prn");
        std::vector<cv::Mat> copies;
        // Write is given clones, so m_layers itself is never passed to it.
        for (const cv::Mat& layer : m_layers)
            copies.push_back(layer.clone());
        CPrnFile file;
        if (!file.Write(CString(path), kWidth, kHeight, kLayers, nColorBit, 720, 720, copies,
                        false))
            throw std::runtime_error("cannot write the workload file");
    }
    return path;
}

std::uint64_t ResidentBytes() {
    return StatusField("VmRSS:");
}
std::uint64_t PeakResidentBytes() {
    return StatusField("VmHWM:");
}

bool ResetPeakResident() {
    std::ofstream clear("/proc/self/clear_refs");
    // Writing "5" resets VmHWM to the present resident size; the stream's state after flush shows
    // whether the system accepted it.
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

void AtEveryDepth(benchmark::internal::Benchmark* b) {
    b->ArgName("bits");
    for (int nBits : {1, 2, 4, 8})
        b->Arg(nBits);
    b->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);
}
