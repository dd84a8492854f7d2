#include "prn/PrnHeaderCheck.h"

#include "platform/base/CheckedSize.h"
#include "prn/PrnMessages.h"

#include <limits>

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

PrnHeaderVerdict CheckPrnHeader(const PrnHeader& header, std::uint64_t nFileLength) {
    if (header.nColor > kPrnMaxLayers) return PrnHeaderVerdict::kTooManyLayers;

    const std::optional<std::uint64_t> nRaster = PrnRasterBytes(header);
    const std::optional<std::uint64_t> nNeeded =
        nRaster ? CheckedAdd(kPrnHeaderSize, *nRaster) : std::nullopt;
    if (!nNeeded || *nNeeded > nFileLength) return PrnHeaderVerdict::kFileTooShort;

    if (header.nColor == 0)
        return PrnHeaderVerdict::kValid; // no layer is made, whatever the dimensions say

    constexpr std::uint32_t nMaxSide = std::numeric_limits<std::int32_t>::max();
    if (header.nHeight > nMaxSide || header.nWidth > nMaxSide)
        return PrnHeaderVerdict::kLayersTooLarge;

    // The raster is below 4 GiB here, so only the dot count can overflow.
    const std::optional<std::uint64_t> nDots = PrnDotCount(header);
    if (!nDots || *nDots > PrnDotsPerRasterByte(header.nColorBit) * *nRaster + kPrnSlackDots)
        return PrnHeaderVerdict::kImplausible;
    return PrnHeaderVerdict::kValid;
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
    case PrnHeaderVerdict::kTooManyLayers:
        break;
    }
    return nullptr;
}
