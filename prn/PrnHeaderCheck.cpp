/*
 * Computes a header's sizes with overflow checked and judges the header against the file's length.
 * CheckPrnFileLength screens the length before the header is read. FindPrnHeaderFaults then lists
 * each fault in the reader's order. CheckPrnHeader keeps only the first fault's verdict, and
 * PrnHeaderMessage turns that verdict into the text shown.
 */
#include "prn/PrnHeaderCheck.h"

#include "platform/base/CheckedSize.h"
#include "prn/PrnMessages.h"

std::optional<std::uint64_t> PrnRasterBytes(const PrnHeader& header) {
    return CheckedProduct(header.nLineBytes, header.nHeight, header.nColor);
}

std::optional<std::uint64_t> PrnDotCount(const PrnHeader& header) {
    return CheckedProduct(header.nColor, header.nHeight, header.nWidth);
}

PrnHeaderVerdict CheckPrnFileLength(std::uint64_t nFileLength) {
    if (nFileLength > kPrnMaxFileLength) return PrnHeaderVerdict::kFileTooLarge;
    if (nFileLength < kPrnHeaderSize) return PrnHeaderVerdict::kFileTooShort;
    return PrnHeaderVerdict::kValid;
}

std::optional<std::uint64_t> PrnDeclaredFileLength(const PrnHeader& header) {
    const std::optional<std::uint64_t> nRaster = PrnRasterBytes(header);
    // A raster byte count that overflows gives no declared length, which the caller counts as a
    // raster longer than the file.
    return nRaster ? CheckedAdd(kPrnHeaderSize, *nRaster) : std::nullopt;
}

std::vector<PrnHeaderFinding> FindPrnHeaderFaults(const PrnHeader& header,
                                                  std::uint64_t nFileLength) {
    using Field = PrnHeaderField;
    using Verdict = PrnHeaderVerdict;
    std::vector<PrnHeaderFinding> findings;
    if (nFileLength > kPrnMaxFileLength)
        findings.push_back(
            {Field::kFileLength, nFileLength, kPrnMaxFileLength, Verdict::kFileTooLarge});
    // Stopping here keeps the later products, which multiply by nColor, from being formed with a
    // refused layer count.
    if (header.nColor > kPrnMaxLayers) {
        findings.push_back({Field::kColor, header.nColor, kPrnMaxLayers, Verdict::kTooManyLayers});
        return findings; // the reader looks no further
    }

    const std::optional<std::uint64_t> nDeclared = PrnDeclaredFileLength(header);
    // An overflowed declaration and a raster beyond the file both give kFileTooShort; the
    // finding's expectation is absent in the first case.
    if (!nDeclared || *nDeclared > nFileLength)
        findings.push_back({Field::kRaster, nFileLength, nDeclared, Verdict::kFileTooShort});

    if (header.nColor == 0) return findings; // no layer is made, whatever the dimensions say
    if (header.nWidth > kPrnMaxSide)
        findings.push_back({Field::kWidth, header.nWidth, kPrnMaxSide, Verdict::kLayersTooLarge});
    if (header.nHeight > kPrnMaxSide)
        findings.push_back({Field::kHeight, header.nHeight, kPrnMaxSide, Verdict::kLayersTooLarge});
    // Any earlier finding skips the dot bound, so below this nDeclared is known to be present.
    if (!findings.empty()) return findings;

    // The raster is below 4 GiB here, so only the dot count can overflow.
    const std::uint64_t nRaster = *nDeclared - kPrnHeaderSize;
    // For example, nColorBit 2, nLineBytes 100, nHeight 10 and nColor 4 give a 4000-byte raster
    // and a bound of 4 * 4000 + 16777216 = 16793216 dots.
    const std::uint64_t nBound = PrnDotsPerRasterByte(header.nColorBit) * nRaster + kPrnSlackDots;
    const std::optional<std::uint64_t> nDots = PrnDotCount(header);
    if (!nDots || *nDots > nBound)
        findings.push_back({Field::kDots, nDots, nBound, Verdict::kImplausible});
    return findings;
}

PrnHeaderVerdict CheckPrnHeader(const PrnHeader& header, std::uint64_t nFileLength) {
    const std::vector<PrnHeaderFinding> findings = FindPrnHeaderFaults(header, nFileLength);
    // Only the first finding decides, so a file that is both too large and short of its raster is
    // reported as too large.
    return findings.empty() ? PrnHeaderVerdict::kValid : findings.front().verdict;
}

const char* PrnHeaderMessage(PrnHeaderVerdict verdict) {
    switch (verdict) {
    case PrnHeaderVerdict::kFileTooLarge:
        return PrnMessage::kFileTooLarge;
    case PrnHeaderVerdict::kFileTooShort:
        return PrnMessage::kFileTooShort;
    case PrnHeaderVerdict::kLayersTooLarge:
        return PrnMessage::kLayersTooLarge;
    case PrnHeaderVerdict::kImplausible:
        return PrnMessage::kHeaderImplausible;
    case PrnHeaderVerdict::kValid:
    // A refused layer count shares kValid's null text, so that refusal is shown without a message.
    case PrnHeaderVerdict::kTooManyLayers:
        break;
    }
    return nullptr;
}
