/*
 * Checks a file's length against a ceiling and against the memory the process may still have,
 * before anything is allocated. It then reads the file into a vector in reads of up to 1 GiB and
 * refuses it if it shrank or grew meanwhile. Open must come first, since Read sizes the vector
 * from the length Open took.
 */
#include "imageio/WholeFileReader.h"

#include "imageio/RefusalTexts.h"
#include "platform/Counted.h"
#include "platform/MemoryBudget.h"
#include "platform/base/CheckedSize.h"

#include <algorithm>
#include <limits>

std::optional<std::string> WholeFileReader::Open(const std::string& sPath, std::uint64_t nMaxBytes,
                                                 std::uint64_t nAlsoHeldBytes) {
    CFileException error;
    if (!m_file.Open(CString(sPath), CFile::modeRead | CFile::typeBinary, &error))
        return "cannot open: " + SystemReason(error);
    try {
        m_nLength = m_file.GetLength();
    } catch (const CFileException& e) {
        return "cannot read: " + SystemReason(e);
    }
    if (m_nLength > nMaxBytes)
        return "a file of " + Counted(m_nLength, "byte") + " is more than can be decoded (" +
               Counted(nMaxBytes, "byte") + " at most)";
    constexpr std::uint64_t kSaturated = std::numeric_limits<std::uint64_t>::max();
    // Sums saturate at the largest uint64 instead of wrapping, so a huge length cannot pass the
    // memory check by overflowing.
    const std::uint64_t nPeak = CheckedAdd(m_nLength, nAlsoHeldBytes).value_or(kSaturated);
    const std::uint64_t nNeeded =
        CheckedAdd(nPeak, kPrnMemoryMarginBytes + nPeak / kPrnMemoryMarginShare)
            .value_or(kSaturated);
    // When the available memory cannot be told, the file is accepted without this check.
    if (const std::optional<std::uint64_t> nAvailable = AvailableMemory();
        nAvailable && nNeeded > *nAvailable)
        return RefusalText::NotEnoughMemory(nNeeded, *nAvailable);
    return std::nullopt;
}

std::optional<std::string> WholeFileReader::Read(std::vector<unsigned char>& bytes) {
    constexpr std::uint64_t kChunk = 1u << 30; // CFile counts the bytes of one read in 32 bits
    bytes.resize(static_cast<std::size_t>(m_nLength));
    std::uint64_t nDone = 0;
    try {
        while (nDone < m_nLength) {
            const auto nAsk = static_cast<UINT>(std::min(kChunk, m_nLength - nDone));
            const UINT nGot = m_file.Read(bytes.data() + nDone, nAsk);
            nDone += nGot;
            // A short read means the end came early, and the check below reports it.
            if (nGot < nAsk) break;
        }
        if (nDone < m_nLength)
            return "the file shrank while it was read (" + Counted(nDone, "byte") + " read, " +
                   std::to_string(m_nLength) + " when it was opened)";
        // The loop reads only the length taken at Open, so a file that grew is caught by asking
        // for the length again.
        if (m_file.GetLength() != m_nLength)
            return "the file changed while it was read (" + Counted(m_file.GetLength(), "byte") +
                   " now, " + std::to_string(m_nLength) + " when it was opened)";
    } catch (const CFileException& e) {
        return "cannot read: " + SystemReason(e);
    }
    return std::nullopt;
}
