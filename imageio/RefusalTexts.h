#pragma once
// English texts for what the tool refuses on its own account: paths that are not regular files
// and jobs that do not fit in memory.
#include "prn/PrnReadMemory.h"

#include <cstdint>
#include <string>

namespace RefusalText {

inline constexpr const char* kNotRegularFile =
    "not a regular file (folders, FIFOs and devices cannot be read)";
// A std::bad_alloc: the system refused an allocation the command asked for.
inline constexpr const char* kOutOfMemory = "out of memory: the system refused an allocation";
// The reader or writer gave up without a message of its own: it could not allocate its buffers.
inline constexpr const char* kReaderOutOfMemory =
    "out of memory: the reader could not allocate its buffers";
inline constexpr const char* kWriterOutOfMemory =
    "out of memory: the writer could not allocate its working buffers";

// The read would peak above what the process can still have.
inline std::string NotEnoughMemory(std::uint64_t nNeeded, std::uint64_t nAvailable) {
    return "not enough memory to open this file: it needs " + MemorySizeText(nNeeded) + ", " +
           MemorySizeText(nAvailable) + " available";
}

} // namespace RefusalText
