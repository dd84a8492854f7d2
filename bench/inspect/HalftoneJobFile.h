#pragma once
// Photo-like print jobs written for the benchmarks: each layer a smooth tone field (different per
// layer) screened with a 4 x 4 ordered dither at 1, 2 and 4 bits, or stored as bytes at 8 bits,
// written straight to a file a row at a time, so that jobs of any size cost no memory.
#include <cstdint>
#include <string>

namespace bench {

struct HalftoneJob {
    std::uint32_t nWidth = 0;
    std::uint32_t nHeight = 0;
    std::uint32_t nLayers = 4;
    std::uint32_t nBits = 1;
    std::int32_t nDpi = 2400;

    // The bytes the file takes.
    std::uint64_t FileBytes() const;
};

// Writes the job to sPath; false when the file cannot be written whole.
bool WriteHalftoneJob(const HalftoneJob& job, const std::string& sPath);

} // namespace bench
