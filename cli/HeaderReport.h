#pragma once
// What a ".prn" file's length and header say about it, field by field, in English: the reader's
// own findings as reasons it refuses the file, and what it accepts but a user should know, for
// `info` and for silent refusals.
#include "platform/CString.h"
#include "prn/PrnHeader.h"
#include "prn/PrnHeaderCheck.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class HeaderReport {
public:
    // Reads the file's length and its first 48 bytes; throws CFileException when the file
    // cannot be opened or read.
    static HeaderReport Inspect(const CString& sPath);

    // `header` is absent when the file holds fewer than 48 bytes.
    HeaderReport(std::uint64_t nFileSize, std::optional<PrnHeader> header);

    std::uint64_t FileSize() const { return m_nFileSize; }
    const std::optional<PrnHeader>& Header() const { return m_header; }
    // 48 + nLineBytes x nHeight x nColor, or nothing without a header or beyond 64 bits.
    std::optional<std::uint64_t> ExpectedSize() const;

    // Why the reader refuses this file, in the order it checks; empty when nothing is wrong.
    std::vector<std::string> Refusals() const;
    // What the reader accepts but reads differently from what the header may suggest.
    std::vector<std::string> Warnings() const;

private:
    // The English reason for one of the reader's findings.
    std::string Reason(const PrnHeader& h, const PrnHeaderFinding& finding) const;

    std::uint64_t m_nFileSize;
    std::optional<PrnHeader> m_header;
};
