#pragma once
// A file read whole into memory with plain reads, for decoders that would otherwise open the file
// themselves and might map it: a mapped file that shrinks while it is decoded kills the process
// with SIGBUS. Its length goes through the memory check before anything is allocated, and a file
// that changes length while it is read is refused rather than decoded half read.
#include "platform/CFile.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class WholeFileReader {
public:
    // Opens sPath: what is wrong when it cannot be read whole (it cannot be opened, holds more
    // than nMaxBytes, or its bytes and nAlsoHeldBytes beside them do not fit in the memory the
    // process can have).
    std::optional<std::string> Open(const std::string& sPath, std::uint64_t nMaxBytes,
                                    std::uint64_t nAlsoHeldBytes);
    std::uint64_t Length() const { return m_nLength; }
    // Reads the whole file; what went wrong when it cannot be read, or it changed length meanwhile.
    std::optional<std::string> Read(std::vector<unsigned char>& bytes);

private:
    CFile m_file;
    std::uint64_t m_nLength = 0;
};
