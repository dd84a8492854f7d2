/*
 * Inspect reads a .prn file's length and its fixed-size header, and the constructor keeps both for
 * the later queries. Refusals asks FindPrnHeaderFaults for the reader's findings in its own order
 * and turns each into one sentence through Reason. Warnings checks, on its own, what the reader
 * accepts but reads differently from what the header suggests. With no header, Refusals gives only
 * the short-file reason and Warnings gives nothing.
 */
#include "cli/HeaderReport.h"

#include "platform/CFile.h"
#include "platform/Counted.h"
#include "prn/PrnHeaderCheck.h"

#include <cstdio>
#include <cstring>

namespace {

std::string Num(std::uint64_t n) {
    return std::to_string(n);
}

std::string Hex(std::uint32_t n) {
    // "0x" plus at most eight hex digits of a 32-bit value and the terminator fit in 16 bytes.
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%X", n);
    return buf;
}

} // namespace

HeaderReport HeaderReport::Inspect(const CString& sPath) {
    CFile file;
    CFileException error;
    if (!file.Open(sPath, CFile::modeRead | CFile::typeBinary, &error)) throw error;
    std::uint64_t nSize = file.GetLength();
    std::optional<PrnHeader> header;
    // A file shorter than the header is not read at all, so header stays empty.
    if (nSize >= kPrnHeaderSize) {
        PrnHeader h{};
        // A header is kept only when the read returns every byte of it.
        if (file.Read(&h, sizeof h) == sizeof h) header = h;
    }
    file.Close();
    return HeaderReport(nSize, header);
}

HeaderReport::HeaderReport(std::uint64_t nFileSize, std::optional<PrnHeader> header)
    : m_nFileSize(nFileSize), m_header(header) {}

std::optional<std::uint64_t> HeaderReport::ExpectedSize() const {
    return m_header ? PrnDeclaredFileLength(*m_header) : std::nullopt;
}

std::vector<std::string> HeaderReport::Refusals() const {
    std::vector<std::string> reasons;
    // Without a header no field can be judged, so the length is the only reason given.
    if (!m_header) {
        reasons.push_back("the file is " + Counted(m_nFileSize, "byte") +
                          " long, shorter than the 48-byte header");
        return reasons;
    }
    const PrnHeader& h = *m_header;
    for (const PrnHeaderFinding& finding : FindPrnHeaderFaults(h, m_nFileSize))
        reasons.push_back(Reason(h, finding));
    return reasons;
}

std::string HeaderReport::Reason(const PrnHeader& h, const PrnHeaderFinding& finding) const {
    // Values a finding leaves out read as 0; kRaster and kDots test the optional itself, since
    // there an absent value means the product passed 64 bits.
    const std::uint64_t nValue = finding.nValue.value_or(0);
    const std::uint64_t nExpected = finding.nExpected.value_or(0);
    switch (finding.field) {
    case PrnHeaderField::kFileLength:
        return "the file is " + Counted(nValue, "byte") +
               " long; a .prn file must be smaller than 4 GiB";
    case PrnHeaderField::kColor:
        return "the header declares " + Num(nValue) +
               " layers (nColor); a .prn file holds at most " + Num(nExpected);
    case PrnHeaderField::kRaster: {
        const std::string sDeclared = "48 + nLineBytes " + Num(h.nLineBytes) + " x nHeight " +
                                      Num(h.nHeight) + " x nColor " + Num(h.nColor);
        if (!finding.nExpected)
            return "the header declares a file of " + sDeclared +
                   " bytes, more than 64 bits can count";
        // Worked case: nLineBytes 100, nHeight 10, nColor 4 declares 48 + 4000 = 4048 bytes; a
        // 4000-byte file reads "(48 missing)".
        return "the file is " + Counted(nValue, "byte") + " long, but its header declares " +
               sDeclared + " = " + Counted(nExpected, "byte") + " (" + Num(nExpected - nValue) +
               " missing)";
    }
    case PrnHeaderField::kWidth:
        return "nWidth " + Num(nValue) + " is more dots than a layer can hold (at most " +
               Num(nExpected) + ")";
    case PrnHeaderField::kHeight:
        return "nHeight " + Num(nValue) + " is more lines than a layer can hold (at most " +
               Num(nExpected) + ")";
    case PrnHeaderField::kDots:
        // An absent nValue means the dot count itself overflowed, so the text says "too many" in
        // place of a number.
        return "the header declares nColor " + Num(h.nColor) + " x nHeight " + Num(h.nHeight) +
               " x nWidth " + Num(h.nWidth) + " = " + (finding.nValue ? Num(nValue) : "too many") +
               " dots, far more than its raster of " +
               Counted(PrnRasterBytes(h).value_or(0), "byte") + " can carry (at most " +
               Num(PrnDotsPerRasterByte(h.nColorBit)) + " dots a byte, plus " + Num(kPrnSlackDots) +
               ")";
    }
    // Reached only for a field none of the cases names, giving an empty reason.
    return {};
}

std::vector<std::string> HeaderReport::Warnings() const {
    std::vector<std::string> warnings;
    if (!m_header) return warnings;
    const PrnHeader& h = *m_header;
    if (h.nMagic != kPrnMagic)
        warnings.push_back("nMagic is " + Hex(h.nMagic) + ", not 0x5555 (it is not examined)");
    if (h.nColor == 0) warnings.push_back("the file holds no layers (nColor 0)");
    // Only these depths unpack dots; any other makes every dot read as 0, so the line-slot test
    // below is skipped for it.
    const bool bKnownDepth =
        h.nColorBit == 1 || h.nColorBit == 2 || h.nColorBit == 4 || h.nColorBit == 8;
    if (!bKnownDepth)
        warnings.push_back("nColorBit " + Num(h.nColorBit) +
                           " is not 1, 2, 4 or 8: every dot reads as 0");
    if (bKnownDepth) {
        // Bytes the line's dots take, rounded up in 64 bits so nWidth x nColorBit cannot wrap: 10
        // dots at 2 bits take (20 + 7) / 8 = 3 bytes.
        std::uint64_t nDataBytes = (std::uint64_t{h.nWidth} * h.nColorBit + 7) / 8;
        if (h.nLineBytes < nDataBytes)
            warnings.push_back("a line slot of nLineBytes " + Counted(h.nLineBytes, "byte") +
                               " is shorter than the " + Counted(nDataBytes, "byte") + " that " +
                               Counted(h.nWidth, "dot") + (h.nWidth == 1 ? " needs" : " need") +
                               ": the dots beyond it read as 0");
    }
    // Only surplus bytes are warned of here; a file shorter than its declared length is a refusal
    // instead.
    if (auto nExpected = ExpectedSize(); nExpected && m_nFileSize > *nExpected)
        warnings.push_back(Counted(m_nFileSize - *nExpected, "byte") +
                           " after the declared raster " +
                           (m_nFileSize - *nExpected == 1 ? "is" : "are") + " ignored");
    return warnings;
}
