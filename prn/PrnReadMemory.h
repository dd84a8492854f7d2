#pragma once
// The memory a read will hold at its peak, so that a file which does not fit is refused before
// anything is allocated for it instead of the process being killed half-way.
#include "prn/PrnHeader.h"

#include <cstdint>
#include <string>

// What the caller of CPrnFile::Read keeps and builds beside the new layers, and, when the read
// is refused for want of memory, the figures it was refused on.
struct PrnReadMemory {
    // Memory the caller keeps alive while the file is read: its previous layers, planes and
    // composite, which stay until the new stack replaces them.
    std::uint64_t nHeldBytes = 0;
    // The caller builds the colour composite (three planes and their merged image) of a stack
    // of four or more layers once it is read.
    bool bComposite = false;

    // Set by a read refused because the peak exceeds what the process can have.
    bool bRefused = false;
    std::uint64_t nNeededBytes = 0;
    std::uint64_t nAvailableBytes = 0;
};

// Room kept beside the counted peak for what the count leaves out: thread stacks, allocator
// overhead, the program's own smaller allocations. Small, so that a file that fits still opens.
constexpr std::uint64_t kPrnMemoryMarginBytes = 16u << 20;
constexpr std::uint64_t kPrnMemoryMarginShare = 64; // and 1/64 of the peak

// held + layers + max(read buffers, composite), plus the margin; saturates at UINT64_MAX.
// The read buffers are two bands of about 8 MiB, or of one line row where that is larger,
// never more than the raster; the composite is six bytes a dot (three planes and the merged
// three-channel image) when `memory.bComposite` and the header has four layers or more.
std::uint64_t PrnReadNeededBytes(const PrnHeader& header, const PrnReadMemory& memory);

// A size in megabytes below a gigabyte, else in gigabytes, with one decimal: "812.3 MB",
// "1.5 GB" (binary units).
std::string MemorySizeText(std::uint64_t nBytes);

// The viewer's refusal: "内存不足，无法打开此文件（需要 N，可用 M）".
std::string NotEnoughMemoryMessage(std::uint64_t nNeeded, std::uint64_t nAvailable);
