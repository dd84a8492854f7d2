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
    const std::size_t nBytes = (nWidth * nInks * nBits + 7) / 8;
    std::fill(pOut, pOut + nBytes, 0);
    const unsigned nPerByte = 8 / nBits;
    std::size_t nSample = 0;
    for (std::size_t x = 0; x < nWidth; ++x)
        for (std::uint32_t k = 0; k < nInks; ++k, ++nSample) {
            const unsigned nShift = 8 - nBits * (nSample % nPerByte + 1);
            pOut[nSample / nPerByte] |=
                static_cast<std::uint8_t>(CodeOfDot(band.Row(k, i)[x], nBits) << nShift);
        }
}
