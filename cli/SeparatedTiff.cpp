#include "cli/SeparatedTiff.h"

#include <algorithm>
#include <string>

std::uint8_t CodeOfDot(std::uint8_t nDot, unsigned nColorBit) {
    switch (nColorBit) {
    case 1:
        return nDot != 0 ? 1 : 0;
    case 2:
        return static_cast<std::uint8_t>(nDot / 85);
    case 4:
        return static_cast<std::uint8_t>(nDot >> 4);
    default:
        return nDot;
    }
}

namespace {

// Packs the layers' codes sample after sample, kBits each and the first in the high bits, as one
// row of a contiguous TIFF holds them; a last partial byte is padded with zero bits.
template <unsigned kBits>
void PackCodes(const std::uint8_t* const* pRows, std::uint32_t nInks, std::size_t nWidth,
               std::uint8_t* pOut) {
    constexpr unsigned kPerByte = 8 / kBits;
    unsigned nByte = 0;
    unsigned nFilled = 0;
    for (std::size_t x = 0; x < nWidth; ++x)
        for (std::uint32_t k = 0; k < nInks; ++k) {
            nByte = nByte << kBits | CodeOfDot(pRows[k][x], kBits);
            if (++nFilled == kPerByte) {
                *pOut++ = static_cast<std::uint8_t>(nByte);
                nByte = 0;
                nFilled = 0;
            }
        }
    if (nFilled != 0) *pOut = static_cast<std::uint8_t>(nByte << (kBits * (kPerByte - nFilled)));
}

} // namespace

TiffRowWriter::Layout SeparatedLayout(const PrnHeader& header, bool bKeepDepth,
                                      const InkOrder& inks) {
    TiffRowWriter::Layout layout;
    layout.nChannels = static_cast<int>(header.nColor);
    layout.nBitsPerSample = bKeepDepth ? static_cast<int>(header.nColorBit) : 8;
    layout.bSeparated = true;
    layout.bCmykInks = header.nColor == 4 && inks == InkOrder();
    for (std::uint32_t k = 0; k < header.nColor; ++k)
        layout.inkNames.push_back(k < 4 ? std::string(InkRoleName(inks.RoleOf(static_cast<int>(k))))
                                        : "Layer " + std::to_string(k));
    layout.nDpiX = header.nDpiX;
    layout.nDpiY = header.nDpiY;
    return layout;
}

void SeparatedRow(const PrnBand& band, std::size_t i, const PrnHeader& header, bool bKeepDepth,
                  std::uint8_t* pOut) {
    const std::uint32_t nInks = header.nColor;
    const unsigned nBits = header.nColorBit;
    const std::size_t nWidth = band.nWidth;
    if (!bKeepDepth || nBits == 8) {
        // Codes scaled so a full dot is 255: the reader gives every depth so except 4 bits,
        // whose codes c it gives as 16 c (c x 17 here).
        for (std::uint32_t k = 0; k < nInks; ++k) {
            const std::uint8_t* pDots = band.Row(k, i);
            for (std::size_t x = 0; x < nWidth; ++x) {
                const std::uint8_t v = pDots[x];
                pOut[x * nInks + k] =
                    nBits == 4 && !bKeepDepth ? static_cast<std::uint8_t>(v + (v >> 4)) : v;
            }
        }
        return;
    }
    const std::uint8_t* rows[kPrnMaxLayers];
    for (std::uint32_t k = 0; k < nInks; ++k)
        rows[k] = band.Row(k, i);
    switch (nBits) {
    case 1:
        return PackCodes<1>(rows, nInks, nWidth, pOut);
    case 2:
        return PackCodes<2>(rows, nInks, nWidth, pOut);
    default:
        return PackCodes<4>(rows, nInks, nWidth, pOut);
    }
}
