#include "prn/PrnReadMemory.h"

#include "platform/base/CheckedSize.h"
#include "prn/PrnBandReader.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace {

constexpr std::uint64_t kSaturated = std::numeric_limits<std::uint64_t>::max();
// The reader reads the raster in pieces of a bounded size, one read while the other is decoded.
constexpr std::uint64_t kReadPieces = 2;
// Three 8-bit planes and one three-channel image of the same size.
constexpr std::uint64_t kCompositeBytesPerDot = 6;
constexpr std::uint32_t kCompositeMinLayers = 4;

std::uint64_t Add(std::uint64_t a, std::uint64_t b) {
    return CheckedAdd(a, b).value_or(kSaturated);
}

} // namespace

std::uint64_t PrnReadNeededBytes(const PrnHeader& header, const PrnReadMemory& memory) {
    const std::uint64_t nLayers =
        CheckedProduct(header.nColor, header.nHeight, header.nWidth).value_or(kSaturated);
    const std::uint64_t nLineRow = std::uint64_t{header.nLineBytes} * header.nColor;
    const std::uint64_t nRaster = CheckedMul(nLineRow, header.nHeight).value_or(kSaturated);
    const std::uint64_t nBuffers =
        std::min(nRaster, kReadPieces * PrnBandReader::Budget{}.nPieceBytes);
    const std::uint64_t nComposite =
        memory.bComposite && header.nColor >= kCompositeMinLayers
            ? CheckedProduct(kCompositeBytesPerDot, header.nHeight, header.nWidth)
                  .value_or(kSaturated)
            : 0;
    // The buffers are gone before the composite is built, so only the larger counts.
    const std::uint64_t nPeak =
        Add(Add(memory.nHeldBytes, nLayers), std::max(nBuffers, nComposite));
    return Add(nPeak, Add(kPrnMemoryMarginBytes, nPeak / kPrnMemoryMarginShare));
}

std::string MemorySizeText(std::uint64_t nBytes) {
    const double dMegabytes = static_cast<double>(nBytes) / (1u << 20);
    char szText[64];
    // Below 1023.95 MB the one-decimal figure stays under "1024.0 MB".
    if (dMegabytes < 1023.95)
        std::snprintf(szText, sizeof szText, "%.1f MB", dMegabytes);
    else
        std::snprintf(szText, sizeof szText, "%.1f GB", dMegabytes / 1024);
    return szText;
}

std::string NotEnoughMemoryMessage(std::uint64_t nNeeded, std::uint64_t nAvailable) {
    return "内存不足，无法打开此文件（需要 " + MemorySizeText(nNeeded) + "，可用 " +
           MemorySizeText(nAvailable) + "）";
}
